// Usage counters: the activity table, saturation, the stored texts and the average run length.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <limits>
#include <set>

#include "core/counters.h"

namespace kodex {
namespace {

// Codes 43 and 77 lie inside the range but are not listed, so isListed gives false and
// activityName gives an empty string for them, as it does for -1 and 108, which lie outside it.
TEST(UsageCounters, ActivityTableNames106Codes) {
    int listed = 0;
    std::set<QString> names;
    for (int code = 0; code < tusagecounters::kCodes; ++code) {
        if (!tusagecounters::isListed(code)) continue;
        ++listed;
        names.insert(tusagecounters::activityName(code));
    }
    EXPECT_EQ(listed, 106);
    EXPECT_EQ(names.size(), 106u);
    for (int code : {43, 77, -1, 108}) {
        EXPECT_FALSE(tusagecounters::isListed(code)) << code;
        EXPECT_TRUE(tusagecounters::activityName(code).isEmpty()) << code;
    }
    // The samples sit on both sides of each gap (42 and 44, 76 and 78), plus the last code, 107.
    const std::pair<int, const char*> samples[] = {
        {0, "Počet spuštění"},
        {1, "Průměrná doba spuštění [min.]"},
        {37, "Kopírovat do schránky"},
        {42, "Nápověda / Úvod"},
        {44, "Nápověda / O programu"},
        {76, "Prohlížení obrázků"},
        {78, "Seznam předpisů - Jdi na předpis"},
        {105, "Vzhled \"Kodex verze 3.6\""},
        {107, "Co je nového / Co je nového v odfiltrovaných předpisech"},
    };
    for (auto [code, name] : samples) {
        EXPECT_EQ(tusagecounters::activityName(code), QString::fromUtf8(name)) << code;
    }
}

TEST(UsageCounters, CountingSaturatesAndIgnoresUnknownCodes) {
    tusagecounters counters;
    counters.count(4);
    counters.count(4);
    EXPECT_EQ(counters.counter(4), 2);
    // The counter stops at the qint32 maximum instead of wrapping: max−1 plus two counts is still
    // max.
    counters.setCounter(5, std::numeric_limits<qint32>::max() - 1);
    counters.count(5);
    counters.count(5);
    EXPECT_EQ(counters.counter(5), std::numeric_limits<qint32>::max());
    counters.count(108);
    counters.count(-1);
    EXPECT_EQ(counters.counter(108), 0);
    // After a reset, counter 0 holds 1 rather than 0.
    counters.resetCounters();
    EXPECT_EQ(counters.counter(0), 1);
    EXPECT_EQ(counters.counter(4), 0);
}

TEST(UsageCounters, ActionsTextListsAll108CountersWithBackslashes) {
    tusagecounters counters;
    counters.setCounter(0, 12);
    counters.setCounter(1, -3);
    counters.setCounter(107, 2147483647);
    const QString text = counters.actionsText();
    // Each counter is written in code order with a trailing backslash, negatives included, so 108
    // counters give exactly 108 backslashes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("12\\-3\\0\\")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\\0\\2147483647\\")));
    EXPECT_EQ(text.count(QLatin1Char('\\')), 108);

    tusagecounters read;
    read.readActionsText(text);
    for (int code = 0; code < tusagecounters::kCodes; ++code) {
        EXPECT_EQ(read.counter(code), counters.counter(code)) << code;
    }
}

TEST(UsageCounters, ReadingActionsToleratesDamagedText) {
    struct Case {
        const char* name;
        QString text;
        std::vector<qint32> firstCounters;  // the rest must be 0
    };
    QString tooMany;
    for (int i = 1; i <= 110; ++i) tooMany += QString::number(i) + QLatin1Char('\\');
    std::vector<qint32> all108;
    for (int i = 1; i <= 108; ++i) all108.push_back(i);
    const Case cases[] = {
        {"middle item not a number", QStringLiteral("5\\x\\7\\"), {5, 0, 7}},
        {"value without backslash is not read", QStringLiteral("5\\6"), {5}},
        {"empty value ends reading", QStringLiteral("5\\\\7\\"), {5}},
        {"out of range is 0", QStringLiteral("9\\99999999999\\3\\"), {9, 0, 3}},
        {"only 108 values", tooMany, all108},
        {"empty text", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tusagecounters counters;
        // Every counter starts at 77 so the test shows that reading sets every code missing from
        // the text to 0.
        for (int code = 0; code < tusagecounters::kCodes; ++code) counters.setCounter(code, 77);
        counters.readActionsText(c.text);
        for (int code = 0; code < tusagecounters::kCodes; ++code) {
            // Codes beyond the listed prefix must read as 0, for example codes 3 to 107 after
            // "5\x\7\".
            const qint32 expected = code < int(c.firstCounters.size()) ? c.firstCounters[code] : 0;
            ASSERT_EQ(counters.counter(code), expected) << "code " << code;
        }
    }
}

TEST(UsageCounters, ActCountersKeepInsertionOrderAndRoundTrip) {
    tusagecounters counters;
    // Acts keep the order in which they were first seen: 300 three times, 12 twice and 5 once give
    // "300\3\12\2\5\1\".
    for (qint32 id : {300, 12, 300, 300, 12, 5}) counters.countAct(id);
    const QString text = counters.regulationsText();
    EXPECT_EQ(text, QStringLiteral("300\\3\\12\\2\\5\\1\\"));

    tusagecounters read;
    read.countAct(999);
    // Reading replaces the earlier 999. Of the appended pairs, id 0, count 0, a non-numeric id or
    // count, and the lone final 9 add nothing; only 7 with 3 is kept.
    read.readRegulationsText(text + QStringLiteral("0\\4\\8\\0\\x\\2\\6\\y\\7\\3\\9"));
    ASSERT_EQ(read.acts().size(), 4u);
    const std::pair<qint32, qint32> expected[] = {{300, 3}, {12, 2}, {5, 1}, {7, 3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read.acts()[i].id, expected[i].first);
        EXPECT_EQ(read.acts()[i].count, expected[i].second);
    }
    read.clearActs();
    EXPECT_EQ(read.regulationsText(), QString());
}

// The new average is (average·(starts−1)+minutes)/starts, rounded half to even: 4,10,20 gives 50/4
// = 12.5, rounded to 12, while 2,1,2 gives 1.5, rounded to 2. With one start or none, the minutes
// are used as they are, and the qint32 maximum of starts does not overflow.
TEST(UsageCounters, AverageRunLengthRoundsHalvesToEven) {
    struct Case {
        qint32 starts, average;
        int minutes;
        qint32 expected;
    };
    const Case cases[] = {
        {2, 0, 30, 15},   // one earlier run of 0 minutes, this one of 30
        {2, 0, 1, 0},     // 0.5
        {2, 1, 2, 2},     // 1.5
        {2, 2, 3, 2},     // 2.5
        {4, 10, 20, 12},  // 12.5
        {3, 10, 12, 11},  // 10.67
        {1, 99, 7, 7},    // the first run sets the average
        {0, 5, 9, 9},     // no counted start
        {std::numeric_limits<qint32>::max(), 60, 60, 60},
    };
    for (const Case& c : cases) {
        tusagecounters counters;
        counters.setCounter(tusagecounters::kProgramStarts, c.starts);
        counters.setCounter(tusagecounters::kAverageRunMinutes, c.average);
        counters.finishRun(c.minutes);
        EXPECT_EQ(counters.counter(1), c.expected)
            << c.starts << " " << c.average << " " << c.minutes;
    }
}

// beginRun adds a start (1 becomes 2); runMinutes drops the seconds, so 30:59 counts as 30;
// finishing with 30 minutes over an average of 0 gives 15.
TEST(UsageCounters, RunStartCountsAStartAndMeasuresWholeMinutes) {
    tusagecounters counters;
    counters.setCounter(0, 1);
    const QDateTime start(QDate(2024, 1, 2), QTime(8, 0));
    counters.beginRun(start);
    EXPECT_EQ(counters.counter(0), 2);
    EXPECT_EQ(counters.runMinutes(start.addSecs(30 * 60 + 59)), 30);
    counters.finishRun(counters.runMinutes(start.addSecs(30 * 60)));
    EXPECT_EQ(counters.counter(1), 15);
}

TEST(UsageCounters, InstallationIdentifierIsEightUpperCaseHexDigits) {
    // Identifiers are zero-padded to eight upper-case hex digits: 0x1F becomes 0000001F.
    EXPECT_EQ(tusagecounters::installationIdOf(0), QStringLiteral("00000000"));
    EXPECT_EQ(tusagecounters::installationIdOf(0xABCDEF12u), QStringLiteral("ABCDEF12"));
    EXPECT_EQ(tusagecounters::installationIdOf(0x1Fu), QStringLiteral("0000001F"));
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}$"));
    EXPECT_TRUE(form.match(tusagecounters::newInstallationId()).hasMatch());
}

}  // namespace
}  // namespace kodex
