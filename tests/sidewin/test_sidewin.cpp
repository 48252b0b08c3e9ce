// The side windows' engines over a real data database: the act information's pages, lists,
// part columns, sort orders and opening rules; references counted per act and citations per
// provision; the periodicals tree; resetting the statistics in a real profile and posting them
// to an HTTP server listening on the loopback interface.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>

#include "../list/listdb.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "datagen/builder.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "sidefixture.h"
#include "sidewin/actinfo.h"
#include "sidewin/digest.h"
#include "sidewin/references.h"
#include "sidewin/statistics.h"

using namespace kodex;
using namespace kodex::sidewin;
using datagen::dayNumber;
using list::testing::tlistdatabases;

namespace {

// Engine tests share one generated database and one register set, built once for the whole suite.
// Every test takes its ids from f_. ResetWritesTheProfile writes into the shared profile, so no
// other test may rely on that profile's contents.
class SideEngines : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv, so both are static and outlive it.
        // An application that another suite in the same process already created is reused rather
        // than a second one being made.
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "test_sidewin";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
        // The builder callback runs while the database is written and stores the ids it received
        // in f_, so f_ holds valid ids only after this constructor returns.
        db_ = new tlistdatabases(
            [](datagen::DataBuilder& b) { f_ = sidewin::testing::fillSideFixture(b); });
        regs_ = new list::tregisters;
        // The registers are built from the data and temporary databases once both exist. versionOf
        // and the engines under test read them.
        regs_->build(*db_->tadata, *db_->tatemp);
    }
    static void TearDownTestSuite() {
        // The objects are destroyed in reverse order of creation, so the registers go before the
        // databases they were built from.
        delete regs_;
        delete db_;
    }

    // A failed build is recorded as a non-fatal failure and the object is still returned, so one
    // test can report several wrong values.
    static tactinfo info(qint32 idn, qint32 date) {
        tactinfo i;
        EXPECT_TRUE(i.build(*db_->tadata, *regs_, idn, date));
        return i;
    }
    static qint32 versionOf(qint32 act) {
        // Gives the change event of the act's version in force on sideToday. Tests use it for acts
        // whose change events the fixture does not name.
        return regs_->versionOnDate(act, sidewin::testing::sideToday(), false).changeEvent;
    }
    static QString value(const tactinfo& i, const QString& label) {
        // The first general line with exactly this label wins. A missing label adds a failure and
        // yields an empty string, so the caller's comparison fails as well.
        for (const tinfoline& line : i.general)
            if (line.label == label) return line.value;
        ADD_FAILURE() << "no label " << label.toStdString();
        return {};
    }
    static bool visible(const tactinfo& i, const QString& label) {
        // A missing label counts as not visible, so EXPECT_FALSE passes both for a hidden line and
        // for an absent one.
        for (const tinfoline& line : i.general)
            if (line.label == label) return line.visible;
        return false;
    }
    static QStringList column(const tactinfo& i, int page, tinfofield field) {
        QStringList texts;
        const tinfolist& l = i.list(page);
        // The texts follow the list's current row order, so sorting the list changes the result.
        for (const tinforow& row : l.rows) texts << l.cellText(row, field);
        return texts;
    }

    static inline tlistdatabases* db_ = nullptr;
    static inline list::tregisters* regs_ = nullptr;
    static inline sidewin::testing::tsidefixture f_;
};

TEST_F(SideEngines, GeneralPageOfAnAmendedVersion) {
    // mainN4 is the version from 60/2004, in force since 1.1.2005. It is therefore the version
    // valid on 1.1.2006, which gives versionCitation 60/2004.
    const tactinfo i = info(f_.mainN4, dayNumber(2006, 1, 1));
    EXPECT_EQ(value(i, "Název:"), "Zákon hlavní");
    EXPECT_EQ(value(i, "Číslo:"), "100/2000 Sb.");
    EXPECT_EQ(value(i, "Částka:"), "30");
    EXPECT_EQ(value(i, "Vydáno:"), shortDate(dayNumber(2000, 5, 1)));
    EXPECT_EQ(value(i, "Strana:"), "1000 až 1010");
    EXPECT_TRUE(visible(i, "Strana:"));
    // Only versions the act caused itself give in-force dates.
    EXPECT_EQ(value(i, "Účinnost od:"), list::dateText(dayNumber(2000, 7, 1)));
    EXPECT_EQ(value(i, "Účinnost do:"), "");
    // The three parts of 50/2001 and the one 60/2004 amendment make four amendment rows. The
    // correction by 60/2004 is not counted.
    EXPECT_EQ(value(i, "Počet novel:"), "4");
    EXPECT_EQ(value(i, "Počet prováděček:"), "1");
    EXPECT_EQ(value(i, "Celý název:"), "Zákon hlavní (plný název)");
    EXPECT_TRUE(i.amendment);
    EXPECT_EQ(i.versionCitation, "60/2004 Sb.");
    EXPECT_EQ(i.versionTitle, "Zákon, kterým se mění zákon hlavní podruhé (plný název)");
    // amendmentRow indexes the row of the AmendedBy list whose change event is the version that
    // was built.
    EXPECT_EQ(i.list(kInfoAmendedBy).rows[size_t(i.amendmentRow())].idn, f_.mainN4);
    EXPECT_EQ(i.general.size(), 10u);
    // Each line is the label, a space and the value, with a blank line (two CRLF) between lines.
    // The HTML form puts the label in bold and uses two br tags.
    EXPECT_TRUE(i.generalText().startsWith("Název: Zákon hlavní\r\n\r\nČíslo: 100/2000 Sb.\r\n"));
    EXPECT_TRUE(i.generalHtml().startsWith("<b>Název:</b> Zákon hlavní<br><br><b>Číslo:</b>"));
}

TEST_F(SideEngines, RepealAndPeriodicalFourOnTheGeneralPage) {
    const tactinfo old = info(versionOf(f_.old), sidewin::testing::sideToday());
    // 100/2000 repeals 10/1995 on 1.7.2000, so the old act's last day in force is 30.6.2000. The
    // repealing act's number follows that date after five spaces.
    EXPECT_EQ(value(old, "Účinnost do:"),
              list::dateText(dayNumber(2000, 6, 30)) + "     Zrušeno předpisem: 100/2000 Sb.");
    EXPECT_FALSE(old.amendment);
    const tactinfo repealing = info(f_.mainA, sidewin::testing::sideToday());
    // The Repeals list of 100/2000 shows, as the repeal's date, the repealing act's first day in
    // force, 1.7.2000.
    EXPECT_EQ(column(repealing, kInfoRepeals, tinfofield::from),
              QStringList{list::dateText(dayNumber(2000, 7, 1))});
    const tactinfo bulletin = info(versionOf(f_.bulletin), sidewin::testing::sideToday());
    // Periodical 4 has no issues, pages, counts or in-force dates. Those lines stay in the general
    // list but are hidden, and only the published date remains visible.
    for (const char* hidden : {"Částka:", "Strana:", "Počet novel:", "Počet prováděček:",
                               "Účinnost od:", "Účinnost do:"})
        EXPECT_FALSE(visible(bulletin, hidden)) << hidden;
    EXPECT_TRUE(visible(bulletin, "Vydáno:"));
}

TEST_F(SideEngines, PartColumnsFollowMultiPartAmendments) {
    const tactinfo i = info(f_.mainN4, sidewin::testing::sideToday());
    // In the default order come the first text, the three parts of 50/2001, 60/2004 and its
    // correction. Only the rows of the three-part act name a part, and one such row is enough to
    // set partShown.
    EXPECT_EQ(column(i, kInfoAmendedBy, tinfofield::kind),
              (QStringList{"Původní znění", "Novela", "Novela", "Novela", "Novela", "Oprava"}));
    EXPECT_EQ(column(i, kInfoAmendedBy, tinfofield::part),
              (QStringList{"", "Část 1", "Část 2", "Část 3", "", ""}));
    EXPECT_TRUE(i.list(kInfoAmendedBy).partShown);
    // The correction has no text; the causing act shows only for amendments.
    const auto& rows = i.list(kInfoAmendedBy).rows;
    EXPECT_FALSE(rows[5].canShow);
    EXPECT_TRUE(rows[4].canShowCausing);
    EXPECT_FALSE(rows[0].canShowCausing);

    const tactinfo three = info(versionOf(f_.threeParts), sidewin::testing::sideToday());
    // The same three parts, seen from the amending act's own Amends list.
    EXPECT_EQ(column(three, kInfoAmends, tinfofield::part),
              (QStringList{"Část 1", "Část 2", "Část 3"}));
    const tactinfo single = info(versionOf(f_.single), sidewin::testing::sideToday());
    EXPECT_FALSE(single.list(kInfoAmends).partShown);
    // With the part column hidden, four columns remain and the title is the third.
    const std::vector<tinfocolumn> columns = single.list(kInfoAmends).visibleColumns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2].heading, "Název");
    EXPECT_EQ(columns[2].width, 495 + 48);
    // The text export joins cells with two spaces and ends the heading and each row with CRLF.
    EXPECT_EQ(single.listText(kInfoAmends),
              "Číslo  Rok  Název  Účinnost od\r\n100  2000  Zákon hlavní  " +
                  list::dateText(dayNumber(2005, 1, 1)) + "\r\n");
}

TEST_F(SideEngines, PagesShownForEachRequest) {
    // Each case gives the act, the page the action requests, the pages expected in their order,
    // and the page expected to be active.
    struct tcase {
        const char* name;
        qint32 act;
        int requested;
        std::vector<int> pages;
        int active;
    };
    // Pages without rows are dropped, except the general page and the requested one. 100/2000
    // amends nothing, yet its Amends page appears when asked for, in its fixed place before
    // Repeals. Ctrl+D on 200/2001, which nothing implements, turns to its Implements page instead.
    const tcase cases[] = {
        {"nothing but the general page", f_.cited, kInfoGeneral, {kInfoGeneral}, kInfoGeneral},
        {"Ctrl+O keeps the first text",
         f_.cited,
         kInfoAmendedBy,
         {kInfoGeneral, kInfoAmendedBy},
         kInfoAmendedBy},
        {"Ctrl+D moves to what it implements",
         f_.implementing,
         kInfoImplementedBy,
         {kInfoGeneral, kInfoImplements},
         kInfoImplements},
        {"every list with rows",
         f_.main,
         kInfoGeneral,
         {kInfoGeneral, kInfoAmendedBy, kInfoImplementedBy, kInfoRepeals},
         kInfoGeneral},
        {"an empty requested page stays",
         f_.main,
         kInfoAmends,
         {kInfoGeneral, kInfoAmendedBy, kInfoImplementedBy, kInfoAmends, kInfoRepeals},
         kInfoAmends},
        {"the amending act",
         f_.threeParts,
         kInfoGeneral,
         {kInfoGeneral, kInfoAmends},
         kInfoGeneral},
    };
    for (const tcase& c : cases) {
        const tactinfo i = info(versionOf(c.act), sidewin::testing::sideToday());
        // Starting at -1 makes an active page that was never set fail the comparison.
        int active = -1;
        EXPECT_EQ(i.pagesShown(c.requested, active), c.pages) << c.name;
        EXPECT_EQ(active, c.active) << c.name;
    }
}

TEST_F(SideEngines, TitleClicksSortAscendingThenDescending) {
    tactinfo i = info(f_.mainN4, sidewin::testing::sideToday());
    tinfolist& l = i.list(kInfoAmendedBy);
    // The part column has no sort order: the click returns false and the order stays IPRIMARY.
    EXPECT_FALSE(l.titleClick(tinfofield::part));
    EXPECT_EQ(l.order(), "IPRIMARY");
    // The first click on a column sorts ascending (INAZEV) and a second click on the same column
    // sorts descending (INAZEVD).
    ASSERT_TRUE(l.titleClick(tinfofield::title));
    EXPECT_EQ(l.order(), "INAZEV");
    EXPECT_EQ(l.cellText(l.rows.front(), tinfofield::title), "Zákon hlavní");
    ASSERT_TRUE(l.titleClick(tinfofield::title));
    EXPECT_EQ(l.order(), "INAZEVD");
    EXPECT_EQ(l.rows.front().title, "Zákon, kterým se mění zákon hlavní podruhé");
    EXPECT_EQ(l.rows.back().title, "Zákon hlavní");
    // Sorting by in-force date puts the first text (1.7.2000) first and the correction (1.2.2005)
    // last.
    ASSERT_TRUE(l.titleClick(tinfofield::from));
    EXPECT_EQ(l.order(), "IUCINNOSTOD");
    EXPECT_EQ(l.rows.front().kind, QChar(u'A'));
    EXPECT_EQ(l.rows.back().kind, QChar(u'O'));
}

TEST_F(SideEngines, OpeningRulesOfTheLists) {
    const qint32 date = dayNumber(2006, 1, 1);
    const qint32 working = dayNumber(2020, 6, 1);
    const tactinfo i = info(f_.mainN4, date);
    // The first text at its own date; the version valid on the dialog's date at that date.
    tinfoopening o = i.opening(kInfoAmendedBy, 0, false, working);
    EXPECT_EQ(o.how, tinfoopening::version);
    EXPECT_EQ(o.idn, f_.mainA);
    EXPECT_EQ(o.date, dayNumber(2000, 7, 1));
    // Row 4 (60/2004) is the version valid on the dialog's date, so it opens at 1.1.2006.
    o = i.opening(kInfoAmendedBy, 4, false, working);
    EXPECT_EQ(o.idn, f_.mainN4);
    EXPECT_EQ(o.date, date);
    // With the causing flag set, row 4 opens the amending act 60/2004 itself at a date instead of
    // a version.
    o = i.opening(kInfoAmendedBy, 4, true, working);
    EXPECT_EQ(o.how, tinfoopening::actAtDate);
    EXPECT_EQ(o.act, f_.single);
    // Row 5 is the correction without text, so it opens nothing.
    EXPECT_EQ(i.opening(kInfoAmendedBy, 5, false, working).how, tinfoopening::none);
    o = i.opening(kInfoImplementedBy, 0, false, working);
    // The implementing act 200/2001 opens at the dialog's date.
    EXPECT_EQ(o.act, f_.implementing);
    EXPECT_EQ(o.date, date);
    o = i.opening(kInfoRepeals, 0, false, working);
    EXPECT_EQ(o.act, f_.old);
    // The repealed act 10/1995 opens at its last day, 30.6.2000.
    EXPECT_EQ(o.date, dayNumber(2000, 6, 30));
    // A repeal opens the repealing act at the working date, asking when it is not in force.
    const tactinfo old = info(versionOf(f_.old), date);
    // In the AmendedBy list of 10/1995, row 1 is its repeal by 100/2000.
    o = old.opening(kInfoAmendedBy, 1, false, working);
    EXPECT_EQ(o.how, tinfoopening::actAskingDate);
    EXPECT_EQ(o.act, f_.main);
    EXPECT_EQ(o.date, working);
}

TEST_F(SideEngines, UnknownVersionBuildsNothing) {
    tactinfo i;
    // 999999 is not a change event in the fixture, so build returns false.
    EXPECT_FALSE(i.build(*db_->tadata, *regs_, 999999, sidewin::testing::sideToday()));
}

TEST_F(SideEngines, ReferencesCountTwelveLinksOnce) {
    // The twelve links from the first version of 100/2000 to 70/1999 collapse into one row with a
    // count of 12. The flag set to true reads the other direction, from 70/1999 back to the acts
    // that cite it.
    const std::vector<treferencerow> refs = readReferences(*db_->tadata, f_.mainA, false);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].act, f_.cited);
    EXPECT_EQ(refs[0].count, 12);
    EXPECT_EQ(refs[0].abbreviation, "Sb.");
    // The count text carries three trailing spaces.
    EXPECT_EQ(referenceCountText(refs[0].count), "12   ");
    const std::vector<treferencerow> cited = readReferences(*db_->tadata, f_.citedA, true);
    ASSERT_EQ(cited.size(), 1u);
    EXPECT_EQ(cited[0].act, f_.main);
    EXPECT_EQ(cited[0].count, 12);
    // The 60/2004 version has no link map, so it refers to nothing.
    EXPECT_TRUE(readReferences(*db_->tadata, f_.mainN4, false).empty());
}

TEST_F(SideEngines, ReferenceHeaders) {
    treferenceheader h = referenceHeader(*regs_, f_.mainA);
    EXPECT_EQ(h.act, "100/2000 Sb. Zákon hlavní");
    EXPECT_EQ(h.versionCaption, "V původním znění");
    EXPECT_EQ(h.version, "");
    h = referenceHeader(*regs_, f_.mainN4);
    EXPECT_EQ(h.versionCaption, "Ve znění:");
    EXPECT_EQ(h.version, "60/2004 Sb.");
    h = referenceHeader(*regs_, 999999);
    EXPECT_EQ(h.act, "???");
    EXPECT_EQ(h.version, "???");
}

TEST_F(SideEngines, CitationsByKindAndDirection) {
    // With false the ordinary links are read, with true the case-law ones. readCitations takes no
    // date, so § 3 is listed even though it exists only from 1.1.2005.
    std::vector<tcitationrow> rows = readCitations(*db_->tadata, *regs_, f_.citedSection, false);
    // § 2 and § 3 of the main act; the link there only is never listed.
    ASSERT_EQ(rows.size(), 2u);
    for (const tcitationrow& row : rows) EXPECT_EQ(row.act, f_.main);
    QStringList paths;
    for (const tcitationrow& row : rows) paths << row.path;
    // The paths are sorted because the order of the rows is not asserted.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"§ 2", "§ 3"}));
    rows = readCitations(*db_->tadata, *regs_, f_.citedSection, true);
    // Among case-law links there is only 200/2001, whose link points back only.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].act, f_.implementing);
    EXPECT_EQ(citationCaption(*db_->tadata, *regs_, f_.citedSection),
              "Odkazy na \"70/1999 Sb., § 1\"");
}

TEST_F(SideEngines, CitationOutsideTheVersionOnTheDateIsNotFound) {
    const std::vector<tcitationrow> rows =
        readCitations(*db_->tadata, *regs_, f_.citedSection, false);
    const auto section3 = std::find_if(rows.begin(), rows.end(), [](const tcitationrow& r) {
        return r.path == QStringLiteral("§ 3");
    });
    ASSERT_NE(section3, rows.end());
    // 60/2004 adds § 3 from 1.1.2005, so no version of 100/2000 on 1.6.2003 contains it and
    // nothing is found. On 1.1.2006 it is found in the version mainN4.
    tcitationtarget t =
        citationTarget(*db_->tadata, *regs_, *section3, 0, 0, 0, dayNumber(2003, 6, 1));
    EXPECT_FALSE(t.found);
    t = citationTarget(*db_->tadata, *regs_, *section3, 0, 0, 0, dayNumber(2006, 1, 1));
    ASSERT_TRUE(t.found);
    EXPECT_EQ(t.idn, f_.mainN4);
    EXPECT_EQ(t.act, f_.main);
    EXPECT_GE(t.level, t.firstLevel);
    EXPECT_LE(t.level, t.lastLevel);
}

TEST_F(SideEngines, PeriodicalsTreeOrderAndFirstNumber) {
    // Sbírka zákonů comes first and Věstník second. Years run newest first, covering every year of
    // a Sbírka act from 60/2004 back to 10/1995, so index 1 is 2002 and index 2 is 2001. Issues
    // within a year run ascending, 20 before 80.
    const std::vector<tdigestnode> tree = buildDigest(*db_->tadata);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "Sbírka zákonů");
    EXPECT_EQ(tree[0].value, kGroupNode);
    QStringList years;
    for (const tdigestnode& year : tree[0].children) years << year.text;
    EXPECT_EQ(years, (QStringList{"Rok 2004", "Rok 2002", "Rok 2001", "Rok 2000", "Rok 1999",
                                  "Rok 1995"}));
    const tdigestnode& y2001 = tree[0].children[2];
    ASSERT_EQ(y2001.children.size(), 2u);
    EXPECT_TRUE(y2001.children[0].text.startsWith("Částka 20, vydáno: "));
    EXPECT_TRUE(y2001.children[1].text.startsWith("Částka 80, vydáno: "));
    const tdigestnode& issue40 = tree[0].children[1].children[0];
    EXPECT_EQ(issue40.text,
              "Částka 40, vydáno: " + shortDate(dayNumber(2002, 2, 1)) + "    (Od čísla: 5)");
    ASSERT_EQ(issue40.children.size(), 2u);
    EXPECT_EQ(issue40.children[0].text, "Číslo 0 - Sdělení bez čísla");
    EXPECT_EQ(issue40.children[0].value, kNoText);
    EXPECT_EQ(issue40.children[1].text, "Číslo 5 - Zákon pátý");
    EXPECT_EQ(issue40.children[1].value, f_.five);
    // The bulletin act published before its periodical is covered does not appear.
    EXPECT_EQ(tree[1].text, "Věstník");
    // 3/1999 Věst. comes before the periodical's coverage starts in 2000, so only Rok 2010
    // remains.
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_EQ(tree[1].children[0].text, "Rok 2010");
}

TEST_F(SideEngines, ResetWritesTheProfile) {
    // After the reset, counter 0 becomes 1 rather than 0, the other counters and the visited acts
    // are cleared, counting starts today and the installation id is kept.
    tusagecounters counters;
    counters.setCounter(0, 40);
    counters.setCounter(usage::filter, 7);
    counters.countAct(f_.main);
    counters.setStartOfCounting(dayNumber(2019, 1, 1));
    counters.setInstallationId(QStringLiteral("0A0B0C0D"));
    resetStatistics(*db_->taprofile, 1, counters, sidewin::testing::sideToday());
    EXPECT_EQ(counters.counter(0), 1);
    EXPECT_EQ(counters.counter(usage::filter), 0);
    EXPECT_TRUE(counters.acts().empty());
    EXPECT_EQ(counters.startOfCounting(), sidewin::testing::sideToday());
    EXPECT_EQ(counters.installationId(), "0A0B0C0D");
    db_->taprofile->start();
    // The reset wrote its values into section 1 of the profile, which is read back here.
    tconfigstore store(*db_->taprofile, 1);
    QString actions;
    double start = 0;
    // Starting from "x" shows that Regulations was read back as empty, not left untouched.
    QString regulations = QStringLiteral("x");
    EXPECT_TRUE(store.readText(QStringLiteral("Actions"), actions));
    store.readDateTime(QStringLiteral("Actions date"), start);
    store.readText(QStringLiteral("Regulations"), regulations);
    // Actions stores the counters separated by backslashes, with counter 0 first and equal to 1.
    EXPECT_TRUE(actions.startsWith("1\\0\\0\\"));
    EXPECT_EQ(int(start), sidewin::testing::sideToday());
    EXPECT_EQ(regulations, "");
}

// A one-request HTTP server on the loopback interface that records what it was sent.
class tloopbackserver : public QObject {
  public:
    // Port 0 lets the system choose a free port, and url() reads it back. All connections append
    // to one buffer, so the server handles a single request.
    explicit tloopbackserver(int status) : status_(status) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                received += socket->readAll();
                const qsizetype end = received.indexOf("\r\n\r\n");
                // The handler waits until the blank line ending the headers has arrived.
                if (end < 0) return;
                const QByteArray head = received.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // The headers are lowercased to find the field. 15 is the length of
                // "content-length:", so "content-length: 42" yields " 42", which is trimmed to 42.
                // Without the field the body counts as empty.
                const qsizetype length = at < 0
                                             ? 0
                                             : head.mid(at + 15, head.indexOf('\r', at) - at - 15)
                                                   .trimmed()
                                                   .toLongLong();
                // With headers ending at offset 100 and a length of 42, 146 bytes must have
                // arrived before the server answers.
                if (received.size() < end + 4 + length) return;
                body = received.mid(end + 4, length);
                headers = received.left(end);
                // The server answers with the chosen status and a two-byte body, then closes the
                // connection.
                socket->write("HTTP/1.1 " + QByteArray::number(status_) +
                              " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/statistiky.php").arg(server_.serverPort()));
    }
    QByteArray received, headers, body;

  private:
    QTcpServer server_;
    int status_;
};

TEST_F(SideEngines, PostCarriesTheThreeFields) {
    // The server answers in this same thread, so postStatistics has to process events while it
    // waits for the reply.
    tloopbackserver server(200);
    tstatisticsform form;
    // The actions text holds CRLF, "=", "&" and non-ASCII letters. All of these must survive form
    // encoding to decode back unchanged.
    form.actions = QStringLiteral("Využití funkcí\r\n(0) Spuštění = 1 & víc");
    form.acts = QStringLiteral("Nejčastěji navštívené předpisy\r\n");
    form.installation = QStringLiteral("0A0B0C0D");
    // An empty string means the post succeeded.
    EXPECT_EQ(postStatistics(server.url(), form, 10000), "");
    EXPECT_TRUE(server.headers.startsWith("POST /statistiky.php HTTP/1.1"));
    EXPECT_TRUE(server.headers.toLower().contains("user-agent: kodex"));
    const QUrlQuery query(QString::fromLatin1(server.body));
    EXPECT_EQ(query.queryItemValue("a", QUrl::FullyDecoded), form.actions);
    EXPECT_EQ(query.queryItemValue("p", QUrl::FullyDecoded), form.acts);
    EXPECT_EQ(query.queryItemValue("u", QUrl::FullyDecoded), form.installation);
    EXPECT_EQ(server.body, statisticsBody(form));
}

TEST_F(SideEngines, PostFailuresAreReported) {
    tloopbackserver refusing(500);
    // A 500 answer is reported as a non-empty error text.
    EXPECT_FALSE(postStatistics(refusing.url(), {}, 10000).isEmpty());
    QTcpServer closed;
    // Listening and then closing leaves a port that nothing listens on any more, so the post
    // cannot connect.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(
        postStatistics(QUrl(QStringLiteral("http://127.0.0.1:%1/statistiky.php").arg(port)), {},
                       10000)
            .isEmpty());
}

}  // namespace
