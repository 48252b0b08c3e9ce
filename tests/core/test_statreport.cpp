// The usage statistics reports and the progress bar arithmetic.
#include <gtest/gtest.h>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "core/statreport.h"

using namespace kodex;

namespace {

// Report periods are passed as day numbers, so this turns a calendar date into one.
int day(int y, int m, int d) { return dayNumber(QDate(y, m, d)); }

TEST(UsageReport, ListsTheNamedCodesWithTheirCountersInAlignedColumns) {
    tusagecounters counters;
    counters.setCounter(0, 12);
    counters.setCounter(40, 3);
    counters.setCounter(43, 99);  // counted, never listed
    const QStringList lines = usageReportLines(counters, day(2020, 1, 5), day(2020, 12, 31));

    // The name column is as wide as the longest activity name over all codes, named or not.
    int longest = 0;
    for (int code = 0; code < tusagecounters::kCodes; ++code)
        longest = std::max(longest, int(tusagecounters::activityName(code).size()));
    // Seven header lines plus 106 code lines, although only three counters were set, so codes with
    // zero counts are listed too.
    ASSERT_EQ(lines.size(), 7 + 106);
    EXPECT_EQ(lines[0], QStringLiteral("Využití funkcí v programu Kodex"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("(OD) Datum od = 5.1.2020"));
    EXPECT_EQ(lines[3], QStringLiteral("(DO) Datum do = 31.12.2020"));
    EXPECT_EQ(lines[4], QString());
    // "ID" is padded to 6 characters and the name header to the longest name plus 3, then
    // "Hodnota". The rule below is longest + 21 dashes.
    EXPECT_EQ(lines[5], QStringLiteral("ID    ") +
                            pad(QStringLiteral("Název uživatelské aktivity"), longest + 3, 0) +
                            QStringLiteral("Hodnota"));
    EXPECT_EQ(lines[6], QString(longest + 21, QLatin1Char('-')));
    // Each line is "(code)" padded to 6 characters, then the name padded to the longest, then " =
    // " and the count.
    EXPECT_EQ(lines[7], QStringLiteral("(0)   ") +
                            pad(QStringLiteral("Počet spuštění"), longest, 0) +
                            QStringLiteral(" = 12"));
    EXPECT_TRUE(lines.contains(QStringLiteral("(40)  ") +
                               pad(QStringLiteral("Nápověda"), longest, 0) +
                               QStringLiteral(" = 3")));
    for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QStringLiteral("(43)")));
}

TEST(ActsReport, SortsByCountHighestFirstAndWidensToTheLongestLabel) {
    tusagecounters counters;
    // Act 7 is counted three times and act 9 five times.
    for (int i = 0; i < 3; ++i) counters.countAct(7);
    for (int i = 0; i < 5; ++i) counters.countAct(9);
    const auto label = [](qint32 id) {
        return id == 9 ? QStringLiteral("89/2012 Sb. Občanský zákoník a další dlouhý název")
                       : QStringLiteral("1/1993 Sb. Ústava");
    };
    const QStringList lines = actsReportLines(counters, label, day(2020, 1, 1), day(2020, 1, 2));
    // m is the longest label, which sets the width of the name column.
    const int m = int(label(9).size());
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Nejčastěji navštívené předpisy"));
    // The header's first line puts "Počet" above the count column: 8 ID characters, m name
    // characters and 3 more.
    EXPECT_EQ(lines[4], QString(8 + m + 3, QLatin1Char(' ')) + QStringLiteral("Počet"));
    EXPECT_EQ(lines[5], QStringLiteral("ID      ") +
                            pad(QStringLiteral("Název předpisu"), m + 3, 0) +
                            QStringLiteral("otevření"));
    EXPECT_EQ(lines[6], QString(m + 21, QLatin1Char('-')));
    // The longest label needs no padding. The "ID" column is 8 characters wide here, against 6 in
    // the usage report.
    EXPECT_EQ(lines[7], QStringLiteral("(9)     ") + label(9) + QStringLiteral(" = 5"));
    EXPECT_EQ(lines[8], QStringLiteral("(7)     ") + pad(label(7), m, 0) + QStringLiteral(" = 3"));
    EXPECT_EQ(counters.acts().front().id, 9);  // sorted in place, as the dialog keeps it
}

TEST(ActsReport, ShortLabelsStillGetSixteenCharacters) {
    tusagecounters counters;
    // With no acts only the seven header lines remain. The label column still counts as 16 wide,
    // so the rule is 16 + 21 dashes.
    const QStringList lines = actsReportLines(
        counters, [](qint32) { return QString(); }, 1, 1);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[6], QString(16 + 21, QLatin1Char('-')));
    // reportText puts the separator after every line, the last one included.
    EXPECT_EQ(reportText({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("\n")),
              QStringLiteral("a\nb\n"));
}

// begin shows no window for 10 steps or fewer. The bar step is maximum/100 with a floor of 4: 500
// gives 5, 25000 gives 250, and 399 gives 3, raised to 4. step() returns true only when the bar
// moves, so 399 steps move it 399/4 = 99 times.
TEST(ProgressState, ShortJobsGetNoWindowAndTheBarMovesInHundredthsAtMost) {
    struct tcase {
        int maximum;
        bool shown;
        int step;
    };
    for (const tcase& c :
         {tcase{5, false, 4}, tcase{10, false, 4}, tcase{11, true, 4}, tcase{399, true, 4},
          tcase{400, true, 4}, tcase{500, true, 5}, tcase{25000, true, 250}}) {
        tprogressstate state;
        EXPECT_EQ(state.begin(c.maximum), c.shown) << c.maximum;
        if (!c.shown) {
            // Without a window, step() never reports a bar move.
            EXPECT_FALSE(state.step());
            continue;
        }
        EXPECT_EQ(state.barStep(), c.step) << c.maximum;
        int moves = 0;
        for (int i = 0; i < c.maximum; ++i) moves += state.step() ? 1 : 0;
        EXPECT_EQ(state.counter(), c.maximum);
        EXPECT_EQ(moves, c.maximum / c.step) << c.maximum;
    }
    tprogressstate state;
    // With 1000 the step is 10. set(9) stays below the first mark, set(10) moves the bar to 10,
    // and set(19) changes only the counter. After end() nothing moves.
    state.begin(1000);
    EXPECT_FALSE(state.set(9));
    EXPECT_TRUE(state.set(10));
    EXPECT_EQ(state.barPosition(), 10);
    EXPECT_FALSE(state.set(19));
    EXPECT_EQ(state.counter(), 19);
    state.end();
    EXPECT_FALSE(state.set(500));
}

TEST(ProgressState, TheSilentProgressIsCurrentUntilOneIsSet) {
    struct trecording : tprogress {
        QStringList calls;
        void show(int m, const QString& t) override {
            calls << QStringLiteral("show %1 %2").arg(m).arg(t);
        }
        void set(int p) override { calls << QStringLiteral("set %1").arg(p); }
        void step() override { calls << QStringLiteral("step"); }
        void hide() override { calls << QStringLiteral("hide"); }
    } recording;
    // By default the current progress is a silent one, so this call reaches no recorder.
    currentProgress().show(100, QStringLiteral("x"));  // silent: nothing to see
    // setCurrentProgress returns the one it replaces, and null means none had been set. Setting
    // null again returns to the silent progress.
    EXPECT_EQ(setCurrentProgress(&recording), nullptr);
    currentProgress().show(100, QStringLiteral("Načítám"));
    currentProgress().step();
    currentProgress().hide();
    EXPECT_EQ(setCurrentProgress(nullptr), &recording);
    EXPECT_EQ(recording.calls, QStringList({QStringLiteral("show 100 Načítám"),
                                            QStringLiteral("step"), QStringLiteral("hide")}));
}

}  // namespace
