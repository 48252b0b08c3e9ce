// The filter: its date conditions and title test, the text form and its storage in FILTR, and
// the evaluation over SEZNAM with areas of law, marked acts and failures.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <iostream>

#include "core/helpers.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/filter.h"
#include "list/registers.h"
#include "listdb.h"

using namespace kodex;
using namespace kodex::list;
using kodex::list::testing::tlistdatabases;
using kodex::list::testing::tseznamrow;

namespace {

// Checks the filter. passesDates applies the date conditions and titleMatches tests the title
// words. defaultFilter and showAllFilter build records from the periodicals. filterToText and
// filterFromText convert a record to CR LF key=value text and back. loadFilter and saveFilter keep
// that text in FILTR, one row per user. applyFilter evaluates a record over SEZNAM: it fills
// regs.shown and writes an area's order into the PORADI column, or resets it. The evaluation
// fixture shares one set of databases across its tests and rewrites SEZNAM before each one.
int day(int y, int m, int d) { return datagen::dayNumber(y, m, d); }

// passesDates treats this day number as a text date, not a calendar day. The label test registers
// a text for it.
constexpr int kTextDate = 73052;
// The working date for the date and evaluation tests.
const int kD = day(2005, 7, 1);

// Periodical names with their codes, in the order that showAllFilter writes them.
const tperiodicals kPeriodicals{{QStringLiteral("Sbírka zákonů"), 1},
                                {QStringLiteral("Sbírka mezinárodních smluv"), 2},
                                {QStringLiteral("Věstník"), 5},
                                {QStringLiteral("Ústřední věstník"), 3}};

// ---- Date conditions ----

TEST(FilterDates, EachConditionOnRealAndTextDates) {
    // Under Platne, the effective date must be on or before the day, and the last day on or after
    // it, where 0 means no date. A text working date accepts only acts effective on that same text
    // date. PlatnePred needs a last day before the working day, or equal to a text working date.
    // PlatnePo accepts an effective date after the day, a text effective date or no effective
    // date. With a text working date it accepts nothing, since kTextDate + 1 counts as another
    // text date.
    enum Condition { Platne, PlatnePred, PlatnePo };
    struct tcase {
        const char* what;
        Condition condition;
        int day, from, to;
        bool expected;
    };
    const tcase cases[] = {
        {"no dates", Platne, kD, 0, 0, true},
        {"effective on D", Platne, kD, kD, 0, true},
        {"effective on D + 1", Platne, kD, kD + 1, 0, false},
        {"last day D", Platne, kD, 0, kD, true},
        {"last day D - 1", Platne, kD, 0, kD - 1, false},
        {"text date: effective on it", Platne, kTextDate, kTextDate, 0, true},
        {"text date: real effective date", Platne, kTextDate, day(2000, 1, 1), 0, false},
        {"text date: another text date", Platne, kTextDate, kTextDate + 1, 0, false},
        {"last day D - 1", PlatnePred, kD, 0, kD - 1, true},
        {"last day D", PlatnePred, kD, 0, kD, false},
        {"not repealed", PlatnePred, kD, 0, 0, false},
        {"text date: last day is it", PlatnePred, kTextDate, 0, kTextDate, true},
        {"text date: real last day", PlatnePred, kTextDate, 0, day(2000, 1, 1), false},
        {"effective on D + 1", PlatnePo, kD, kD + 1, 0, true},
        {"effective on D", PlatnePo, kD, kD, 0, false},
        {"effective on a text date", PlatnePo, kD, kTextDate, 0, true},
        {"no effective date", PlatnePo, kD, 0, 0, true},
        {"text date: never", PlatnePo, kTextDate, kTextDate + 1, 0, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tfilterrec filter;
        filter.platne = c.condition == Platne;
        filter.platnepred = c.condition == PlatnePred;
        filter.platnepo = c.condition == PlatnePo;
        EXPECT_EQ(passesDates(filter, c.day, c.from, c.to), c.expected);
    }
    tfilterrec none;
    // A default record has platne set, so clearing it leaves no date condition at all.
    none.platne = false;
    EXPECT_FALSE(passesDates(none, kD, 0, 0)) << "no condition checked accepts nothing";
}

// ---- Title test ----

TEST(FilterTitle, WordsInOrderEachInItsOwnTitleWord) {
    // The pattern is split on spaces and tabs. Each pattern word must be found in a separate title
    // word, and in the same order as in the pattern. Case is ignored for Czech letters too, but
    // diacritics count, so "dan" does not match "daň". A blank pattern matches every title.
    const QString title = QStringLiteral("Zákon o daňovém řádu a příjmech obcí");
    struct tcase {
        const char* pattern;
        bool expected;
    };
    const tcase cases[] = {
        {"daň příjm", true},
        {"příjm daň", false},
        {"DAŇ PŘÍJM", true},
        {"dAň pŘíJm", true},
        {"dan prijm", false},
        {"daň daň", false},
        {"  daň \t  příjm ", true},
        {"", true},
        {"   ", true},
        {"řád", true},
        {"obcí zákon", false},
        {"zákon obcí", true},
        {"xyz", false},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(titleMatches(QString::fromUtf8(c.pattern), title), c.expected) << c.pattern;
    }
}

// ---- Records and text form ----

TEST(FilterRecord, DefaultAndShowAllFromThePeriodicals) {
    // The default accepts codes 1, 2 and 3 from the list and leaves out 5. Each code is followed
    // by a backslash.
    const tfilterrec def = defaultFilter(kPeriodicals);
    EXPECT_EQ(def.periodikum, QStringLiteral("1\\2\\3\\"));
    EXPECT_EQ(def.ucinnost, 0);
    EXPECT_TRUE(def.platne && def.provadecky);
    EXPECT_FALSE(def.platnepred || def.platnepo || def.novely || def.oznacene || def.sadauziv);

    // Show-all accepts every periodical and every date condition, but it does not limit the list
    // to marked acts.
    const tfilterrec all = showAllFilter(kPeriodicals);
    EXPECT_EQ(all.periodikum, QStringLiteral("1\\2\\5\\3\\"));
    EXPECT_TRUE(all.platne && all.platnepred && all.platnepo && all.novely && all.provadecky);
    EXPECT_FALSE(all.oznacene);
}

// day(2005, 3, 15) is 38426. Booleans are written as -1 for true and 0 for false. Every key is
// written on its own CR LF line, in a fixed order.
TEST(FilterText, WritesEveryFieldInOrder) {
    tfilterrec filter = defaultFilter(kPeriodicals);
    filter.ucinnost = day(2005, 3, 15);
    EXPECT_EQ(filter.ucinnost, 38426);
    EXPECT_EQ(
        filterToText(filter),
        QStringLiteral("Ucinnost=38426\r\nCislo od=0\r\nCislo do=0\r\nRok od=0\r\nRok do=0\r\n"
                       "Nazev=\r\nSada=0\r\nSada uziv=0\r\nPlatne=-1\r\nPlatne pred=0\r\n"
                       "Platne po=0\r\nOznacene=0\r\nNovely=0\r\nProvadecky=-1\r\n"
                       "Periodikum=1\\2\\3\\\r\n"));
    // kOpenEndDate is written as 73051.
    filter.ucinnost = kodex::kOpenEndDate;
    EXPECT_TRUE(filterToText(filter).startsWith(QStringLiteral("Ucinnost=73051\r\n")));
    filter.ucinnost = 0;
    // A working date of 0 drops the Ucinnost line altogether, which makes the reader fall back to
    // today.
    EXPECT_TRUE(filterToText(filter).startsWith(QStringLiteral("Cislo od=0\r\n")));
}

// Every field differs from the default, so the round trip proves each key is both written and read
// back, the text date included. The third argument of filterFromText is today. Today is used when
// no Ucinnost line is read, and every key that is absent keeps its default value.
TEST(FilterText, RoundTripAndReadingOverTheDefaultWithToday) {
    const tfilterrec def = defaultFilter(kPeriodicals);
    tfilterrec filter;
    filter.ucinnost = kTextDate;
    filter.cislood = 5;
    filter.cislodo = 500;
    filter.rokod = 1990;
    filter.rokdo = 2010;
    filter.nazev = QStringLiteral("daň z příjmů");
    filter.sada = 12;
    filter.sadauziv = true;
    filter.platne = false;
    filter.platnepred = true;
    filter.platnepo = true;
    filter.oznacene = true;
    filter.novely = true;
    filter.provadecky = false;
    filter.periodikum = QStringLiteral("5\\");
    EXPECT_EQ(filterFromText(filterToText(filter), def, 40000), filter);

    tfilterrec noDate = def;
    tfilterrec expected = def;
    expected.ucinnost = 40000;
    EXPECT_EQ(filterFromText(filterToText(noDate), def, 40000), expected);
    EXPECT_EQ(filterFromText(QString(), def, 40000), expected);
}

// Booleans read 0 as false, any other whole number as true, and "true" or "false" in any letter
// case. Any other word leaves the default in place. An empty Periodikum gives an empty string, not
// the default.
TEST(FilterText, UnknownKeysBadValuesAndTheLastLineWithoutLineEnd) {
    const tfilterrec def = defaultFilter(kPeriodicals);
    const QString text = QStringLiteral(
        "Rok od=1990\r\n"
        "Rok od=19x0\r\n"  // does not convert: 1990 stays
        "rok do=2000\r\n"  // keys are compared with case
        "Neznamy=1\r\n"
        "bez rovnitka\r\n"
        "Nazev=a=b\r\n"         // the value runs to the line end
        "Ucinnost=38426.5\r\n"  // not a whole number: today stays
        "Platne=0\r\n"
        "Novely=5\r\n"
        "Platne po=TRUE\r\n"
        "Oznacene=tRuE\r\n"
        "Provadecky=False\r\n"
        "Sada uziv=ano\r\n"  // not a Boolean: false stays
        "Periodikum=\r\n"
        "Cislo od=7");  // without CR LF: ignored
    const tfilterrec read = filterFromText(text, def, 40000);
    EXPECT_EQ(read.rokod, 1990);
    EXPECT_EQ(read.rokdo, 0);
    EXPECT_EQ(read.nazev, QStringLiteral("a=b"));
    EXPECT_EQ(read.ucinnost, 40000);
    EXPECT_FALSE(read.platne);
    EXPECT_TRUE(read.novely);
    EXPECT_TRUE(read.platnepo);
    EXPECT_TRUE(read.oznacene);
    EXPECT_FALSE(read.provadecky);
    EXPECT_FALSE(read.sadauziv);
    EXPECT_EQ(read.periodikum, QString());
    EXPECT_EQ(read.cislood, 0);
}

// Only items that end in a backslash count, and items that are not numbers are skipped. When
// nothing is left, the result is codes 1 to 3. "\\\\" is two backslashes, so both of its items are
// empty.
TEST(FilterHelpers, AcceptedPeriodicalsAndAreaNames) {
    struct tcase {
        const char* periodikum;
        std::vector<qint32> codes;
    };
    const tcase cases[] = {
        {"", {1, 2, 3}}, {"1\\2\\", {1, 2}},  {"1\\2", {1}},
        {"a\\5\\", {5}}, {"\\\\", {1, 2, 3}}, {"7", {1, 2, 3}},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(acceptedPeriodicals(QString::fromUtf8(c.periodikum)), c.codes) << c.periodikum;

    // Only the last bracketed count and the spaces before it are stripped. A name without a count
    // stays as it is.
    EXPECT_EQ(areaShortName(QStringLiteral("Daně    [12]")), QStringLiteral("Daně"));
    EXPECT_EQ(areaShortName(QStringLiteral("A    [1]    [2]")), QStringLiteral("A    [1]"));
    EXPECT_EQ(areaShortName(QStringLiteral("* Všechny předpisy *")),
              QStringLiteral("* Všechny předpisy *"));

    const tsadapredpisu members =
        decodeArea(QByteArray::fromHex("0300000001000000ffffff7f02000000aa"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].act, 3);
    EXPECT_EQ(members[0].order, 1);
    // The largest qint32 comes through unchanged as an act id.
    EXPECT_EQ(members[1].act, 0x7fffffff);
    EXPECT_EQ(members[1].order, 2);
}

TEST(FilterLabel, ReleaseTextOrWorkingDate) {
    setSpecialDates({{kTextDate, QStringLiteral("dnem vstupu smlouvy v platnost")}});
    const int today = day(2024, 5, 2);
    const int release = day(2024, 4, 30);
    const QString releaseText = QStringLiteral("Předpisy k 30.4.2024 (do částky 55/2024 Sb.)");
    struct tcase {
        int day;
        QString text;
        bool workingDate;
    };
    // A working date equal to today, 0, or a text date gives the release label, built from the
    // release day, the issue number and the year, with workingDate false. Any other real day gives
    // "Pracovní datum" with the date and workingDate true.
    const tcase cases[] = {
        {today, releaseText, false},
        {0, releaseText, false},
        {kTextDate, releaseText, false},
        {day(2005, 3, 15), QStringLiteral("Pracovní datum: 15.3.2005"), true},
    };
    for (const tcase& c : cases) {
        const tdatelabel label =
            workingDateLabel(c.day, today, release, QStringLiteral("55"), QStringLiteral("2024"));
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.workingDate, c.workingDate);
    }
    setSpecialDates({});
}

// ---- Storage ----

class FilterStorageTest : public ::testing::Test {
  protected:
    FilterStorageTest() : dbs([](datagen::DataBuilder&) {}) {}
    tlistdatabases dbs;
};

// The second argument is the user. Both saves go to user 3 under the same empty name, so the
// second one updates the row the first one inserted.
TEST_F(FilterStorageTest, SaveInsertsThenUpdatesAndLoadReadsItBack) {
    const tfilterrec def = defaultFilter(kPeriodicals);
    EXPECT_EQ(loadFilter(*dbs.taprofile, 3, QString(), def, 40000).ucinnost, 40000)
        << "no stored filter: the default with today";

    tfilterrec filter = def;
    filter.ucinnost = 38426;
    filter.nazev = QStringLiteral("příjmů");
    saveFilter(*dbs.taprofile, 3, QString(), filter, 45000.25);
    filter.rokod = 2001;
    saveFilter(*dbs.taprofile, 3, QString(), filter, 45001.5);
    // The saved rows are committed before the reads below check them.
    dbs.taprofile->commitRetaining();

    EXPECT_EQ(loadFilter(*dbs.taprofile, 3, QString(), def, 40000), filter);
    EXPECT_EQ(loadFilter(*dbs.taprofile, 4, QString(), def, 40000).rokod, 0) << "another user";

    db::Statement st(*dbs.taprofile);
    st.execute(QStringLiteral("select count(*), min(VYTVORENI), max(ZMENA) from FILTR"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getInt(0), 1);
    // VYTVORENI keeps the first save's timestamp, and ZMENA takes the last one's.
    EXPECT_NEAR(st.getTimestamp(1), 45000.25, 1e-6);
    EXPECT_NEAR(st.getTimestamp(2), 45001.5, 1e-6);
}

// After a failure, loadFilter gives the default record with today and ends the transaction.
// saveFilter throws db::Error and also leaves the transaction inactive.
TEST_F(FilterStorageTest, FailedLoadRollsBackAndGivesTheDefault) {
    // The temporary database has no FILTR table.
    db::Transaction tr(dbs.temp);
    tr.start();
    const tfilterrec def = defaultFilter(kPeriodicals);
    tfilterrec expected = def;
    expected.ucinnost = 40000;
    EXPECT_EQ(loadFilter(tr, 3, QString(), def, 40000), expected);
    EXPECT_FALSE(tr.isActive());
    tr.start();
    EXPECT_THROW(saveFilter(tr, 3, QString(), def, 1.0), db::Error);
    EXPECT_FALSE(tr.isActive());
}

// ---- Evaluation ----

// SEZNAM for the evaluation tests (D = 1 July 2005):
//   1  daňový řád          280/2009  P1  in force
//   2  novela daní         100/2005  P1  amending act, in force
//   3  prováděcí vyhláška   50/2006  P2  implementing act, in force
//   4  věstník               1/2005  P5  in force
//   5  zrušený zákon        12/2000  P3  last day 30 June 2005
//   6  budoucí zákon        13/2006  P1  effective 1 January 2006
//   7  bez čísla            (null)   P1  in force
// Publisher's area 7 "Daně": acts 5, 3, 1 in this order; the user 9's area 7: acts 6, 2.
class FilterApplyTest : public ::testing::Test {
  protected:
    // Built once for the whole suite: periodical 1, the publisher's area 7, and user 9's own area
    // 7 in SADY, stored as a blob of area records and committed.
    static void SetUpTestSuite() {
        dbs = new tlistdatabases([](datagen::DataBuilder& b) {
            b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
            b.addArea(7, QStringLiteral("Daně"), {5, 3, 1});
        });
        db::Statement insert(*dbs->taprofile);
        insert.prepare(QStringLiteral(
            "insert into SADY (UID, ID, NAZEV, POCET, SADA) values (9, 7, 'Moje', 2, :SADA)"));
        insert.setBlob(QStringLiteral("SADA"), datagen::DataBuilder::areaRecords({6, 2}));
        insert.execute();
        dbs->taprofile->commit();
    }
    // The shared databases are freed once, after the suite's last test.
    static void TearDownTestSuite() { delete dbs; }

    // SEZNAM is written again for every test, so PORADI values left by an earlier test do not
    // carry over.
    void SetUp() override {
        const auto row = [](qint32 id, const char* title, std::optional<qint32> number, int year,
                            int periodical, int from, int to) {
            tseznamrow r;
            r.id = id;
            r.nazev = QString::fromUtf8(title);
            r.cislo = number;
            r.rok = year;
            r.periodikum = periodical;
            r.ucinnostod = from;
            r.ucinnostdo = to;
            return r;
        };
        std::vector<tseznamrow> rows{
            row(1, "daňový řád", 280, 2009, 1, day(2000, 1, 1), 0),
            row(2, "novela daní", 100, 2005, 1, day(2005, 1, 1), 0),
            row(3, "prováděcí vyhláška", 50, 2006, 2, day(2005, 1, 1), 0),
            row(4, "věstník", 1, 2005, 5, day(2005, 1, 1), 0),
            row(5, "zrušený zákon", 12, 2000, 3, day(2000, 1, 1), day(2005, 6, 30)),
            row(6, "budoucí zákon", 13, 2006, 1, day(2006, 1, 1), 0),
            row(7, "bez čísla", std::nullopt, 2005, 1, day(2005, 1, 1), 0),
        };
        // Act 2 is the amending act and act 3 the implementing act.
        rows[1].novela = true;
        rows[2].provadecka = true;
        dbs->replaceSeznam(rows);
        regs.marked.clear();
    }

    tapplyresult apply(const tfilterrec& filter,
                       const QString& area = QStringLiteral("* Všechny předpisy *"),
                       const QString& order = QStringLiteral("IROKD")) {
        // The user is 9, the owner of the custom area, and today is kD, so a working date of 0
        // means kD.
        const tfilterdatabases databases{*dbs->tatemp, *dbs->tadata, *dbs->taprofile, 9, kD};
        return applyFilter(filter, area, order, databases, regs);
    }

    // With an empty periodikum, periodicals 1 to 3 are accepted, and every other field keeps
    // tfilterrec's defaults.
    static tfilterrec filterOn(int d) {
        tfilterrec filter;
        filter.ucinnost = d;
        filter.periodikum = QString();
        return filter;
    }

    std::vector<qint32> shown() const { return regs.shown.toVector(); }

    static inline tlistdatabases* dbs = nullptr;
    tregisters regs;
};

// Under the default rules, act 2 is dropped as an amending act, act 4 for its periodical, act 5 as
// repealed and act 6 as not yet in force. The number range 50 to 280 also drops the null-numbered
// act 7. "DAŇ" misses "daní", so only act 1 matches.
TEST_F(FilterApplyTest, ConditionsOfTheRecord) {
    struct tcase {
        const char* what;
        std::function<void(tfilterrec&)> change;
        std::vector<qint32> expected;
    };
    const std::vector<tcase> cases{
        {"default: in force, no amendments, periodicals 1-3", [](tfilterrec&) {}, {1, 3, 7}},
        {"working date 0 is today", [](tfilterrec& f) { f.ucinnost = 0; }, {1, 3, 7}},
        {"amendments too", [](tfilterrec& f) { f.novely = true; }, {1, 2, 3, 7}},
        {"no implementing acts", [](tfilterrec& f) { f.provadecky = false; }, {1, 7}},
        {"repealed before",
         [](tfilterrec& f) {
             f.platne = false;
             f.platnepred = true;
         },
         {5}},
        {"only after",
         [](tfilterrec& f) {
             f.platne = false;
             f.platnepo = true;
         },
         {6}},
        {"no date condition", [](tfilterrec& f) { f.platne = false; }, {}},
        {"periodical 5 only", [](tfilterrec& f) { f.periodikum = QStringLiteral("5\\"); }, {4}},
        {"periodicals 5 and 1",
         [](tfilterrec& f) {
             f.periodikum = QStringLiteral("5\\1\\");
             f.novely = true;
         },
         {1, 2, 4, 7}},
        {"numbers 50-280",
         [](tfilterrec& f) {
             f.cislood = 50;
             f.cislodo = 280;
         },
         {1, 3}},
        {"years up to 2006", [](tfilterrec& f) { f.rokdo = 2006; }, {3, 7}},
        {"title words",
         [](tfilterrec& f) {
             f.nazev = QStringLiteral("DAŇ");
             f.novely = true;
         },
         {1}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tfilterrec filter = filterOn(kD);
        c.change(filter);
        const tapplyresult result = apply(filter);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(shown(), c.expected);
    }
}

// The result is limited to marked acts: act 4 fails the periodicals, and 100 is not in SEZNAM.
// With no marks, nothing is shown.
TEST_F(FilterApplyTest, OnlyMarkedActsIntersectsTheResult) {
    regs.marked.add(3);
    regs.marked.add(4);
    regs.marked.add(100);
    tfilterrec filter = filterOn(kD);
    filter.oznacene = true;
    apply(filter);
    EXPECT_EQ(shown(), (std::vector<qint32>{3}));
    regs.marked.clear();
    apply(filter);
    EXPECT_TRUE(regs.shown.isEmpty());
}

// Area 7 holds acts 5, 3 and 1. Act 5 passes through platnepred, and PORADI gets each act's
// position in the area (5→1, 3→2, 1→3), with 0 for the rest. Without an area, an IPORADI order
// needs the fallback, and PORADI is reset to 0 for every act.
TEST_F(FilterApplyTest, AreaOfLawSetsOrderNumbersAndAllActsResetsThem) {
    tfilterrec filter = filterOn(kD);
    filter.platnepred = true;
    filter.sada = 7;
    const tapplyresult area =
        apply(filter, QStringLiteral("Daně    [3]"), QStringLiteral("IPORADI"));
    EXPECT_EQ(area.areaName, QStringLiteral("Daně    [3]"));
    EXPECT_EQ(area.areaShortName, QStringLiteral("Daně"));
    EXPECT_FALSE(area.orderFallback);
    EXPECT_EQ(shown(), (std::vector<qint32>{1, 3, 5}));
    EXPECT_EQ(dbs->poradi(), (std::vector<std::pair<qint32, qint32>>{
                                 {1, 3}, {2, 0}, {3, 2}, {4, 0}, {5, 1}, {6, 0}, {7, 0}}));

    filter.sada = 0;
    const tapplyresult all =
        apply(filter, QStringLiteral("* Všechny předpisy *"), QStringLiteral("IPORADID"));
    EXPECT_TRUE(all.orderFallback);
    EXPECT_EQ(shown(), (std::vector<qint32>{1, 3, 5, 7}));
    EXPECT_EQ(dbs->poradi(), (std::vector<std::pair<qint32, qint32>>{
                                 {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
    EXPECT_FALSE(apply(filter).orderFallback) << "IROKD needs no fallback";
}

// sadauziv reads area 7 of user 9 from SADY, which gives acts 6 and 2, in that order. Act 6 passes
// through platnepo, and act 2 passes because novely is set. An area id with no stored area shows
// nothing.
TEST_F(FilterApplyTest, UserAreaAndMissingArea) {
    tfilterrec filter = filterOn(kD);
    filter.platnepo = true;
    filter.novely = true;
    filter.sada = 7;
    filter.sadauziv = true;
    apply(filter, QStringLiteral("UŽIVATELSKÁ - Moje    [2]"));
    EXPECT_EQ(shown(), (std::vector<qint32>{2, 6}));
    EXPECT_EQ(dbs->poradi()[1].second, 2);
    EXPECT_EQ(dbs->poradi()[5].second, 1);
    EXPECT_FALSE(dbs->taprofile->isActive()) << "the area read commits its own transaction";

    filter.sada = 8;
    apply(filter);
    EXPECT_TRUE(regs.shown.isEmpty());
}

// The trigger fails any update of act 5, so writing the area's PORADI breaks partway. The result
// is incomplete and keeps the acts accepted before the failure. The trigger and exception are
// dropped at the end, because the databases are shared with the rest of the suite.
TEST_F(FilterApplyTest, FailureKeepsTheActsAcceptedSoFar) {
    {
        db::Transaction tr(dbs->temp);
        db::executeImmediate(tr, QStringLiteral("create exception EFAIL 'failure'"), true);
        db::executeImmediate(tr,
                             QStringLiteral("create trigger TFAIL for SEZNAM before update as "
                                            "begin if (new.ID = 5) then exception EFAIL; end"),
                             true);
    }
    tfilterrec filter = filterOn(kD);
    filter.sada = 7;
    filter.platnepred = true;
    const tapplyresult result = apply(filter, QStringLiteral("Daně    [3]"));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(shown(), (std::vector<qint32>{1, 3}));
    EXPECT_EQ(dbs->poradi()[0].second, 0) << "the updates were rolled back";
    {
        db::Transaction tr(dbs->temp);
        db::executeImmediate(tr, QStringLiteral("drop trigger TFAIL"), true);
        db::executeImmediate(tr, QStringLiteral("drop exception EFAIL"), true);
    }
}

// Periodicals 1 to 3 are accepted, which is three acts of every four. Every fifth act ended in
// 2015, and the others took effect long before 2020, so 25000 × 3/4 × 4/5 gives 15000. The title
// word "dani" is in every title. The timings are only printed; the counts are what is asserted.
TEST(FilterApplyTiming, TwentyFiveThousandActs) {
    constexpr int kActs = 25000;
    tlistdatabases dbs([](datagen::DataBuilder& b) {
        std::vector<int> area;
        // The area takes every third id, going down from 25000.
        for (int id = kActs; id >= 1; id -= 3) area.push_back(id);
        b.addArea(1, QStringLiteral("Velká"), area);
    });
    std::vector<tseznamrow> rows;
    for (int id = 1; id <= kActs; ++id) {
        tseznamrow r;
        r.id = id;
        r.nazev = QStringLiteral("zákon o dani číslo %1").arg(id);
        r.cislo = id % 500 + 1;
        r.rok = 1990 + id % 30;
        r.periodikum = id % 4 + 1;
        r.ucinnostod = day(1990, 1, 1) + id % 9000;
        r.ucinnostdo = id % 5 == 0 ? day(2015, 1, 1) : 0;
        rows.push_back(r);
    }
    dbs.replaceSeznam(rows);
    tregisters regs;
    const tfilterdatabases databases{*dbs.tatemp, *dbs.tadata, *dbs.taprofile, 1, day(2020, 1, 1)};
    tfilterrec filter;
    filter.ucinnost = day(2020, 1, 1);
    filter.nazev = QStringLiteral("dani");

    const auto timed = [&](const tfilterrec& f) {
        QElapsedTimer timer;
        timer.start();
        const tapplyresult result =
            applyFilter(f, QStringLiteral("x"), QStringLiteral("IROKD"), databases, regs);
        EXPECT_TRUE(result.complete);
        return timer.elapsed();
    };
    const qint64 plain = timed(filter);
    const int plainCount = regs.shown.count();
    filter.sada = 1;
    const qint64 withArea = timed(filter);
    const int areaCount = regs.shown.count();
    filter.sada = 0;
    const qint64 back = timed(filter);
    std::cout << "apply over " << kActs << " acts: " << plain << " ms without an area, " << withArea
              << " ms writing an area's order, " << back << " ms resetting it\n";
    // Periodicals 1-3 of 4, in force on 1 January 2020 (every fifth ended in 2015).
    EXPECT_EQ(plainCount, 15000);
    // Going back to no area gives the same count as the first run without one.
    EXPECT_EQ(regs.shown.count(), plainCount);
    EXPECT_GT(areaCount, 0);
    EXPECT_LT(areaCount, plainCount);
}

}  // namespace
