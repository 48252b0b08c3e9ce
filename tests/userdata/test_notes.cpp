// The notes engine over a real collection and profile: the key through PREDCHUDCE, opening,
// saving and deleting, the index and its generation, users kept apart, and the RTF of notes
// read back, from our writer, from word processors and when damaged.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextDocument>

#include "core/helpers.h"
#include "platform/rtf.h"
#include "support/testenv.h"
#include "userdata/notes.h"
#include "userdatadb.h"

namespace kodex::userdata {
namespace {

using testing::levelsOf;
using testing::noteRows;

class tguienvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        static int argc = 1;
        static char name[] = "test_userdata";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
};
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new tguienvironment);

class Notes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { collection_ = new viewer::testing::tviewercollection(8); }
    static void TearDownTestSuite() {
        delete collection_;
        collection_ = nullptr;
    }
    void SetUp() override {
        testing::execute(profile(), QStringLiteral("delete from POZNAMKY"));
        setNowOverride(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    }
    void TearDown() override { setNowOverride(QDateTime()); }
    static db::Database& profile() { return collection_->databases->profile; }
    static db::Transaction& data() { return *collection_->databases->tadata; }
    static qint32 act() { return collection_->act; }
    // The USTANOVENI row of the first version of path.
    static qint32 firstRowOf(const QString& path) {
        db::Statement st(data());
        st.prepare(QStringLiteral(
            "select ID from USTANOVENI where KODEX=:K and CESTA=:C and ID=PREDCHUDCE"));
        st.setInt(QStringLiteral("K"), act());
        st.setString(QStringLiteral("C"), path);
        st.execute();
        const qint32 id = st.next() ? qint32(st.getInt(0)) : 0;
        st.close();
        return id;
    }

    static viewer::testing::tviewercollection* collection_;
};
viewer::testing::tviewercollection* Notes::collection_ = nullptr;

QByteArray rtfOf(const QString& text) {
    QTextDocument document;
    document.setPlainText(text);
    return writeRtf(document);
}

// Both a rewritten provision (§ 2) and an untouched one (§ 1) must map every version's level to
// the same key of act and path, so a note follows the provision through amendments.
TEST_F(Notes, OneNoteServesAProvisionInEveryVersion) {
    // § 2 was rewritten by the amendment; § 1 was not: both keep one key across the versions.
    for (const QString& path : {QStringLiteral("par2"), QStringLiteral("par1")}) {
        // levelsOf returns the provision's rows in the data collection, one per version; two are
        // expected because the act has one amendment.
        const std::vector<qint32> levels = levelsOf(collection_->databases->data, act(), path);
        ASSERT_EQ(levels.size(), 2u) << path.toStdString();
        const std::optional<tnotekey> first = noteKeyOfLevel(data(), levels[0]);
        const std::optional<tnotekey> amended = noteKeyOfLevel(data(), levels[1]);
        ASSERT_TRUE(first && amended);
        EXPECT_EQ(*first, (tnotekey{act(), path}));
        EXPECT_EQ(*amended, *first);
    }
    tnotes notes(profile(), 1);
    const std::vector<qint32> levels =
        levelsOf(collection_->databases->data, act(), QStringLiteral("par2"));
    const tnotekey key = *noteKeyOfLevel(data(), levels[0]);
    // The first openOrCreate creates the row and returns true; its name comes from noteName for
    // the first level.
    EXPECT_TRUE(notes.openOrCreate(key, noteName(data(), collection_->registers, levels[0])));
    // A second openOrCreate through the amended level finds the existing row, returns false and
    // keeps the first name: the stored row still reads "10/2020 Sb., § 2", not "jiný".
    EXPECT_FALSE(notes.openOrCreate(*noteKeyOfLevel(data(), levels[1]), QStringLiteral("jiný")));
    EXPECT_EQ(noteRows(profile()),
              std::vector<QString>{QStringLiteral("1|%1|par2|10/2020 Sb., § 2").arg(act())});
    // A level ID with no row yields no key rather than a default one.
    EXPECT_FALSE(noteKeyOfLevel(data(), 999999).has_value());
}

TEST_F(Notes, CreationAndChangeTimes) {
    tnotes notes(profile(), 1);
    const tnotekey key{act(), QStringLiteral("par3")};
    ASSERT_TRUE(notes.openOrCreate(key, QStringLiteral("§ 3")));
    // Reads the first listed row afresh on each call, so the values reflect the latest save.
    const auto times = [&] { return notes.rows(tnoteorder::none).at(0); };
    const tnoterow created = times();
    EXPECT_EQ(created.created, created.changed);
    EXPECT_EQ(dateTimeOfNumber(created.created), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    // A note is created with a null text, which loads as an empty document.
    EXPECT_TRUE(notes.load(key)->text.isEmpty());

    // Moving the clock forward before the save shows that save rewrites only the change time and
    // keeps the creation time.
    setNowOverride(QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0)));
    notes.save(key, rtfOf(QStringLiteral("Poznámka")));
    const tnoterow saved = times();
    EXPECT_EQ(saved.created, created.created);
    EXPECT_EQ(dateTimeOfNumber(saved.changed), QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0)));
}

// Starting from the reload at generation 1, the save brings it to 2 and the remove to 3. The
// reload, the save and the remove each fire onReloaded, so it is called 3 times in all.
TEST_F(Notes, TheIndexFollowsEverySaveAndDelete) {
    tnotes notes(profile(), 1);
    int reloads = 0;
    notes.onReloaded = [&] { ++reloads; };
    notes.reload();
    EXPECT_EQ(notes.generation(), 1u);
    EXPECT_TRUE(notes.index().empty());
    const tnotekey key{act(), QStringLiteral("par4")};
    notes.openOrCreate(key, QStringLiteral("§ 4"));
    notes.save(key, rtfOf(QStringLiteral("x")));
    EXPECT_EQ(notes.generation(), 2u);
    EXPECT_TRUE(notes.exists(act(), QStringLiteral("par4")));
    // Exact comparison in both members.
    EXPECT_FALSE(notes.exists(act(), QStringLiteral("PAR4")));
    EXPECT_FALSE(notes.exists(act() + 1, QStringLiteral("par4")));
    notes.remove(key);
    EXPECT_EQ(notes.generation(), 3u);
    EXPECT_FALSE(notes.exists(act(), QStringLiteral("par4")));
    EXPECT_EQ(reloads, 3);
}

// User numbers 1 and 2 share one profile database; every lookup is filtered by the user given to
// the constructor.
TEST_F(Notes, TwoUsersNeverSeeEachOthersNotes) {
    tnotes mine(profile(), 1);
    tnotes theirs(profile(), 2);
    const tnotekey key{act(), QStringLiteral("par1")};
    mine.openOrCreate(key, QStringLiteral("moje"));
    mine.save(key, rtfOf(QStringLiteral("Moje poznámka")));
    theirs.reload();
    EXPECT_TRUE(theirs.index().empty());
    EXPECT_FALSE(theirs.load(key).has_value());
    EXPECT_TRUE(theirs.rows(tnoteorder::name).empty());
    EXPECT_EQ(mine.hintText(data(), firstRowOf(QStringLiteral("par1"))),
              QStringLiteral("Moje poznámka"));
    EXPECT_EQ(theirs.hintText(data(), firstRowOf(QStringLiteral("par1"))), QString());
    // The other user's note of the same provision is a row of its own; deleting it leaves mine.
    EXPECT_TRUE(theirs.openOrCreate(key, QStringLiteral("jejich")));
    // removeListed and remove act only on user 2's row; afterwards the table holds only user 1's
    // row named "moje".
    theirs.removeListed(key);
    theirs.remove(key);
    EXPECT_EQ(noteRows(profile()),
              std::vector<QString>{QStringLiteral("1|%1|par1|moje").arg(act())});
    EXPECT_EQ(mine.load(key)->name, QStringLiteral("moje"));
}

TEST_F(Notes, TheHintIsThePlainTextOfTheNote) {
    tnotes notes(profile(), 1);
    const tnotekey key{act(), QStringLiteral("par5")};
    notes.openOrCreate(key, QStringLiteral("§ 5"));
    // The plain text holds one "\n"; the hint returns it as "\r\n".
    notes.save(key, rtfOf(QStringLiteral("První řádek\nDruhý řádek")));
    // The viewer passes the provision's PREDCHUDCE: the first version's row.
    const qint32 first = firstRowOf(QStringLiteral("par5"));
    EXPECT_EQ(notes.hintText(data(), first), QStringLiteral("První řádek\r\nDruhý řádek"));
    // An unknown row gives a null QString, not an error.
    EXPECT_EQ(notes.hintText(data(), 999999), QString());
}

TEST_F(Notes, RtfOfNotesReadsBack) {
    struct tcase {
        const char* what;
        QByteArray rtf;
        QString plain;
    };
    QTextDocument ours;
    ours.setHtml(
        QStringLiteral("<p><b>Tučně</b> a <i>kurzívou</i> – žluťoučký kůň</p>"
                       "<ul><li>odrážka</li></ul><p align=center>na střed</p>"));
    const tcase cases[] = {
        {"our writer", writeRtf(ours),
         QStringLiteral("Tučně a kurzívou – žluťoučký kůň\r\nodrážka\r\nna střed")},
        {"a word processor's code page bytes and tables",
         QByteArray("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}"
                    "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer;}"
                    "{\\info{\\title Pozn\\'e1mka}}\\pard\\plain\\f0\\fs24 \\'e8\\'e1st "
                    "\\cf1 prvn\\'ed\\par\\pard Druh\\'fd\\par}"),
         QStringLiteral("část první\r\nDruhý")},
        {"unicode escapes with fallbacks",
         QByteArray("{\\rtf1\\ansi\\uc1 \\u381?lu\\u357?ou\\u269?k\\'fd\\par}"),
         QStringLiteral("Žluťoučký")},
        {"a damaged end",
         QByteArray(
             "{\\rtf1\\ansi\\ansicpg1250 {\\b Za\\'e8\\'e1tek} pozn\\'e1mky\\par a konec bez"),
         QStringLiteral("Začátek poznámky\r\na konec bez")},
        {"not RTF at all", QByteArray("jen text"), QString()},
        {"empty", QByteArray(), QString()},
    };
    // Trimming removes the trailing break a reader may add after the last paragraph; input that is
    // not RTF, and empty input, must both yield empty text.
    for (const tcase& c : cases) EXPECT_EQ(notePlainText(c.rtf).trimmed(), c.plain) << c.what;
    // A note stored and loaded again keeps its bytes.
    tnotes notes(profile(), 1);
    const tnotekey key{act(), QStringLiteral("par6")};
    notes.openOrCreate(key, QStringLiteral("§ 6"));
    notes.save(key, writeRtf(ours));
    // The stored text is compared byte for byte with a fresh writeRtf of the same document.
    EXPECT_EQ(notes.load(key)->text, writeRtf(ours));
}

TEST(NoteOrder, AHeadingClickedAgainReversesAndAThirdClickGoesBack) {
    tnoteorder order = tnoteorder::none;
    std::vector<QString> seen;
    // Each click on the current column flips between ascending and descending. A click on another
    // column starts it ascending. So column 0 gives PNAZEV, then PNAZEVD, then PNAZEV again; after
    // column 2, a later column 0 restarts at PNAZEV.
    for (int column : {0, 0, 0, 1, 1, 2, 0, 2, 2}) {
        order = nextNoteOrder(order, column);
        seen.push_back(noteOrderIndex(order));
    }
    EXPECT_EQ(seen, (std::vector<QString>{"PNAZEV", "PNAZEVD", "PNAZEV", "PVYTVORENI",
                                          "PVYTVORENID", "PZMENA", "PNAZEV", "PZMENA", "PZMENAD"}));
}

TEST_F(Notes, TheListSortsByEachOrder) {
    tnotes notes(profile(), 1);
    // Each note gets its creation day and then a later change day. By creation this gives C(1),
    // A(2), B(3); by change it gives B(4), C(5), A(9).
    const struct {
        const char* path;
        const char* name;
        int day;
        int changedDay;
    } made[] = {{"par1", "B", 3, 4}, {"par2", "A", 2, 9}, {"par3", "C", 1, 5}};
    for (const auto& m : made) {
        // openOrCreate stamps the creation time under this clock; the save that follows stamps the
        // change time under the second one.
        setNowOverride(QDateTime(QDate(2024, 1, m.day), QTime(12, 0)));
        const tnotekey key{act(), QString::fromLatin1(m.path)};
        notes.openOrCreate(key, QString::fromLatin1(m.name));
        setNowOverride(QDateTime(QDate(2024, 1, m.changedDay), QTime(12, 0)));
        notes.save(key, rtfOf(QStringLiteral("x")));
    }
    const auto names = [&](tnoteorder order) {
        QString s;
        for (const tnoterow& r : notes.rows(order)) s += r.name;
        return s;
    };
    // Names sort as A, B, C; the created and changed orders follow the day columns traced above.
    EXPECT_EQ(names(tnoteorder::name), QStringLiteral("ABC"));
    EXPECT_EQ(names(tnoteorder::nameDesc), QStringLiteral("CBA"));
    EXPECT_EQ(names(tnoteorder::created), QStringLiteral("CAB"));
    EXPECT_EQ(names(tnoteorder::createdDesc), QStringLiteral("BAC"));
    EXPECT_EQ(names(tnoteorder::changed), QStringLiteral("BCA"));
    EXPECT_EQ(names(tnoteorder::changedDesc), QStringLiteral("ACB"));
}

}  // namespace
}  // namespace kodex::userdata
