// The act and version registers built from a real data database, the SEZNAM rows the build
// writes, and the look-ups and labels the viewer and the history functions rely on.
#include <gtest/gtest.h>

#include "core/helpers.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "listdb.h"

using namespace kodex;
using namespace kodex::list;
using kodex::list::testing::oneProvision;
using kodex::list::testing::tlistdatabases;

namespace {

int day(int y, int m, int d) { return datagen::dayNumber(y, m, d); }

// Both values are used only as given. The first one gets a label through addSpecialDate and
// setSpecialDates, and the second is never given one.
constexpr int kTextDate = 73052;    // a symbolic date with a label
constexpr int kBareSymbol = 73056;  // a symbolic date without one

// The collection (acts by identifier; "text" means the event has a level range):
//   10  586/1992 Sb.  A 1.3.2005 text, N by 20 on 1.7.2005 text; CASTKA null; implemented by 90
//   20  100/2005 Sb.  amending act, A without text
//   30  200/2005 Sb.  A 1.1.2005 text; N by 40 phase 1 on 1.1.2006, by 40 phase 2 on 1.1.2007,
//                     by 41 phase 1 on 1.1.2008, all with text
//   40, 41            amending acts (300/2005, 301/2005), A without text
//   50  12/2000 Sb.   A 1.1.2000 text, repealed by 51 on 1.7.2010
//   51  13/2010 Sb.   A without text
//   60  14/2000 Sb.   A 1.1.2000 text, repealed by 51 on the symbolic date 73056
//   70  15/2000 Sb.   A 1.1.2000 without text (in the register, not in SEZNAM)
//   80  16/2000 Sb.   only an N event with text: left out entirely
//   90  17/2006 Sb.   A 1.1.2006 text, implements 10
//   100 18/2000 Sb.   A 1.1.2000 text, N by 51 on the text date 73052 with text
//   110 19/2001 Sb.   A 1.1.2001 without text, N by 20 on 1.1.2002 with text
struct tcorpus {
    int event10A = 0, event10N = 0;
    int event30A = 0, event30Part1 = 0, event30Part2 = 0, event30Other = 0;
    int event100N = 0, event110A = 0, event110N = 0;
    datagen::Version version10A, version10N;
};

// A function-local static written once by fillCorpus during suite setup and only read by the tests
// after that.
tcorpus& corpus() {
    static tcorpus c;
    return c;
}

void fillCorpus(datagen::DataBuilder& b) {
    tcorpus& c = corpus();
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addPeriodical({2, QStringLiteral("Sbírka mezinárodních smluv"), QStringLiteral("Sb.ms"), 0});
    // Every act gets issue 7. Only act 10 later has its CASTKA set to null.
    const auto act = [&b](int id, int number, int year, const char* title, bool amending) {
        datagen::Act a;
        a.id = id;
        a.number = number;
        a.year = year;
        a.issue = 7;
        a.shortTitle = QString::fromUtf8(title);
        a.amending = amending;
        b.addAct(a);
    };
    // The phase defaults to 1. Only act 40's amendment of act 30 uses phase 2.
    const auto event = [&b](int act, int causing, char kind, int effective, int phase = 1) {
        datagen::ChangeEvent e;
        e.act = act;
        e.causingAct = causing;
        e.kind = QLatin1Char(kind);
        e.effective = effective;
        e.phase = phase;
        return b.addEvent(e);
    };
    // Adds a one-provision text to the event and returns the version with its level range.
    const auto text = [&b](int event) { return b.addVersion(event, oneProvision("x")); };

    act(10, 586, 1992, "o daních z příjmů", false);
    act(20, 100, 2005, "kterým se mění zákon o daních z příjmů", true);
    act(30, 200, 2005, "o obcích", false);
    act(40, 300, 2005, "novela v částech", true);
    act(41, 301, 2005, "novela bez částí", true);
    act(50, 12, 2000, "zrušený zákon", false);
    act(51, 13, 2010, "zrušovací zákon", true);
    act(60, 14, 2000, "zákon zrušený k textovému datu", false);
    act(70, 15, 2000, "zákon bez textu", false);
    act(80, 16, 2000, "zákon bez původního znění", false);
    act(90, 17, 2006, "prováděcí vyhláška", false);
    act(100, 18, 2000, "zákon s textovým datem", false);
    act(110, 19, 2001, "zákon s prázdným původním zněním", false);

    c.event10A = event(10, 0, 'A', day(2005, 3, 1));
    c.version10A = text(c.event10A);
    c.event10N = event(10, 20, 'N', day(2005, 7, 1));
    c.version10N = text(c.event10N);
    event(20, 0, 'A', day(2005, 3, 1));
    c.event30A = event(30, 0, 'A', day(2005, 1, 1));
    text(c.event30A);
    c.event30Part1 = event(30, 40, 'N', day(2006, 1, 1), 1);
    text(c.event30Part1);
    c.event30Part2 = event(30, 40, 'N', day(2007, 1, 1), 2);
    text(c.event30Part2);
    c.event30Other = event(30, 41, 'N', day(2008, 1, 1), 1);
    text(c.event30Other);
    event(40, 0, 'A', day(2005, 1, 1));
    event(41, 0, 'A', day(2005, 1, 1));
    text(event(50, 0, 'A', day(2000, 1, 1)));
    // Repeal events use kind 'Z'. The register ends act 50 on 30.6.2010, the day before the
    // repeal.
    event(50, 51, 'Z', day(2010, 7, 1));
    event(51, 0, 'A', day(2010, 7, 1));
    text(event(60, 0, 'A', day(2000, 1, 1)));
    // The repeal date is symbolic, so the register keeps it as it is instead of taking the day
    // before.
    event(60, 51, 'Z', kBareSymbol);
    event(70, 0, 'A', day(2000, 1, 1));
    // Act 80 has only an amendment event and no original one, so the build leaves it out entirely.
    text(event(80, 51, 'N', day(2000, 1, 1)));
    text(event(90, 0, 'A', day(2006, 1, 1)));
    text(event(100, 0, 'A', day(2000, 1, 1)));
    c.event100N = event(100, 51, 'N', kTextDate);
    text(c.event100N);
    c.event110A = event(110, 0, 'A', day(2001, 1, 1));
    c.event110N = event(110, 20, 'N', day(2002, 1, 1));
    text(c.event110N);

    b.addImplementing(10, 90);
    b.addSpecialDate(kTextDate, QStringLiteral("dnem vstupu smlouvy v platnost"));
    // Act 10's CASTKA is set to null here so that the register reads 0 and the SEZNAM row keeps
    // null.
    db::executeImmediate(b.transaction(),
                         QStringLiteral("update KODEXY set CASTKA=null where ID=10"));
}

class RegistersTest : public ::testing::Test {
  protected:
    // The registers are built once for the whole suite. Act 12345 is marked before the build so
    // the test can check the build keeps it. Committing makes the SEZNAM rows visible to the
    // queries that follow.
    static void SetUpTestSuite() {
        dbs = new tlistdatabases(fillCorpus);
        regs = new tregisters;
        regs->marked.add(12345);
        regs->build(*dbs->tadata, *dbs->tatemp);
        dbs->tatemp->commitRetaining();
        setSpecialDates({{kTextDate, QStringLiteral("dnem vstupu smlouvy v platnost")}});
    }
    static void TearDownTestSuite() {
        // Clears the labels so suites that run later do not see them.
        setSpecialDates({});
        delete regs;
        delete dbs;
    }

    static inline tlistdatabases* dbs = nullptr;
    static inline tregisters* regs = nullptr;
};

TEST_F(RegistersTest, ActsWithoutAnOriginalTextAreLeftOutAndActsWithoutTextAreNotListed) {
    std::vector<qint32> ids;
    for (qint32 i = 0; i < regs->acts.count(); ++i) ids.push_back(regs->acts.at(i).id);
    // Every act except 80 is in the register, in id order.
    EXPECT_EQ(ids, (std::vector<qint32>{10, 20, 30, 40, 41, 50, 51, 60, 70, 90, 100, 110}));
    // Listed acts are those with at least one text. Act 110 is listed through its amendment's text
    // even though its original has none.
    EXPECT_EQ(regs->listed.toVector(), (std::vector<qint32>{10, 30, 50, 60, 90, 100, 110}));
    EXPECT_TRUE(regs->marked.contains(12345)) << "the build keeps the marked acts";

    db::Statement st(*dbs->tatemp);
    st.execute(QStringLiteral("select ID from SEZNAM order by ID"));
    std::vector<qint32> seznam;
    while (st.next()) seznam.push_back(qint32(st.getInt(0)));
    EXPECT_EQ(seznam, regs->listed.toVector());

    EXPECT_NE(regs->acts.actIndex(70), -1);
    EXPECT_FALSE(regs->acts.hasText(70));
    EXPECT_TRUE(regs->acts.hasText(10));
    EXPECT_FALSE(regs->acts.hasText(80));
    EXPECT_EQ(regs->wordSearchIntervalSize, 8192);
}

// An open end reads as 0 and a missing repealing act as -1.
TEST_F(RegistersTest, ActRecordsCarryTheirValidityAndFlags) {
    struct tcase {
        qint32 id;
        qint32 from, until, repealing;
        bool amending, implementing;
        // The case values show that only original and amendment events are counted: act 110 has 2
        // with one text, act 20 has 1 with none, and act 50 has 1 despite its repeal.
        qint32 versions;
    };
    const tcase cases[] = {
        {10, day(2005, 3, 1), 0, -1, false, false, 2},
        {20, day(2005, 3, 1), 0, -1, true, false, 1},
        {30, day(2005, 1, 1), 0, -1, false, false, 4},
        {50, day(2000, 1, 1), day(2010, 6, 30), 51, false, false, 1},
        {60, day(2000, 1, 1), kBareSymbol, 51, false, false, 1},  // symbolic: not shifted
        {90, day(2006, 1, 1), 0, -1, false, true, 1},
        {110, day(2001, 1, 1), 0, -1, false, false, 2},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.id);
        const tregulation* act = regs->acts.find(c.id);
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(act->inForceFrom, c.from);
        EXPECT_EQ(act->inForceUntil, c.until);
        EXPECT_EQ(act->repealingAct, c.repealing);
        EXPECT_EQ(act->amending, c.amending);
        EXPECT_EQ(act->implementing, c.implementing);
        EXPECT_EQ(act->versionCount, c.versions);
        EXPECT_EQ(regs->acts.actDates(c.id), std::make_pair(c.from, c.until));
    }
    const tregulation& act10 = *regs->acts.find(10);
    EXPECT_EQ(act10.issue, 0) << "a null CASTKA reads as 0";
    EXPECT_EQ(act10.periodicalAbbreviation, QStringLiteral("Sb."));
    // An unknown act gives a pair of zeros rather than an error.
    EXPECT_EQ(regs->acts.actDates(11), std::make_pair(0, 0));
}

// Columns are read by position: 2 and 3 are CISLO and CISLOD, 8 and 9 are CASTKA and CASTKAD, 13
// is UCINNOSTDO and 14 is PORADI.
TEST_F(RegistersTest, SeznamRowsHoldNegatedKeysNullsAndOrderZero) {
    db::Statement st(*dbs->tatemp);
    st.execute(QStringLiteral(
        "select ID, NAZEV, CISLO, CISLOD, ROK, ROKD, PERIODIKUM, PERIODIKUMZKRATKA, CASTKA, "
        "CASTKAD, NOVELA, PROVADECKA, UCINNOSTOD, UCINNOSTDO, PORADI from SEZNAM where ID in "
        "(10, 50, 90) order by ID"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getString(1), QStringLiteral("o daních z příjmů"));
    EXPECT_EQ(st.getInt(2), 586);
    // Each D column holds the negated value, so 586 becomes -586.
    EXPECT_EQ(st.getInt(3), -586);
    EXPECT_EQ(st.getInt(4), 1992);
    EXPECT_EQ(st.getInt(5), -1992);
    EXPECT_EQ(st.getInt(6), 1);
    EXPECT_EQ(st.getString(7), QStringLiteral("Sb."));
    // With CASTKA null, its negated column is null as well rather than 0.
    EXPECT_TRUE(st.isNull(8));
    EXPECT_TRUE(st.isNull(9));
    EXPECT_EQ(st.getInt(10), 0);
    EXPECT_EQ(st.getInt(11), 0);
    EXPECT_EQ(st.getDate(12), day(2005, 3, 1));
    // An open end is stored as null, not 0.
    EXPECT_TRUE(st.isNull(13));
    EXPECT_FALSE(st.isNull(14));
    EXPECT_EQ(st.getInt(14), 0);
    ASSERT_TRUE(st.next());
    // Act 50 keeps issue 7 and stores its end as the day before the repeal.
    EXPECT_EQ(st.getInt(8), 7);
    EXPECT_EQ(st.getInt(9), -7);
    EXPECT_EQ(st.getDate(13), day(2010, 6, 30));
    ASSERT_TRUE(st.next());
    // PROVADECKA is 1 only for act 90, because of addImplementing(10, 90).
    EXPECT_EQ(st.getInt(11), 1);
    EXPECT_FALSE(st.next());
}

// In these cases a changeEvent of 0 means the event is not checked, not that it must be 0.
TEST_F(RegistersTest, VersionOnDate) {
    const tcorpus& c = corpus();
    struct tcase {
        const char* what;
        qint32 act, day;
        bool requireValid;
        bool found;
        qint32 changeEvent;
    };
    // Without requireValid, a day before the first version still finds the first version. A
    // repealed act is still found after its repeal unless validity is required.
    const tcase cases[] = {
        {"before the first version", 10, day(2000, 1, 1), false, true, c.event10A},
        {"before the act is in force, validity required", 10, day(2000, 1, 1), true, false, 0},
        {"between the versions", 10, day(2005, 6, 30), false, true, c.event10A},
        {"on the second version", 10, day(2005, 7, 1), true, true, c.event10N},
        {"after the repeal", 50, day(2010, 7, 1), false, true, 0},
        {"after the repeal, validity required", 50, day(2010, 7, 1), true, false, 0},
        {"first record without text", 110, day(2001, 6, 1), false, true, c.event110N},
        {"its own text date", 100, kTextDate, false, true, c.event100N},
        {"another text date", 100, kTextDate + 1, false, true, 0},
        {"real day before a text date", 100, day(2050, 1, 1), false, true, 0},
        {"unknown act", 11, day(2005, 1, 1), false, false, 0},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        const tversionref v = regs->versionOnDate(t.act, t.day, t.requireValid);
        EXPECT_EQ(v.found, t.found);
        if (t.found) {
            if (t.changeEvent != 0) {
                EXPECT_EQ(v.changeEvent, t.changeEvent);
            }
            // Every version found must have a positive level range that is not inverted.
            EXPECT_GT(v.firstLevel, 0);
            EXPECT_GE(v.lastLevel, v.firstLevel);
        }
    }
    const tversionref v = regs->versionOnDate(10, day(2005, 7, 1), false);
    EXPECT_EQ(v.firstLevel, c.version10N.firstLevel);
    EXPECT_EQ(v.lastLevel, c.version10N.lastLevel);
}

// A level belongs only to the act whose range holds it. The same level asked for under act 30 or
// under unknown act 11 is not found.
TEST_F(RegistersTest, VersionOfLevelFindsTheRangeOfTheAct) {
    const tcorpus& c = corpus();
    const tversionref first = regs->versionOfLevel(c.version10A.firstLevel, 10);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.changeEvent, c.event10A);
    const tversionref second = regs->versionOfLevel(c.version10N.lastLevel, 10);
    EXPECT_EQ(second.changeEvent, c.event10N);
    EXPECT_FALSE(regs->versionOfLevel(c.version10N.lastLevel, 30).found);
    EXPECT_FALSE(regs->versionOfLevel(c.version10N.lastLevel, 11).found);
}

TEST_F(RegistersTest, LabelsOfActsAndPhasedAmendments) {
    const tcorpus& c = corpus();
    // The flag adds the title after the number. An unknown act gives an empty label.
    EXPECT_EQ(regs->acts.actLabel(10, true), QStringLiteral("586/1992 Sb. o daních z příjmů"));
    EXPECT_EQ(regs->acts.actLabel(10, false), QStringLiteral("586/1992 Sb."));
    EXPECT_EQ(regs->acts.actLabel(11, true), QString());

    struct tcase {
        qint32 event;
        bool prefix;
        const char* label;
    };
    const tcase cases[] = {
        {c.event30Part1, true, "Novela č. 300/2005 Sb. (Část 1)"},
        {c.event30Part2, true, "Novela č. 300/2005 Sb. (Část 2)"},
        {c.event30Part1, false, "300/2005 Sb. (Část 1)"},
        {c.event30Other, true, "Novela č. 301/2005 Sb."},
        {c.event10N, true, "Novela č. 100/2005 Sb."},
        {c.event30A, false, "200/2005 Sb."},
        {999999, true, ""},
    };
    for (const tcase& t : cases)
        EXPECT_EQ(regs->amendmentLabel(t.event, t.prefix), QString::fromUtf8(t.label));

    // Phase 1 is named only when asked for. Any other phase is always named.
    EXPECT_EQ(tregisters::partLabel(1, false), QString());
    EXPECT_EQ(tregisters::partLabel(1, true), QStringLiteral("Část 1"));
    EXPECT_EQ(tregisters::partLabel(3, false), QStringLiteral("Část 3"));
}

// A version ends the day before the next one starts, for example 30.6.2005 before 1.7.2005. A day
// before the first version gets the first version's text.
TEST_F(RegistersTest, VersionTextNamesTheValidityOfTheVersion) {
    struct tcase {
        qint32 act, day;
        const char* text;
    };
    const tcase cases[] = {
        {10, day(2005, 4, 15), "Znění platné od  1.3.2005  do  30.6.2005"},
        {10, day(2000, 1, 1), "Znění platné od  1.3.2005  do  30.6.2005"},
        {10, day(2005, 8, 1), "Ve znění: 100/2005   Znění platné od  1.7.2005"},
        {50, day(2005, 1, 1), "Znění platné od  1.1.2000  do  30.6.2010  (zrušeno)"},
        {60, day(2005, 1, 1), "Znění platné od  1.1.2000  do    (zrušeno)"},
        {100, day(2005, 1, 1), "Znění platné od  1.1.2000  do  dnem vstupu smlouvy v platnost"},
        {100, kTextDate, "Ve znění: 13/2010   Znění platné od  dnem vstupu smlouvy v platnost"},
        {30, day(2007, 5, 1), "Ve znění: 300/2005   Znění platné od  1.1.2007  do  31.12.2007"},
        {11, day(2005, 1, 1), ""},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.act);
        EXPECT_EQ(regs->versionText(t.act, t.day), QString::fromUtf8(t.text));
    }
}

// With inForce, the day must lie between from and to, where 0 is an open bound. Without it, the
// day must come after to, and an open to never matches.
TEST(Registers, ValidityTest) {
    const int d = day(2005, 7, 1);
    struct tcase {
        bool inForce;
        int day, from, to;
        bool expected;
    };
    const tcase cases[] = {
        {true, d, 0, 0, true},
        {true, d, d, d, true},
        {true, d, d + 1, 0, false},
        {true, d, 0, d - 1, false},
        {true, kTextDate, kTextDate, 0, true},
        {true, kTextDate, day(2000, 1, 1), 0, false},
        {false, d, 0, d - 1, true},
        {false, d, 0, d, false},
        {false, d, 0, 0, false},
        {false, kTextDate, 0, kTextDate, true},
        {false, kTextDate, 0, day(2000, 1, 1), false},
        // The open-end date itself is the first symbolic date; the day before it is ordinary.
        {true, kOpenEndDate, kOpenEndDate, 0, true},
        {true, kOpenEndDate, d, 0, false},
        {true, kOpenEndDate - 1, d, 0, true},
        {false, kOpenEndDate, 0, kOpenEndDate, true},
        {false, kOpenEndDate, 0, kOpenEndDate - 1, false},
        {false, kOpenEndDate - 1, 0, kOpenEndDate - 2, true},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(tregisters::valid(c.inForce, c.day, c.from, c.to), c.expected)
            << c.inForce << " " << c.day << " " << c.from << " " << c.to;
    }
}

// Ids must be ascending. 50000 appears twice, and both look-ups expect index 5.
TEST(Registers, InterpolationSearchOverUnevenIdentifiers) {
    tregulationsobj acts;
    const std::vector<qint32> ids{1, 2, 3, 1000, 1001, 50000, 50000, 2000000000};
    for (qint32 id : ids) {
        tregulation act;
        act.id = id;
        acts.append(act);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const qint32 expected = ids[i] == 50000 ? 5 : qint32(i);
        EXPECT_EQ(acts.actIndex(ids[i]), expected) << ids[i];
    }
    // The missing ids include both ends of the qint32 range and a negative value, so each must
    // return -1.
    for (qint32 missing : {0, 4, 999, 1002, 49999, 50001, 1999999999, 2147483647, -5})
        EXPECT_EQ(acts.actIndex(missing), -1) << missing;

    tlevelsobj versions;
    // The events are not sorted. After buildIndex, each look-up returns the event's append
    // position.
    const std::vector<qint32> events{70, 3, 5000, 12, 9, 100000};
    for (qint32 event : events) {
        tversion v;
        v.changeEvent = event;
        versions.append(v);
    }
    versions.buildIndex();
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(versions.versionIndex(events[i]), qint32(i));
    EXPECT_EQ(versions.versionIndex(4), -1);
    // An empty object that was never indexed returns -1.
    EXPECT_EQ(tlevelsobj().versionIndex(4), -1);
}

// With 450 acts the callback fires at 200 and 400 only, not at the final count. Every third act
// has text, so 150 acts are listed.
TEST(Registers, ProgressIsReportedEveryTwoHundredActs) {
    tlistdatabases dbs([](datagen::DataBuilder& b) {
        b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
        for (int id = 1; id <= 450; ++id) {
            datagen::Act act;
            act.id = id;
            act.number = id;
            act.year = 2000;
            act.shortTitle = QStringLiteral("předpis");
            b.addAct(act);
            datagen::ChangeEvent event;
            event.act = id;
            event.effective = day(2000, 1, 1);
            const int e = b.addEvent(event);
            if (id % 3 == 0) b.addVersion(e, oneProvision(QStringLiteral("text")));
        }
    });
    tregisters regs;
    std::vector<int> calls;
    regs.build(*dbs.tadata, *dbs.tatemp, [&calls](int acts) { calls.push_back(acts); });
    EXPECT_EQ(calls, (std::vector<int>{200, 400}));
    EXPECT_EQ(regs.acts.count(), 450);
    EXPECT_EQ(regs.listed.count(), 150);
}

}  // namespace
