// Navigation in an act tab over a real collection: following links in the same tab and a new
// one, Esc and the back and forward history, links that cannot be followed, internal links,
// the hit, paragraph and amended-place jumps with their messages, the gutter hints and clicks,
// the commands of the main window that follow the caret and the selection, and clicking into a
// justified line.
//
// The collection of this file (working date 31.12.2021):
//
//   1/2020 Sb.  Zákon o navigaci    first text 1.1.2020, amended by 9/2021 on 1.7.2021
//               heading, § 1 with three links (to 2/2020 § 1, to its own § 3, to 6/2020 § 1
//               of a version taking effect in 2030), § 2 and § 4 with amended words, § 3 the
//               target of the internal link, § 5 .. § 12 long justified sections, § 13 a
//               justified section of long words, § 14 a table with a cell spanning two rows
//   2/2020 Sb.  § 1 links to 3/2020 § 1 (and, as case law, to § 4 of 1/2020 as amended)
//   3/2020 Sb.  § 1 links to 4/2020 § 1
//   4/2020 Sb.  § 1, the end of the chain
//   6/2020 Sb.  a version of 2019 and one taking effect on 1.1.2030
//   9/2021 Sb.  the amending act
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "../list/listdb.h"
#include "core/config.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "list/registers.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/formatstream.h"
#include "viewer/labels.h"
#include "viewer/navigation.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"
#include "windowtest.h"

namespace kodex::viewer::ui {
namespace {

using datagen::DataBuilder;
using datagen::dayNumber;
using datagen::decodedLength;
using datagen::FormatStream;
using datagen::Provision;
using datagen::storedText;

// Two copies of this sentence make each of § 5 to § 12 a paragraph long enough to fill several
// justified lines.
const QString kLongSentence = QStringLiteral(
    "Správní orgán může v odůvodněných případech povolit výjimku, a to nejvýše na dobu dvou "
    "let ode dne, kdy rozhodnutí nabylo právní moci, přičemž k žádosti přiloží doklady, "
    "které osvědčují, že podmínky pro povolení výjimky jsou splněny po celou tuto dobu.");

// Four copies, trimmed of the final space, make up § 13. Each line then holds only a few long
// words, so justification stretches its few spaces by many pixels.
const QString kLongWords = QStringLiteral(
    "nejneobhospodařovávatelnějšími zpravodajsko-organizačními přehodnocovanými "
    "nejnepravděpodobnějšími ");

// "§ n" centred and bold, then the body justified; spans marks ranges of the body (offsets
// from its start) with a command pair.
struct tspan {
    // The words are looked up with indexOf in the body, so only their first occurrence is marked
    // and they must occur there.
    QString words;
    // open is called with the stream at the first character of the words; close is called with the
    // stream just past them.
    std::function<void(FormatStream&)> open;
    std::function<void(FormatStream&)> close;
};

// The head "§ n" and a line break come first. The stream makes the head centred and bold from
// position 0, then turns bold off and sets alignment 3 at the body's start. Each span adds its
// commands around its words. The provision gets the path "parN", depth 6, kind 'T' and the name "§
// n", the name that startOf looks up.
Provision section(int number, const QString& body, const std::vector<tspan>& spans = {}) {
    const QString head = QStringLiteral("§ %1\n").arg(number);
    FormatStream f;
    f.at(0).align(1).bold();
    // Stream positions count the decoded text, so the body's start is the decoded length of the
    // head rather than the raw string's size.
    const int start = decodedLength(head);
    f.at(start).boldOff().align(3);
    for (const tspan& span : spans) {
        const int at = start + int(body.indexOf(span.words));
        span.open(f.at(at));
        span.close(f.at(at + int(span.words.size())));
    }
    return {QStringLiteral("par%1").arg(number),
            6,
            u'T',
            QStringLiteral("§ %1").arg(number),
            storedText(head + body),
            f.bytes()};
}

// The number ties the marked words to the link row with the same number for this text row. In § 1
// the numbers 1, 2 and 3 lead to 2/2020, to § 3, and to the 2030 version of 6/2020.
tspan link(const QString& words, quint16 number) {
    return {words, [number](FormatStream& f) { f.href(number); },
            [](FormatStream& f) { f.hrefEnd(); }};
}

// kNovel and kNovelOff enclose the words as an amended place; the amended-place jumps and the bold
// option act on such places.
tspan amended(const QString& words) {
    return {words, [](FormatStream& f) { f.op(fmt::kNovel); },
            [](FormatStream& f) { f.op(fmt::kNovelOff); }};
}

// § 14: a line, a table whose first cell spans two rows (the cell it covers holds an empty
// paragraph, as the publisher writes it), and a line after the table.
//   Před tabulkou.
//   +----------+----------+
//   | A1 první | B1 první |
//   | A1 druhý +----------+
//   |          | B2 druhá |
//   +----------+----------+
//   | A3 třetí | B3 třetí |
//   +----------+----------+
//   Za tabulkou stojí ještě řádek.
Provision tableSection() {
    const QString head = QStringLiteral("§ 14\n");
    QString text = head + QStringLiteral("Před tabulkou.\n");
    FormatStream f;
    f.at(0).align(1).bold();
    // After the head the section uses alignment 0, unlike the justified sections' 3.
    f.at(decodedLength(head)).boldOff().align(0);
    const QString cells[] = {QStringLiteral("A1 první\nA1 druhý"),
                             QStringLiteral("B1 první"),
                             QString(),  // covered by A1
                             QStringLiteral("B2 druhá"),
                             QStringLiteral("A3 třetí"),
                             QStringLiteral("B3 třetí")};
    // Cells go in row order, two per row: cells 0 and 1 form the first row, and kRow opens the
    // second at cell 2 and the third at cell 4. Each cell starts with kCell 1500 at the decoded
    // position of its text. Cell 0 spans two rows with kCellSpan 2, and cell 2, the cell it
    // covers, carries kCellSpan 0.
    for (int i = 0; i < 6; ++i) {
        f.at(decodedLength(text));
        if (i == 0) f.op(fmt::kTable);
        if (i == 2 || i == 4) f.op(fmt::kRow);
        f.op16(fmt::kCell, 1500);
        if (i == 0) f.op16(fmt::kCellSpan, 2);
        if (i == 2) f.op16(fmt::kCellSpan, 0);
        // Each cell ends with a line break, so A1's inner break gives it two paragraphs, and the
        // empty covered cell still makes one empty paragraph.
        text += cells[i] + QLatin1Char('\n');
    }
    // kTableEnd stands after the last cell's line break, before the closing line.
    f.at(decodedLength(text)).op(fmt::kTableEnd);
    text += QStringLiteral("Za tabulkou stojí ještě řádek.");
    return {QStringLiteral("par14"), 6, u'T', QStringLiteral("§ 14"), storedText(text), f.bytes()};
}

// Builds the shared collection. The DataBuilder callback fills the data database with one
// periodical, six acts, their versions, links and a release; after that the registers are built
// from the data and temporary databases.
struct tnavcollection {
    tnavcollection() {
        databases = std::make_unique<list::testing::tlistdatabases>([&](DataBuilder& b) {
            b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
            // Every act gets its number, its year, the title twice and the amending flag, with the
            // same remaining values; its date is 2 January of its year.
            const auto act = [&](int number, int year, const QString& title, bool amending) {
                return b.addAct(
                    {0, number, year, 1, 1, dayNumber(year, 1, 2), 1, 2, title, title, amending});
            };
            actA = act(1, 2020, QStringLiteral("Zákon o navigaci"), false);
            actB = act(2, 2020, QStringLiteral("Zákon o bodu B"), false);
            actC = act(3, 2020, QStringLiteral("Zákon o bodu C"), false);
            actD = act(4, 2020, QStringLiteral("Zákon o bodu D"), false);
            actF = act(6, 2020, QStringLiteral("Zákon budoucí"), false);
            const int amending = act(9, 2021, QStringLiteral("Zákon, kterým se mění"), true);
            // Adds an event for the act, with the causing act (0 in the first versions) and the
            // kind, effective from the given day, then the version's text. The returned pair holds
            // the event id and what addVersion returns; the links below use its texts and levels.
            const auto version = [&](int actId, int causing, QChar kind, int effective,
                                     const std::vector<Provision>& text) {
                const int event = b.addEvent({0, actId, causing, kind, effective, 1, 1});
                return std::make_pair(event, b.addVersion(event, text));
            };
            const int jan2020 = dayNumber(2020, 1, 1);
            const auto d =
                version(actD, 0, u'A', jan2020, {section(1, QStringLiteral("Konec řetězu."))});
            const auto c = version(actC, 0, u'A', jan2020,
                                   {section(1, QStringLiteral("Odkaz dál na zákon D."),
                                            {link(QStringLiteral("zákon D"), 1)})});
            const auto bv = version(actB, 0, u'A', jan2020,
                                    {section(1, QStringLiteral("Odkaz dál na zákon C."),
                                             {link(QStringLiteral("zákon C"), 1)})});
            // 6/2020 has a version of 1.1.2019 and, caused by 9/2021, one of 1.1.2030, which lies
            // after the working date.
            version(actF, 0, u'A', dayNumber(2019, 1, 1),
                    {section(1, QStringLiteral("Původní znění."))});
            version(amending, 0, u'A', dayNumber(2021, 7, 1),
                    {section(1, QStringLiteral("Zákon č. 1/2020 Sb. se mění takto."))});
            const auto future = version(actF, amending, u'N', dayNumber(2030, 1, 1),
                                        {section(1, QStringLiteral("Budoucí znění."))});

            // Row 0 is the heading: depth 1, kind 'Z', no name, three lines, centred and bold.
            // From here on text[n] is § n, up to § 14.
            std::vector<Provision> text{
                {QStringLiteral("nadpis"), 1, u'Z', QString(),
                 storedText(QStringLiteral("1/2020 Sb.\nZÁKON\no navigaci")),
                 FormatStream().at(0).align(1).bold().bytes()},
                section(1,
                        QStringLiteral("Odkaz na zákon o bodu B, odkaz na § 3 tohoto zákona a "
                                       "odkaz na zákon budoucí."),
                        {link(QStringLiteral("zákon o bodu B"), 1), link(QStringLiteral("§ 3"), 2),
                         link(QStringLiteral("zákon budoucí"), 3)}),
                section(2, QStringLiteral("(1) Text před změnou a text po změně.")),
                section(3, QStringLiteral("Hledané slovo stojí zde a hledané slovo stojí i tady.")),
                section(4, QStringLiteral("Další text končí zde.")),
            };
            for (int n = 5; n <= 12; ++n)
                text.push_back(section(n, kLongSentence + QLatin1Char(' ') + kLongSentence));
            // Long words leave wide gaps to stretch in a justified line.
            text.push_back(section(13, kLongWords.repeated(4).trimmed()));
            text.push_back(tableSection());
            // The first version of 1/2020 takes effect on 1.1.2020. The amended version reuses the
            // same rows with § 2 and § 4 replaced, takes effect on 1.7.2021, is caused by 9/2021,
            // and is the version each test opens.
            version(actA, 0, u'A', jan2020, text);
            text[2] =
                section(2, QStringLiteral("(1) Text před změnou změněná slova a text po změně."),
                        {amended(QStringLiteral("změněná slova"))});
            text[4] = section(4, QStringLiteral("Další nový text končí zde."),
                              {amended(QStringLiteral("nový text"))});
            const auto a = version(actA, amending, u'N', dayNumber(2021, 7, 1), text);
            amendedVersion = a.first;
            // Links are rows of the provision texts of the version shown.
            const int a1 = a.second.texts[1];
            b.addLink({a1, 1, bv.second.level(0), 0, 1});
            // This link targets § 3 of the same version, so following it stays within the loaded
            // document.
            b.addLink({a1, 2, a.second.level(3), 0, 0});
            // The target is the 2030 version of 6/2020, which has no text valid on the working
            // date, so this link is the one that cannot be followed.
            b.addLink({a1, 3, future.second.level(0), 0, 1});
            b.addLink({bv.second.texts[0], 1, c.second.level(0), 0, 1});
            b.addLink({c.second.texts[0], 1, d.second.level(0), 0, 1});
            // Case law pointing at § 4 as amended.
            b.addLink({bv.second.texts[0], 2, a.second.level(4), 0, 4});
            b.addRelease({1, dayNumber(2021, 12, 31), QStringLiteral("200"), QStringLiteral("2021"),
                          QStringLiteral("Zkušební"), 1});
        });
        // The registers are built only after the builder has filled the databases.
        registers.build(*databases->tadata, *databases->tatemp);
    }

    // Today and the working date are both 31.12.2021. The context points into the collection,
    // which as a static lives for the whole test run.
    tviewercontext context() const {
        tviewercontext c;
        c.data = databases->tadata.get();
        c.registers = &registers;
        c.today = workingDay;
        c.workingDate = workingDay;
        return c;
    }

    std::unique_ptr<list::testing::tlistdatabases> databases;
    list::tregisters registers;
    qint32 actA = 0, actB = 0, actC = 0, actD = 0, actF = 0;
    qint32 amendedVersion = 0;
    const qint32 workingDay = dayNumber(2021, 12, 31);
};

// Built on the first call and kept in a function-local static, so every test of this file reads
// the same databases and registers.
tnavcollection& collection() {
    static tnavcollection c;
    return c;
}

class Navigation : public testing::tviewerwindowtest {
  protected:
    // The base class gets a factory for the context. The constructor then opens the amended
    // version of 1/2020 as an act tab in the window's host and lets events run, so each test
    // starts with that document in tab 1 of two.
    Navigation() : tviewerwindowtest([] { return collection().context(); }) {
        tloader loader(collection().context(), host_);
        loader.openVersion(collection().amendedVersion, -1, kTabAct, 0, collection().workingDay);
        QCoreApplication::processEvents();
    }

    tviewtabsheet* active() const {
        return qobject_cast<tviewtabsheet*>(window_.tabs()->currentWidget());
    }
    tviewkodex* viewer() const { return active()->viewer(); }
    twintext* text() const { return viewer()->text(); }
    txzonerec& zone() const { return viewer()->zone(); }
    // The text position of the first character of words in the current document.
    qint32 at(const QString& words) const {
        const qint32 position = qint32(zone().document.text.indexOf(words));
        EXPECT_GT(position, 0) << words.toStdString();
        return position;
    }
    // Matches the provision's name, such as "§ 3", not its path; an unknown name fails the test
    // and gives -1.
    qint32 startOf(const QString& path) const {
        for (const tprovision& p : zone().provisions)
            if (p.name == path) return p.start;
        ADD_FAILURE() << path.toStdString();
        return -1;
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(text(), Qt::Key(k), modifiers);
        QCoreApplication::processEvents();
    }
    // The window point of a text position on the screen, in the middle of its line's text.
    QPoint pointOf(qint32 position) {
        ttextview& view = text()->view();
        const tlineref ref = view.layout().lineAt(position);
        const auto visible = view.visibleLine(ref);
        EXPECT_TRUE(visible.has_value());
        if (!visible) return {};
        const tline& line = view.layout().line(ref);
        const int x = visible->left + line.indent + view.layout().xOfPosition(line, position);
        return {x + 1, visible->top + line.height - line.spaceBelow - 4};
    }
    QAction* action(const char* name) const { return window_.action(QLatin1String(name)); }
};

// Three links are followed in one tab by three means: Enter at the caret, a mouse click and the
// "aopenhref" action; the tab count stays 2 throughout. Each Esc returns one step, and the tab
// caption follows the document. Once the history is used up, Esc closes the tab.
TEST_F(Navigation, ThreeLinksAndThreeEscapesReturnAndAFourthClosesTheTab) {
    ASSERT_EQ(zone().actId, collection().actA);
    // Enter at the caret, a click, and the main window's "Otevřít" follow a link alike.
    text()->setCaretPosition(at(QStringLiteral("zákon o bodu B")) + 2, true);
    key(Qt::Key_Return);
    ASSERT_EQ(zone().actId, collection().actB);
    EXPECT_EQ(window_.tabs()->tabText(1), QStringLiteral("Zákon o bodu B"));
    const QPoint link = pointOf(at(QStringLiteral("zákon C")) + 2);
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, link);
    QCoreApplication::processEvents();
    ASSERT_EQ(zone().actId, collection().actC);
    text()->setCaretPosition(at(QStringLiteral("zákon D")) + 2, true);
    ASSERT_TRUE(action("aopenhref")->isEnabled());
    action("aopenhref")->trigger();
    ASSERT_EQ(zone().actId, collection().actD);
    EXPECT_FALSE(action("aopenhref")->isEnabled());
    EXPECT_EQ(window_.tabs()->count(), 2);

    for (const qint32 act : {collection().actC, collection().actB, collection().actA}) {
        key(Qt::Key_Escape);
        EXPECT_EQ(zone().actId, act);
        EXPECT_EQ(window_.tabs()->tabText(1), zone().caption);
    }
    // Back where it started, the caret where it was.
    EXPECT_EQ(text()->caretPosition(), at(QStringLiteral("zákon o bodu B")) + 2);
    EXPECT_EQ(window_.tabs()->count(), 2);
    key(Qt::Key_Escape);
    EXPECT_EQ(window_.tabs()->count(), 1);
}

// "Jak zobrazit novelizovaná místa" changed while a document waits in the history: Esc brings it
// back laid out for the new rule, its amended words as wide as bold words are.
TEST_F(Navigation, ADocumentBackFromTheHistoryFollowsTheNewRuleForAmendedPlaces) {
    // Measures the width of the laid-out line that holds the amended words "změněná slova" of § 2.
    const auto amendedLineWidth = [this] {
        tlayout& layout = text()->view().layout();
        return layout.line(layout.lineAt(at(QStringLiteral("změněná slova")))).width;
    };
    // The width is first taken with amended words never bold. Then, while the document waits in
    // the history, the option changes to always bold and the host lays its documents out again.
    options().showNovels = kNovelsNeverBold;
    host_.relayoutAll();
    const int normal = amendedLineWidth();
    text()->setCaretPosition(at(QStringLiteral("zákon o bodu B")) + 2, true);
    key(Qt::Key_Return);
    ASSERT_EQ(zone().actId, collection().actB);

    options().showNovels = kNovelsAlwaysBold;
    host_.relayoutAll();
    key(Qt::Key_Escape);
    ASSERT_EQ(zone().actId, collection().actA);
    const int back = amendedLineWidth();
    EXPECT_GT(back, normal);
    // forget drops the layout, so the next measurement lays the line out afresh; both widths must
    // agree.
    text()->view().layout().forget();
    EXPECT_EQ(back, amendedLineWidth()) << "as laid out afresh";
}

// Enter follows the link to 2/2020, and the Back and Forward keys and the sbzpet button walk the
// history; sbvpred is enabled only while a forward state exists. The internal link then puts its
// state at index 1 and drops the forward state. Forward has nothing to go to, so the caret stays
// on § 3.
TEST_F(Navigation, FollowingANewLinkAfterGoingBackDropsTheForwardStates) {
    text()->setCaretPosition(at(QStringLiteral("zákon o bodu B")) + 2, true);
    key(Qt::Key_Return);
    key(Qt::Key_Back);
    ASSERT_EQ(zone().actId, collection().actA);
    EXPECT_TRUE(viewer()->button(QStringLiteral("sbvpred"))->isEnabled());
    key(Qt::Key_Forward);
    EXPECT_EQ(zone().actId, collection().actB);
    viewer()->button(QStringLiteral("sbzpet"))->click();
    ASSERT_EQ(zone().actId, collection().actA);
    ASSERT_TRUE(viewer()->viewer().history.canForward());

    text()->setCaretPosition(at(QStringLiteral("§ 3 tohoto")) + 1, true);
    key(Qt::Key_Return);
    EXPECT_EQ(zone().actId, collection().actA);
    EXPECT_EQ(viewer()->viewer().history.index(), 1u);
    EXPECT_FALSE(viewer()->viewer().history.canForward());
    EXPECT_FALSE(viewer()->button(QStringLiteral("sbvpred"))->isEnabled());
    key(Qt::Key_Forward);
    EXPECT_EQ(text()->caretPosition(), startOf(QStringLiteral("§ 3")));
}

// The link to the 2030 version of 6/2020 has no target on the working date. In the same tab and in
// a new one, the call returns false and leaves the tab count, the act, the history index and the
// caret as they were.
TEST_F(Navigation, ALinkWithoutATargetVersionOnTheDateIsNotFollowed) {
    for (const bool newTab : {false, true}) {
        const qint32 position = at(QStringLiteral("zákon budoucí")) + 2;
        text()->setCaretPosition(position, true);
        EXPECT_FALSE(viewer()->openTargetAtCaret(newTab)) << newTab;
        EXPECT_EQ(window_.tabs()->count(), 2) << newTab;
        EXPECT_EQ(zone().actId, collection().actA);
        EXPECT_EQ(viewer()->viewer().history.index(), 0u);
        EXPECT_EQ(text()->caretPosition(), position);
    }
    // A link that can be followed opens a tab of its own with Shift.
    text()->setCaretPosition(at(QStringLiteral("zákon o bodu B")) + 2, true);
    // With true, a followable link opens a third tab, which becomes the current one.
    ASSERT_TRUE(viewer()->openTargetAtCaret(true));
    EXPECT_EQ(window_.tabs()->count(), 3);
    EXPECT_EQ(zone().actId, collection().actB);
}

// Following the link to § 3 of the same version only moves the caret: the paragraph buffer stays
// the same, the hit marks go, a history state is pushed and the window title names § 3.
TEST_F(Navigation, AnInternalLinkKeepsTheDocumentAndClearsItsHits) {
    const qint32 hit = at(QStringLiteral("Hledané"));
    // A hit mark holds its first and last position, both inclusive, and its word number: "Hledané"
    // has seven characters, so it covers hit to hit + 6.
    zone().hitMarks = {{hit, hit + 6, 1}};
    const tparagraph* paragraphs = zone().document.paragraphs.data();
    text()->setCaretPosition(at(QStringLiteral("§ 3 tohoto")) + 1, true);
    key(Qt::Key_Return);
    EXPECT_EQ(zone().document.paragraphs.data(), paragraphs);
    EXPECT_TRUE(zone().hitMarks.empty());
    EXPECT_EQ(text()->caretPosition(), startOf(QStringLiteral("§ 3")));
    EXPECT_TRUE(viewer()->viewer().history.canBack());
    EXPECT_TRUE(window_.windowTitle().contains(QStringLiteral("§ 3")));
}

// The status shows the caret's mark as index over total, four marks here. Tab and Shift+Tab stop
// only at marks of word number 1, so they step between marks 1 and 3 of 4, and at either end they
// leave the caret and status unchanged.
TEST_F(Navigation, TabStopsOnlyAtTheFirstWordOfAFoundGroup) {
    const qint32 first = at(QStringLiteral("Hledané slovo"));
    const qint32 second = at(QStringLiteral("hledané slovo"));
    // Two groups of two words: the second word of each is no stop.
    zone().hitMarks = {{first, first + 6, 1},
                       {first + 8, first + 12, 2},
                       {second, second + 6, 1},
                       {second + 8, second + 12, 2}};
    viewer()->updateToolbar();
    viewer()->updateStatus();
    EXPECT_EQ(viewer()->statusPosition(), QStringLiteral("1/4"));
    EXPECT_TRUE(viewer()->statusHelp().contains(QStringLiteral("TAB další vyhledané slovo")));
    struct tstep {
        int key;
        Qt::KeyboardModifiers modifiers;
        qint32 caret;
        const char* status;
    } const steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, first, "1/4"},
        {Qt::Key_Tab, Qt::NoModifier, second, "3/4"},
        {Qt::Key_Tab, Qt::NoModifier, second, "3/4"},  // no further hit
        {Qt::Key_Backtab, Qt::ShiftModifier, first, "1/4"},
        {Qt::Key_Backtab, Qt::ShiftModifier, first, "1/4"},  // no hit before
    };
    for (const tstep& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(text()->caretPosition(), step.caret) << step.status;
        EXPECT_EQ(viewer()->statusPosition(), QString::fromLatin1(step.status));
    }
}

// Ctrl+Right and Ctrl+Left move between word starts, End and Home go to the ends of the line where
// the body starts, and plain arrows move one character.
TEST_F(Navigation, KeysMoveByWordsAndLinesAndShiftSelects) {
    const qint32 body = at(QStringLiteral("Odkaz na zákon"));
    text()->setCaretPosition(body, true);
    // The line is read once, before the steps; End puts the caret one past its last position, and
    // Home puts it back at its first.
    const tline& line = text()->view().layout().line(text()->view().layout().lineAt(body));
    struct tstep {
        int key;
        Qt::KeyboardModifiers modifiers;
        qint32 caret;
    } const steps[] = {
        {Qt::Key_Right, Qt::ControlModifier, at(QStringLiteral("na zákon o"))},
        {Qt::Key_Right, Qt::ControlModifier, at(QStringLiteral("zákon o bodu"))},
        {Qt::Key_Left, Qt::ControlModifier, at(QStringLiteral("na zákon o"))},
        {Qt::Key_End, Qt::NoModifier, line.end + 1},
        {Qt::Key_Home, Qt::NoModifier, line.start},
        {Qt::Key_Right, Qt::NoModifier, body + 1},
        {Qt::Key_Left, Qt::NoModifier, body},
    };
    for (const tstep& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(text()->caretPosition(), step.caret) << step.key;
    }
    // While Shift is held the anchor stays where Shift went down; a key without it drops it.
    const auto send = [this](QEvent::Type type, int k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, k, modifiers);
        QCoreApplication::sendEvent(text(), &event);
    };
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) send(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(zone().selectionStart, body);
    EXPECT_EQ(zone().selectionEnd, body + 2);
    EXPECT_EQ(zone().selectionAnchor, -1);
    EXPECT_TRUE(window_.commandContext().selection);
    key(Qt::Key_Right);
    EXPECT_FALSE(text()->hasSelection());
    EXPECT_FALSE(window_.commandContext().selection);
}

// The covered cell's empty paragraph sits between B1 and B2 as a second CR LF. The layout reports
// it as the covered range from b2 - 2 to b2, and Left and Right pass all four characters in one
// key press, while between A1 and B1 a single CR LF is passed. After each move the caret rectangle
// must be non-empty, so the caret is drawn where it lands.
TEST_F(Navigation, LeftAndRightPassOverTheCellThatASpanningCellCovers) {
    // "B1 první" has eight characters, so this is the position just past it.
    const qint32 endOfB1 = at(QStringLiteral("B1 první")) + 8;
    const qint32 b2 = at(QStringLiteral("B2 druhá"));
    // Between B1 and B2 stands the covered cell's empty paragraph, which is never drawn.
    ASSERT_EQ(zone().document.text.mid(endOfB1, b2 - endOfB1), QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(text()->view().layout().coveredCellRange(b2 - 2),
              std::make_optional(std::make_pair(b2 - 2, b2)));
    struct tcase {
        qint32 from;
        int key;
        qint32 to;
    } const cases[] = {
        {endOfB1, Qt::Key_Right, b2},
        {b2, Qt::Key_Left, endOfB1},
        // An ordinary cell boundary is one paragraph break.
        {at(QStringLiteral("A1 druhý")) + 8, Qt::Key_Right, at(QStringLiteral("B1 první"))},
        {at(QStringLiteral("B1 první")), Qt::Key_Left, at(QStringLiteral("A1 druhý")) + 8},
    };
    for (const tcase& c : cases) {
        text()->setCaretPosition(c.from, true);
        key(c.key);
        EXPECT_EQ(text()->caretPosition(), c.to) << c.from << " " << c.key;
        EXPECT_FALSE(text()->view().caretRect().isEmpty()) << c.from << " " << c.key;
    }
}

TEST_F(Navigation, UpAndDownKeepTheCaretsXThroughTheCellsOfATable) {
    // § 14 is brought to the top of the window before the sequences run.
    text()->putAtTop(startOf(QStringLiteral("§ 14")));
    struct tstep {
        int key;
        const char* words;  // the line the caret reaches, at the caret position given by
        int offset;         // the offset from the words; -1: any position of that line
    };
    // In column B, each Down or Up lands on the next row at offset 1 with the caret's window x
    // unchanged. Leaving the table, the caret reaches the lines before and after it at any
    // position.
    struct tsequence {
        const char* start;
        int offset;
        bool sameX;  // the caret keeps its x on the window all the way
        std::vector<tstep> steps;
    } const sequences[] = {
        {"B1 první",
         1,
         true,
         {{Qt::Key_Down, "B2 druhá", 1},
          {Qt::Key_Down, "B3 třetí", 1},
          {Qt::Key_Down, "Za tabulkou", -1},
          {Qt::Key_Up, "B3 třetí", 1},
          {Qt::Key_Up, "B2 druhá", 1},
          {Qt::Key_Up, "B1 první", 1},
          {Qt::Key_Up, "Před tabulkou", -1}}},
        // From x 0 the caret enters column A at its content's left edge and stays there:
        // below the spanning cell comes the third row, above the covered cell the spanning
        // cell's last line.
        {"Před tabulkou",
         0,
         false,
         {{Qt::Key_Down, "A1 první", 0},
          {Qt::Key_Down, "A1 druhý", 0},
          {Qt::Key_Down, "A3 třetí", 0},
          {Qt::Key_Down, "Za tabulkou", 0},
          {Qt::Key_Down, "Za tabulkou", 0},  // the document's last line
          {Qt::Key_Up, "A3 třetí", 0},
          {Qt::Key_Up, "A1 druhý", 0},
          {Qt::Key_Up, "A1 první", 0},
          {Qt::Key_Up, "Před tabulkou", 0}}},
    };
    tlayout& layout = text()->view().layout();
    for (const tsequence& sequence : sequences) {
        text()->setCaretPosition(at(QString::fromUtf8(sequence.start)) + sequence.offset, true);
        // Part of the top unit scrolled away comes back with the first step.
        text()->view().placeTop(zone().topUnit, 3);
        // The reference x is taken after the top unit has been placed, before the first step.
        const int x = text()->view().caretRect().left();
        for (const tstep& step : sequence.steps) {
            key(step.key);
            const QString words = QString::fromUtf8(step.words);
            const qint32 caret = text()->caretPosition();
            // Each step must put the caret on the very line that holds the step's words, with
            // scrollY left at 0.
            const tlineref line = layout.lineAt(at(words));
            EXPECT_EQ(zone().caretLine.paragraph, line.paragraph) << step.words;
            EXPECT_EQ(zone().caretLine.line, line.line) << step.words;
            if (step.offset >= 0) {
                EXPECT_EQ(caret, at(words) + step.offset) << step.words;
            }
            EXPECT_EQ(zone().scrollY, 0) << step.words;
            const QRect rect = text()->view().caretRect();
            EXPECT_FALSE(rect.isEmpty()) << step.words;
            if (sequence.sameX) {
                EXPECT_EQ(rect.left(), x) << step.words;
            }
        }
    }
}

// Ctrl+Down and Ctrl+Up, and the sbparagrafdalsi and sbparagrafpred buttons, move to the next or
// previous section start; the caret starts before § 1. The window title begins with "1/2020 Sb."
// and names the section reached, and none of the moves shows a message.
TEST_F(Navigation, ParagraphJumpsFollowSectionsAndTheCaption) {
    struct tstep {
        const char* button;  // nullptr: the key
        int key;
        const char* section;
    } const steps[] = {
        {nullptr, Qt::Key_Down, "§ 1"},
        {"sbparagrafdalsi", 0, "§ 2"},
        {nullptr, Qt::Key_Down, "§ 3"},
        {"sbparagrafpred", 0, "§ 2"},
        {nullptr, Qt::Key_Up, "§ 1"},
        {nullptr, Qt::Key_Up, "§ 1"},  // the heading is no paragraph
    };
    for (const tstep& step : steps) {
        if (step.button != nullptr)
            viewer()->button(QLatin1String(step.button))->click();
        else
            key(step.key, Qt::ControlModifier);
        EXPECT_EQ(text()->caretPosition(), startOf(QString::fromUtf8(step.section)))
            << step.section;
        EXPECT_TRUE(window_.windowTitle().startsWith(QStringLiteral("1/2020 Sb.")));
        EXPECT_TRUE(window_.windowTitle().contains(QString::fromUtf8(step.section)));
    }
    EXPECT_TRUE(interaction_.records().empty());
}

// Both modes run the same steps from position 1: forward to each amended place, then back. An
// information message "Není další novelizované místo" comes whenever no place lies further that
// way. With amended places never bold and warnNotBold set before the run, kAmendedNotBold is told
// once over five jumps, so the total is two messages plus the hints.
TEST_F(Navigation, AmendedPlaceJumpsReportTheEndAndHintOnceWhenNotBold) {
    const qint32 first = at(QStringLiteral("změněná slova"));
    const qint32 second = at(QStringLiteral("nový text"));
    struct tcase {
        int novelsMode;
        size_t hints;
    } const cases[] = {{kNovelsAlwaysBold, 0}, {kNovelsNeverBold, 1}};
    for (const tcase& c : cases) {
        options().showNovels = c.novelsMode;
        zone().warnNotBold = true;
        interaction_.clear();
        text()->setCaretPosition(1, true);
        struct tstep {
            const char* button;
            qint32 caret;
            bool noFurther;
        } const steps[] = {
            {"sbnoveladalsi", first, false}, {"sbnoveladalsi", second, false},
            {"sbnoveladalsi", second, true}, {"sbnovelapred", first, false},
            {"sbnovelapred", first, true},
        };
        for (const tstep& step : steps) {
            const size_t before = interaction_.texts(tinteractionkind::information).size();
            viewer()->button(QLatin1String(step.button))->click();
            EXPECT_EQ(text()->caretPosition(), step.caret) << step.button;
            const std::vector<QString> told = interaction_.texts(tinteractionkind::information);
            // A step counts as reported only when its first new message is the no-further one; a
            // hint coming first would not count.
            const bool reported = told.size() > before &&
                                  told[before] == QStringLiteral("Není další novelizované místo");
            EXPECT_EQ(reported, step.noFurther) << step.button << " mode " << c.novelsMode;
        }
        const std::vector<QString> told = interaction_.texts(tinteractionkind::information);
        const auto hints = size_t(std::count(told.begin(), told.end(), kAmendedNotBold));
        EXPECT_EQ(hints, c.hints) << c.novelsMode;
        EXPECT_EQ(told.size(), 2 + c.hints);
    }
    EXPECT_EQ(kAmendedNotBold, QStringLiteral("Změněný text není zvýrazněn tučně\r\n(viz hlavní "
                                              "menu Různé / Jak zobrazit novelizovaná místa)"));
}

// Each case points at a gutter slot beside a section's first line; slot 3 holds the references
// mark of § 3, the case-law mark of § 4 and the bookmark of § 2. The two reference marks give a
// pointing hand and a hint naming the provision by its path label, and a click on them emits
// referencesRequested. The bookmark only shows its hint. Below the picture, in an empty slot or on
// a section without marks, nothing happens, and no click asks for a note.
TEST_F(Navigation, GutterMarksShowTheirHintsAndTheReferencesMarkAsksForTheList) {
    // The bookmark part fills its marks through the hook; here § 2 holds bookmark 7.
    viewer()->setUserMarks([](tprovision& p, tprovisionmarks& marks) {
        if (p.name == QStringLiteral("§ 2")) marks.bookmark = 7;
    });
    QSignalSpy references(viewer(), &tviewkodex::referencesRequested);
    QSignalSpy notes(viewer(), &tviewkodex::noteRequested);
    // w is the width of one gutter picture; slot n starts at x = n * w, and w / 2 aims at its
    // middle.
    const int w = text()->view().renderer().gutterPictures().width;
    const auto path = [this](const char* section) {
        for (qint32 i = 0; i < qint32(zone().provisions.size()); ++i)
            if (zone().provisions[size_t(i)].name == QString::fromUtf8(section))
                return pathLabel(zone(), i, 0, false);
        return QString();
    };
    struct tcase {
        const char* section;
        int slot;
        int dy;  // from the line's top
        QString hint;
        Qt::CursorShape cursor;
        int referencesAsked;
    } const cases[] = {
        {"§ 3", 3, 2, QStringLiteral("Odkazy na \"%1\"").arg(path("§ 3")), Qt::PointingHandCursor,
         1},
        {"§ 4", 3, 2, QStringLiteral("Odkazy z judikatury na \"%1\"").arg(path("§ 4")),
         Qt::PointingHandCursor, 1},
        {"§ 2", 3, 2, QStringLiteral("Záložka 7"), Qt::ArrowCursor, 0},
        {"§ 3", 3, w + 1, QString(), Qt::ArrowCursor, 0},  // below the picture
        {"§ 3", 1, 2, QString(), Qt::ArrowCursor, 0},      // an empty slot
        {"§ 1", 3, 2, QString(), Qt::ArrowCursor, 0},      // no marks
    };
    EXPECT_TRUE(path("§ 3").startsWith(QStringLiteral("1/2020 Sb.")));
    for (const tcase& c : cases) {
        references.clear();
        const qint32 start = startOf(QString::fromUtf8(c.section));
        text()->setCaretPosition(start, true);
        const auto visible = text()->view().visibleLine(text()->view().layout().lineAt(start));
        ASSERT_TRUE(visible.has_value());
        const QPoint point(c.slot * w + w / 2, visible->top + c.dy);
        const tpointerinfo info = viewer()->pointerInfo(point);
        EXPECT_EQ(info.hint, c.hint) << c.section << " " << c.dy;
        EXPECT_EQ(info.cursor, c.cursor) << c.section;
        QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
        ASSERT_EQ(references.count(), c.referencesAsked) << c.section;
        // The signal's first argument is the index of the clicked provision, whose start must be
        // the section's start.
        if (c.referencesAsked) {
            const qint32 provision = references.front().at(0).toInt();
            EXPECT_EQ(zone().provisions[size_t(provision)].start, start);
        }
    }
    EXPECT_EQ(notes.count(), 0);
    // Message 1571 for a provision that nothing refers to is dropped.
    viewer()->postReferences(zone().provisionAt(startOf(QStringLiteral("§ 1"))),
                             kReferencesOrdinary);
    QCoreApplication::processEvents();
    EXPECT_EQ(references.count(), 0);
}

// The marks column of the table of contents answers a click as the gutter beside the text does.
TEST_F(Navigation, AClickInTheContentsMarksColumnActsOnTheRowsMarks) {
    // The same bookmark as in the gutter test is put on § 2, so its mark appears in the contents
    // row of § 2.
    viewer()->setUserMarks([](tprovision& p, tprovisionmarks& marks) {
        if (p.name == QStringLiteral("§ 2")) marks.bookmark = 7;
    });
    QSignalSpy references(viewer(), &tviewkodex::referencesRequested);
    viewer()->showToc(false);
    ttocgrid* toc = viewer()->toc();
    ASSERT_TRUE(toc->isVisible());
    const int w = text()->view().renderer().gutterPictures().width;
    const auto rowOf = [this](const char* section) {
        for (int row = 0; row < int(zone().tocRows.size()); ++row)
            if (zone().provisions[size_t(zone().tocRows[size_t(row)])].name ==
                QString::fromUtf8(section))
                return row;
        return -1;
    };
    struct tcase {
        const char* section;
        int slot;
        int asked;
        bool caseLaw;
    } const cases[] = {
        {"§ 3", 3, 1, false},  // references
        {"§ 4", 3, 1, true},   // case law
        {"§ 2", 3, 0, false},  // a bookmark does nothing
        {"§ 3", 1, 0, false},  // an empty slot
        {"§ 1", 3, 0, false},  // no marks
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.section);
        references.clear();
        const int row = rowOf(c.section);
        ASSERT_GE(row, 0);
        // The point is the middle of the slot within column 0 and the middle of the row, in
        // viewport coordinates. The signal carries the row's provision index, tocRows[row], and
        // true only for the case-law mark of § 4.
        const QPoint point(toc->columnViewportPosition(0) + c.slot * w + w / 2,
                           toc->rowViewportPosition(row) + toc->rowHeight(row) / 2);
        QTest::mouseClick(toc->viewport(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
        ASSERT_EQ(references.count(), c.asked);
        if (c.asked) {
            EXPECT_EQ(references.front().at(0).toInt(), zone().tocRows[size_t(row)]);
            EXPECT_EQ(references.front().at(1).toBool(), c.caseLaw);
        }
    }
}

// Hovering the link to 2/2020 shows the target's name and text, joined by CR LF, under a pointing
// hand; moving onto plain text clears the hint and brings back the arrow.
TEST_F(Navigation, TheLinkHintShowsTheTargetsText) {
    const qint32 position = at(QStringLiteral("zákon o bodu B")) + 2;
    text()->setCaretPosition(position, true);
    QTest::mouseMove(text()->viewport(), pointOf(position));
    QCoreApplication::processEvents();
    EXPECT_EQ(text()->currentHint(), QStringLiteral("§ 1\r\nOdkaz dál na zákon C."));
    EXPECT_EQ(text()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(text()->viewport(), pointOf(at(QStringLiteral("Odkaz na"))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(text()->currentHint().isEmpty());
    EXPECT_EQ(text()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Select all starts the selection at position 1, and the copy command is enabled only while a
// selection exists. The copied plain text is the selection, end inclusive, and the HTML carries
// the paragraph alignment. The link commands are enabled only with the caret on a link, and F4
// disables them together with select all.
TEST_F(Navigation, SelectAllCopyAndTheLinkCommandsFollowTheViewer) {
    EXPECT_TRUE(action("aselectall")->isEnabled());
    EXPECT_FALSE(window_.commandContext().selection);
    EXPECT_FALSE(action("acopy")->isEnabled());
    action("aselectall")->trigger();
    EXPECT_TRUE(text()->hasSelection());
    EXPECT_EQ(zone().selectionStart, 1);
    EXPECT_TRUE(window_.commandContext().selection);
    // "Kopírovat" puts the selection on the clipboard as text and as HTML.
    ASSERT_TRUE(action("acopy")->isEnabled());
    QGuiApplication::clipboard()->clear();
    action("acopy")->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(),
              zone().document.text.mid(1, zone().selectionEnd - zone().selectionStart + 1));
    EXPECT_TRUE(copied->html().contains(QStringLiteral("<p style='text-align:")));
    // A click drops the selection; on a link it enables "Otevřít".
    text()->putAtTop(1);
    // After putAtTop(1), clicking plain words of § 1 moves the caret there and drops the
    // selection.
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {},
                      pointOf(at(QStringLiteral("Odkaz na"))));
    EXPECT_FALSE(window_.commandContext().selection);
    EXPECT_FALSE(action("aopenhrefnew")->isEnabled());
    text()->setCaretPosition(at(QStringLiteral("§ 3 tohoto")) + 1, true);
    EXPECT_TRUE(action("aopenhref")->isEnabled());
    EXPECT_TRUE(action("aopenhrefnew")->isEnabled());
    // In the table of contents there is no caret to follow.
    key(Qt::Key_F4);
    EXPECT_FALSE(action("aopenhref")->isEnabled());
    EXPECT_FALSE(action("aselectall")->isEnabled());
}

// On the visible lines of § 13, the test collects single spaces of justified lines that lie wholly
// inside the window and are stretched at least three pixels past their natural width. It clicks
// the first and last of them at the rightmost pixel of the stretched extent, and the caret must
// land on the space itself.
TEST_F(Navigation, ClickingAStretchedSpaceOfAJustifiedLinePutsTheCaretOnIt) {
    text()->putAtTop(startOf(QStringLiteral("§ 13")));
    ttextview& view = text()->view();
    tlayout& layout = view.layout();
    // Single spaces of justified lines on the window, stretched by a few pixels at least.
    struct tstretched {
        tvisibleline visible;
        tlinepiece piece;
    };
    std::vector<tstretched> found;
    view.forEachVisibleLine([&](const tvisibleline& visible) {
        const tline& line = layout.line(visible.line);
        if (line.align != kAlignJustify || visible.top < 0 ||
            visible.top + visible.height > text()->viewport()->height())
            return;
        layout.forEachPiece(line, [&](const tlinepiece& piece) {
            if (piece.kind == tlinepiece::spaces && piece.end - piece.start == 1 &&
                piece.width >= piece.natural + 3)
                found.push_back({visible, piece});
        });
    });
    ASSERT_GE(found.size(), 2u);
    for (const tstretched& s : {found.front(), found.back()}) {
        const tline& line = layout.line(s.visible.line);
        // The right end of the stretched extent, past the space's own width.
        const int x = s.visible.left + line.indent + s.piece.x + s.piece.width - 1;
        QTest::mouseClick(text()->viewport(), Qt::LeftButton, {},
                          QPoint(x, s.visible.top + line.height / 2));
        EXPECT_EQ(text()->caretPosition(), s.piece.start);
        EXPECT_EQ(zone().document.text.at(s.piece.start), QLatin1Char(' '));
    }
}

// The amended version, opened again as a tab of kind kTabPeriodicals, becomes the current tab.
// Closing it with "aclose" emits reopenRequested with 1573, which the test waits for up to 2000
// ms, and leaves the two tabs there were before.
TEST_F(Navigation, TheCloseCommandBringsBackTheWindowTheTabCameFrom) {
    QSignalSpy reopen(&window_, &list::ui::Tfkodex::reopenRequested);
    tloader loader(collection().context(), host_);
    loader.openVersion(collection().amendedVersion, -1, kTabPeriodicals, 0,
                       collection().workingDay);
    ASSERT_EQ(active()->kind(), kTabPeriodicals);
    action("aclose")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopen.count() == 1; }, 2000));
    EXPECT_EQ(reopen.front().front().toInt(), 1573);
    EXPECT_EQ(window_.tabs()->count(), 2);
}

}  // namespace
}  // namespace kodex::viewer::ui

KODEX_GUI_TEST_APPLICATION();
