// The version history engine: the alignment of provision lists as a table of cases, and the
// reading of versions and units and the writing of HNOVINKY over a real data database.
#include <gtest/gtest.h>

#include <tuple>

#include "../list/listdb.h"
#include "db/firebird.h"
#include "history/historynews.h"
#include "history/versioncompare.h"
#include "historyfixture.h"
#include "list/registers.h"

using namespace kodex;
using namespace kodex::history;

namespace {

// A list entry: level, text, identity, depth, kind.
thprovision P(qint32 idh, qint32 idu, qint32 pred, qint32 depth = 6, char16_t kind = u'T') {
    // Depth defaults to 6 and kind to T. The cases below pass 7 for sub-units, 5 for a higher unit
    // and O for a remark.
    return {idh, idu, pred, depth, QChar(kind)};
}

using tkept = std::tuple<qint32, qint32, qint32>;  // idh, idhx, zmena

// Only entries still marked keep after hiding are collected, in map order, so an empty expectation
// means no visible change.
std::vector<tkept> keptOf(const tmap& map) {
    std::vector<tkept> kept;
    for (const tmapentry& e : map)
        if (e.keep) kept.emplace_back(e.idh, e.idhx, e.zmena);
    return kept;
}

struct talignmentcase {
    const char* name;
    thprovisions oldList;
    thprovisions newList;
    std::vector<tkept> expected;
};

TEST(Alignment, TableOfCases) {
    // The third field decides which entries match, and the second field decides whether the
    // wording changed. In the changed wording case, new 12 has 205 against old 2's 101 but the
    // same 101 in the third field, so it is reported against old 2. An inserted entry points to
    // the preceding matched old level, or 0 if there is none. A removed entry points to the
    // preceding matched new level, or 0 if there is none: in the probes case, old 2 follows old 1,
    // which matched new 13.
    const std::vector<talignmentcase> cases{
        {"identical lists",
         {P(1, 100, 100), P(2, 101, 101)},
         {P(11, 100, 100), P(12, 101, 101)},
         {}},
        {"changed wording",
         {P(1, 100, 100), P(2, 101, 101)},
         {P(11, 100, 100), P(12, 205, 101)},
         {{12, 2, kNewWording}}},
        {"insert at the start",
         {P(1, 100, 100)},
         {P(11, 300, 300), P(12, 100, 100)},
         {{11, 0, kInserted}}},
        {"removal between unchanged",
         {P(1, 100, 100), P(2, 101, 101), P(3, 102, 102)},
         {P(11, 100, 100), P(12, 102, 102)},
         {{2, 11, kRemoved}}},
        {"new paragraph with sub-units",
         {P(1, 100, 100)},
         {P(11, 100, 100), P(12, 300, 300), P(13, 301, 301, 7), P(14, 302, 302, 7),
          P(15, 303, 303, 7)},
         {{12, 1, kInserted}}},
        {"new depth-5 unit with sub-units",
         {P(1, 100, 100)},
         {P(11, 100, 100), P(12, 300, 300, 5), P(13, 301, 301, 7), P(14, 302, 302, 7),
          P(15, 303, 303, 7)},
         {{12, 1, kInserted}, {13, 1, kInserted}, {14, 1, kInserted}, {15, 1, kInserted}}},
        {"a remark at the paragraph's depth is hidden too",
         {P(1, 100, 100)},
         {P(11, 100, 100), P(12, 300, 300), P(13, 301, 301, 6, u'O'), P(14, 302, 302)},
         {{12, 1, kInserted}, {14, 1, kInserted}}},
        {"swap A,B to B,A",
         {P(1, 100, 100), P(2, 101, 101)},
         {P(11, 101, 101), P(12, 100, 100)},
         {{1, 0, kRemoved}, {12, 2, kInserted}}},
        // The old probe finds A ahead in the new list before the new probe reaches B.
        {"probes alternate",
         {P(1, 100, 100), P(2, 101, 101)},
         {P(11, 300, 300), P(12, 101, 101), P(13, 100, 100)},
         {{11, 0, kInserted}, {12, 0, kInserted}, {2, 13, kRemoved}}},
        {"everything removed",
         {P(1, 100, 100), P(2, 101, 101)},
         {},
         {{1, 0, kRemoved}, {2, 0, kRemoved}}},
        {"everything new", {}, {P(11, 100, 100, 7)}, {{11, 0, kInserted}}},
    };
    // Each case aligns and then hides, and the case name labels any failure.
    for (const talignmentcase& c : cases) {
        tmap map = alignLists(c.oldList, c.newList);
        hideSubUnits(map);
        EXPECT_EQ(keptOf(map), c.expected) << c.name;
    }
}

// The assertions are by position after hiding, so they depend on hideSubUnits clearing keep rather
// than erasing entries.
TEST(Alignment, HiddenEntriesKeepTheirPlaceInTheMap) {
    tmap map = alignLists({P(1, 100, 100)}, {P(11, 100, 100), P(12, 300, 300), P(13, 301, 301, 7),
                                             P(15, 303, 303, 7)});
    hideSubUnits(map);
    ASSERT_EQ(map.size(), 3u);
    EXPECT_TRUE(map[0].keep);
    EXPECT_FALSE(map[1].keep);
    // Level 15 does not follow level 13, so it is listed on its own.
    EXPECT_TRUE(map[2].keep);
}

class HistoryDatabase : public ::testing::Test {
  protected:
    // The databases are built once for the whole suite, and the builder lambda stores the
    // fixture's identifiers in f. The registers are rebuilt from those databases, then the temp
    // transaction is committed and a new one started for the tests.
    static void SetUpTestSuite() {
        dbs = new list::testing::tlistdatabases(
            [](datagen::DataBuilder& b) { f = historytest::fillHistoryFixture(b); });
        list::registers() = list::tregisters();
        list::registers().build(*dbs->tadata, *dbs->tatemp);
        dbs->tatemp->commit();
        dbs->tatemp->start();
    }
    static void TearDownTestSuite() {
        delete dbs;
        dbs = nullptr;
    }

    // Every test of the suite shares these databases and the temp tables they write to;
    // TearDownTestSuite frees them.
    static inline list::testing::tlistdatabases* dbs = nullptr;
    static inline historytest::thistoryfixture f;
};

TEST_F(HistoryDatabase, ReadsVersionsAndRefusesBadRanges) {
    thprovisions list;
    ASSERT_TRUE(readVersion(*dbs->tadata, f.v1.firstLevel, f.v1.lastLevel, list));
    ASSERT_EQ(list.size(), 4u);
    // The position in the returned list equals the level's offset within the version, so
    // kParagraph1 serves as both.
    EXPECT_EQ(list[historytest::kParagraph1].idh, f.v1.level(historytest::kParagraph1));
    EXPECT_EQ(list[historytest::kParagraph1].hierarchie, 7);
    EXPECT_EQ(list[historytest::kParagraph1].druhtextu, QChar(u'T'));
    // A version of one level, or starting at level 0, is not found.
    EXPECT_FALSE(readVersion(*dbs->tadata, f.v1.firstLevel, f.v1.firstLevel, list));
    // A refused read leaves the list empty rather than holding the previous version.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(readVersion(*dbs->tadata, 0, f.v1.lastLevel, list));
    EXPECT_FALSE(readVersion(*dbs->tadata, 900000, 900010, list));
}

TEST_F(HistoryDatabase, ReadsAUnitWithItsSubUnits) {
    thprovisions list;
    // § 3 of v2 with its three paragraphs; it ends at the end of the version (the next level
    // is the heading of another act, shallower).
    ASSERT_TRUE(readUnit(*dbs->tadata, f.v2.level(4), list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back().idh, f.v2.lastLevel);
    // § 1 of v1 takes odst. 1 and stops at § 2.
    ASSERT_TRUE(readUnit(*dbs->tadata, f.v1.level(historytest::kSection1), list));
    // readUnit replaces the list's contents: after the earlier four entries, this call leaves two,
    // not six.
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(readUnit(*dbs->tadata, 0, list));
    EXPECT_FALSE(readUnit(*dbs->tadata, 900000, list));
}

TEST_F(HistoryDatabase, LatestChangesWriteHnovinky) {
    // Comparing e1 with e2 writes rows into HNOVINKY in the temp database. readNews reads them
    // back, naming each unit through the registers.
    const tlatestresult r = computeLatestChanges(*dbs->tadata, dbs->temp, f.e1, f.e2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.act, f.act);
    EXPECT_EQ(r.causingAct, f.amend1);
    EXPECT_EQ(r.newDate, datagen::dayNumber(2011, 7, 1));
    const std::vector<tnewsrow> rows = readNews(dbs->temp, *dbs->tadata, list::registers());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].idh, f.v2.level(historytest::kParagraph1));
    EXPECT_EQ(rows[0].idhx, f.v1.level(historytest::kParagraph1));
    EXPECT_EQ(rows[0].zmena, QStringLiteral("Změna textu"));
    EXPECT_EQ(rows[0].nazev, QStringLiteral("§ 1, odst. 1"));
    // § 3 comes after the old § 2; its paragraphs are hidden, so the identifiers have a gap.
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].idh, f.v2.level(4));
    EXPECT_EQ(rows[1].idhx, f.v1.level(historytest::kSection2));
    EXPECT_EQ(rows[1].zmena, QStringLiteral("Nově vloženo"));

    // The same version against itself empties the table; a version without a row changes
    // nothing.
    EXPECT_EQ(computeLatestChanges(*dbs->tadata, dbs->temp, f.e2, f.e2).rows, 0);
    EXPECT_FALSE(computeLatestChanges(*dbs->tadata, dbs->temp, 999999, f.e2).ok);
    EXPECT_TRUE(readNews(dbs->temp, *dbs->tadata, list::registers()).empty());
}

TEST_F(HistoryDatabase, BasesOfTwoAmendmentsOnOneDay) {
    // e3 shares its day with e2, so both earlier events are offered as bases, in event order. e2
    // has only e1 before it.
    const tlatestchoice second = latestChangeBases(list::registers(), f.e3);
    ASSERT_EQ(second.status, tlateststatus::ok);
    ASSERT_EQ(second.bases.size(), 2u);
    EXPECT_EQ(second.bases[0].changeEvent, f.e1);
    EXPECT_EQ(second.bases[1].changeEvent, f.e2);
    EXPECT_EQ(second.bases[1].text, QStringLiteral("1.7.2011  -  Novela č. 2/2011 Sb."));
    const tlatestchoice first = latestChangeBases(list::registers(), f.e2);
    ASSERT_EQ(first.bases.size(), 1u);
    EXPECT_EQ(first.bases[0].changeEvent, f.e1);
    // A version of a day of its own is compared with the one just before it.
    const tlatestchoice last = latestChangeBases(list::registers(), f.e4);
    ASSERT_EQ(last.bases.size(), 1u);
    EXPECT_EQ(last.bases[0].changeEvent, f.e3);
    // The first event has nothing before it and reports notAmended, while an unknown event reports
    // notFound.
    EXPECT_EQ(latestChangeBases(list::registers(), f.e1).status, tlateststatus::notAmended);
    EXPECT_EQ(latestChangeBases(list::registers(), 999999).status, tlateststatus::notFound);
}

TEST_F(HistoryDatabase, WhatIsNewListsEventsWhoseCauseHasAFirstText) {
    const qint32 from = datagen::dayNumber(2012, 3, 1);
    const qint32 to = datagen::dayNumber(2012, 3, 31);
    // Events within the inclusive range from 1 to 31 March 2012 are written to the temp tables.
    // readWhatsNew orders them by the named index.
    ASSERT_TRUE(fillWhatsNew(*dbs->tadata, dbs->temp, list::registers(), from, to, nullptr));
    std::vector<twhatsnewrow> rows = readWhatsNew(dbs->temp, QStringLiteral("HUCINNOSTOD"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, f.amend3First);
    EXPECT_EQ(rows[0].label, QStringLiteral("Nový předpis"));
    EXPECT_TRUE(rows[0].text);
    EXPECT_EQ(rows[1].id, f.repeal);
    EXPECT_EQ(rows[1].druhZmeny, QChar(u'Z'));
    EXPECT_EQ(rows[1].label, QStringLiteral("Zrušení"));
    EXPECT_FALSE(rows[1].text);
    EXPECT_TRUE(rows[1].textx);
    EXPECT_EQ(rows[1].kodex, f.old);
    // The D index reverses the order, so the repeal that came second now comes first.
    rows = readWhatsNew(dbs->temp, QStringLiteral("HUCINNOSTODD"));
    EXPECT_EQ(rows[0].id, f.repeal);

    // Amendments get their amendment label; only the shown acts in that mode.
    tsetofinteger shown;
    shown.add(f.act);
    // The second fill starts earlier and passes a set of shown acts. It yields exactly two rows,
    // both carrying amendment labels.
    ASSERT_TRUE(fillWhatsNew(*dbs->tadata, dbs->temp, list::registers(),
                             datagen::dayNumber(2011, 7, 1), to, &shown));
    rows = readWhatsNew(dbs->temp, QStringLiteral("HLABEL"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Novela č. 2/2011 Sb."));
    EXPECT_EQ(rows[1].label, QStringLiteral("Novela č. 3/2011 Sb."));
}

TEST_F(HistoryDatabase, ProvisionHistoryKeepsTheVersionsThatChangedIt) {
    ASSERT_EQ(fillProvisionHistory(*dbs->tadata, dbs->temp, f.v4.level(historytest::kParagraph1)),
              thistorystatus::ok);
    const std::vector<tlevelrow> rows = readHistoryLevels(dbs->temp);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].idn, f.e1);
    // The first row is the original wording, so it has no compared event or level and both are 0.
    EXPECT_EQ(rows[0].idnx, 0);
    EXPECT_EQ(rows[0].levelx, 0);
    EXPECT_EQ(rows[0].label, QStringLiteral("Původní znění"));
    EXPECT_EQ(rows[1].idn, f.e2);
    EXPECT_EQ(rows[1].idnx, f.e1);
    // v3 kept the wording and is gone, but v4 was compared with it.
    EXPECT_EQ(rows[2].idn, f.e4);
    EXPECT_EQ(rows[2].idnx, f.e3);
    EXPECT_EQ(rows[2].part, QStringLiteral("Část 2"));
    EXPECT_EQ(rows[2].nazev, QStringLiteral("Zákon o další změně"));
    const auto first = readHistoryChanges(dbs->temp, *dbs->tadata, list::registers(), f.e1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].zmena, QStringLiteral("Nově vloženo"));
    const auto last = readHistoryChanges(dbs->temp, *dbs->tadata, list::registers(), f.e4);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].zmena, QStringLiteral("Změna textu"));
    EXPECT_EQ(last[0].idhx, f.v3.level(historytest::kParagraph1));
    // e3 kept the wording, so it has no change rows.
    EXPECT_TRUE(readHistoryChanges(dbs->temp, *dbs->tadata, list::registers(), f.e3).empty());

    EXPECT_EQ(fillProvisionHistory(*dbs->tadata, dbs->temp, 999999), thistorystatus::notFound);
    // The tables keep the last history.
    EXPECT_EQ(readHistoryLevels(dbs->temp).size(), 3u);
}

// A failure while the versions are compared leaves the history tables as they were.
TEST(HistoryTables, AFailedWalkKeepsThePreviousHistory) {
    // The test builds its own databases rather than the suite's, so dropping HNOVINKY touches only
    // these. The first walk succeeds with one level, e2.
    historytest::thistoryfixture f;
    list::testing::tlistdatabases dbs(
        [&f](datagen::DataBuilder& b) { f = historytest::fillHistoryFixture(b); });
    list::registers() = list::tregisters();
    list::registers().build(*dbs.tadata, *dbs.tatemp);
    dbs.tatemp->commit();
    ASSERT_EQ(fillProvisionHistory(*dbs.tadata, dbs.temp, f.v3.level(4)), thistorystatus::ok);
    ASSERT_EQ(readHistoryLevels(dbs.temp).size(), 1u);
    // Without HNOVINKY the first comparison of the walk fails.
    db::executeImmediate(*dbs.tatemp, QStringLiteral("drop table HNOVINKY"), true);
    // The call still reports ok, and the tables keep the earlier single level for e2 with its one
    // change.
    EXPECT_EQ(fillProvisionHistory(*dbs.tadata, dbs.temp, f.v4.level(historytest::kParagraph1)),
              thistorystatus::ok);
    const std::vector<tlevelrow> rows = readHistoryLevels(dbs.temp);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].idn, f.e2);
    EXPECT_EQ(readHistoryChanges(dbs.temp, *dbs.tadata, list::registers(), f.e2).size(), 1u);
    // A new temp transaction is started after the earlier commit, as in the suite setup.
    dbs.tatemp->start();
}

TEST(WhatsNewOrder, ClicksAndMonths) {
    // Clicking the column of the current index toggles the D suffix, and clicking another column
    // gives its plain index. ROK is the exception and starts at HROKD.
    EXPECT_EQ(whatsNewIndexAfterClick("UCINNOSTOD", "HUCINNOSTOD"), "HUCINNOSTODD");
    EXPECT_EQ(whatsNewIndexAfterClick("UCINNOSTOD", "HUCINNOSTODD"), "HUCINNOSTOD");
    EXPECT_EQ(whatsNewIndexAfterClick("ROK", "HUCINNOSTOD"), "HROKD");
    EXPECT_EQ(whatsNewIndexAfterClick("NAZEV", "HROKD"), "HNAZEV");
    EXPECT_EQ(whatsNewIndexAfterClick("NAZEV", "HNAZEV"), "HNAZEVD");
    EXPECT_EQ(whatsNewIndexAfterClick("LABEL", "HNAZEV"), "HLABEL");
    EXPECT_EQ(whatsNewIndexAfterClick("CISLO", "HCISLO"), "HCISLOD");
    // monthBefore keeps the day of the month but clamps it to the previous month's last day: 31
    // March 2012 gives 29 February in that leap year. In January it moves back into December of
    // the previous year.
    EXPECT_EQ(monthBefore(datagen::dayNumber(2012, 3, 31)), datagen::dayNumber(2012, 2, 29));
    EXPECT_EQ(monthBefore(datagen::dayNumber(2012, 3, 15)), datagen::dayNumber(2012, 2, 15));
    EXPECT_EQ(monthBefore(datagen::dayNumber(2012, 1, 10)), datagen::dayNumber(2011, 12, 10));
}

}  // namespace
