// Common helpers: dates and the clock, text and number helpers, the CF_HTML envelope and the
// texts of a grid copy.
#include <gtest/gtest.h>

#include <climits>

#include "core/helpers.h"

namespace kodex {
namespace {

// Day numbers count from 30.12.1899, but day 0 is reserved for "no date": an invalid QDate gives
// 0, and 0 gives an invalid date and an empty text. Days before that epoch go negative, so
// 29.12.1899 is -1. For 1.3.1900, 31.12 is day 1, 31.1 is day 32 and 28.2 is day 60 because 1900
// is not a leap year, so 1.3 is day 61.
TEST(Dates, DayNumbersCountFromTheEndOf1899) {
    struct Case {
        QDate date;
        int day;
        const char* text;
    };
    const Case cases[] = {
        {QDate(1899, 12, 31), 1, "31.12.1899"},  {QDate(1900, 3, 1), 61, "1.3.1900"},
        {QDate(2005, 3, 5), 38416, "5.3.2005"},  {QDate(2100, 1, 1), kOpenEndDate, "1.1.2100"},
        {QDate(1899, 12, 29), -1, "29.12.1899"},
    };
    // Each case is checked in both directions and as text, so the date and day conversions must be
    // exact inverses. The short text has no leading zeros in day or month.
    for (const Case& c : cases) {
        EXPECT_EQ(dayNumber(c.date), c.day);
        EXPECT_EQ(dateOfDay(c.day), c.date);
        EXPECT_EQ(shortDate(c.day), QLatin1String(c.text));
    }
    EXPECT_EQ(dayNumber(QDate()), 0);
    EXPECT_FALSE(dateOfDay(0).isValid());
    EXPECT_EQ(shortDate(0), QString());
}

TEST(Dates, LongTimeAndDateTimeTexts) {
    // Hours have no leading zero, while minutes and seconds always have two digits.
    EXPECT_EQ(longTime(QTime(7, 5, 9)), QStringLiteral("7:05:09"));
    EXPECT_EQ(longTime(QTime(23, 59, 0)), QStringLiteral("23:59:00"));
    EXPECT_EQ(shortDateTime(QDateTime(QDate(2024, 12, 1), QTime(0, 0, 1))),
              QStringLiteral("1.12.2024 0:00:01"));
}

TEST(Dates, DayBeforeOnlyMovesRealDates) {
    // Only days from 1 to 73050 move back by one. Day 0, negative days and days from 73051 (the
    // day number of 1.1.2100, like kOpenEndDate above) up come back unchanged, so 1 becomes 0 but
    // 0 stays 0.
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 0}, {38416, 38415}, {73050, 73049}, {73051, 73051}, {80000, 80000}, {-5, -5}};
    for (auto [day, expected] : cases) EXPECT_EQ(dayBefore(day), expected) << day;
}

TEST(Dates, ClockCanBeReplaced) {
    // With only "now" replaced, today() is derived from it: 5.3.2005 gives 38416.
    setNowOverride(QDateTime(QDate(2005, 3, 5), QTime(10, 0)));
    EXPECT_EQ(today(), 38416);
    // A today override wins over the now override for today(), but now() still gives the replaced
    // time.
    setTodayOverride(40000);
    EXPECT_EQ(today(), 40000);
    EXPECT_EQ(now(), QDateTime(QDate(2005, 3, 5), QTime(10, 0)));
    // Zero and an invalid QDateTime switch the overrides off. They are reset here so that later
    // tests see the real clock again.
    setTodayOverride(0);
    setNowOverride(QDateTime());
    EXPECT_EQ(today(), dayNumber(QDate::currentDate()));
}

TEST(Dates, DateTimeNumbersCarryTheTimeAsAFraction) {
    const QDateTime noon(QDate(2005, 3, 5), QTime(12, 0));
    // The time is the fraction of a day, so noon adds .5 to day 38416.
    EXPECT_DOUBLE_EQ(dateTimeNumber(noon), 38416.5);
    EXPECT_EQ(dateTimeOfNumber(38416.5), noon);
    const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
    // Before the epoch the fraction is subtracted rather than added: day -1 at 6:00 gives -1.25,
    // not -0.75.
    EXPECT_DOUBLE_EQ(dateTimeNumber(before), -1.25);
    EXPECT_EQ(dateTimeOfNumber(-1.25), before);
    const QDateTime odd(QDate(2023, 7, 14), QTime(17, 43, 21, 123));
    // Milliseconds must survive the round trip through the number.
    EXPECT_EQ(dateTimeOfNumber(dateTimeNumber(odd)), odd);
}

// The form is a sign slot (a blank for non-negative numbers), one digit, 14 decimals, "E", the
// exponent's sign and four exponent digits. Negative zero is written like zero. The last decimal
// is rounded, so 1.23456789123456789 ends in ...457.
TEST(ConfigDouble, WritesTheFixedScientificForm) {
    const std::pair<double, const char*> cases[] = {
        {38426.5, " 3.84265000000000E+0004"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {-1.5, "-1.50000000000000E+0000"},
        {0.001, " 1.00000000000000E-0003"},
        {1.0 / 3.0, " 3.33333333333333E-0001"},
        {123456789.123456789, " 1.23456789123457E+0008"},
        {1e300, " 1.00000000000000E+0300"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(configDateTimeText(value), QLatin1String(text));
}

// Both the comma and the point are accepted as the decimal separator, and blanks around the number
// are ignored.
TEST(ConfigDouble, ReadsDecimalNumbersAndLeavesTheTargetOnFailure) {
    const std::pair<const char*, double> good[] = {
        {" 3.84265000000000E+0004", 38426.5}, {"38426,5", 38426.5}, {"12", 12.0},
        {"-1.50000000000000E+0000", -1.5},    {"  7.25 ", 7.25},
    };
    for (auto [text, expected] : good) {
        double value = -99;
        EXPECT_TRUE(parseConfigDouble(QLatin1String(text), value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // Overflow (1e400), nan, inf, hexadecimal, a second point and an inner blank all fail. The
    // target must then keep its old value, -99 here.
    for (const char* text : {"", "abc", "1e400", "nan", "inf", "0x10", "1.2.3", "5 6"}) {
        double value = -99;
        EXPECT_FALSE(parseConfigDouble(QLatin1String(text), value)) << text;
        EXPECT_EQ(value, -99) << text;
    }
}

TEST(TextHelpers, NextWordWalksThroughTheText) {
    // Positions are 1-based. After each word the position points at the separator that ended it:
    // "ab" ends at the blank at 5 and "cd" at the tab at 8. At the end an empty word is given and
    // the position goes to the length plus one, 11.
    const QString text = QStringLiteral("  ab cd\te ");
    int position = 1;
    const std::pair<const char*, int> expected[] = {{"ab", 5}, {"cd", 8}, {"e", 10}, {"", 11}};
    for (auto [word, after] : expected) {
        EXPECT_EQ(nextWord(text, position), QLatin1String(word));
        EXPECT_EQ(position, after);
    }
    // Position 0 is also accepted as the start.
    position = 0;
    EXPECT_EQ(nextWord(QStringLiteral("x"), position), QStringLiteral("x"));
    position = 1;
    EXPECT_EQ(nextWord(QString(), position), QString());
}

TEST(TextHelpers, TrimPunctuationCountsWhatItRemovesAtTheEnd) {
    struct Case {
        QString text;
        QString trimmed;
        int removedAtEnd;
    };
    // Punctuation and blanks go at both ends, but removedAtEnd counts only the trailing ones. In
    // "(zákon)." the ")." at the end counts 2 and the "(" does not. When all of the text is
    // punctuation, as in "...", all of it counts as removed at the end. An inner "-" or ", " is
    // kept.
    const Case cases[] = {
        {QStringLiteral("(zákon)."), QStringLiteral("zákon"), 2},
        {QStringLiteral("\"a, b\" "), QStringLiteral("a, b"), 2},
        {QStringLiteral("[{x}]:;?!"), QStringLiteral("x"), 6},
        {QStringLiteral("«x»."), QStringLiteral("«x»"), 1},  // code 127 and above stops trimming
        {QStringLiteral("a-b"), QStringLiteral("a-b"), 0},
        {QStringLiteral("..."), QString(), 3},
        {QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        const ttrimmedtext result = trimPunctuation(c.text);
        EXPECT_EQ(result.text, c.trimmed) << c.text.toStdString();
        EXPECT_EQ(result.removedAtEnd, c.removedAtEnd) << c.text.toStdString();
    }
}

TEST(TextHelpers, NormaliseBlanksAndTrimBlanks) {
    // Every run of characters with codes up to 32, control characters included, becomes one blank,
    // and the runs at both ends are dropped. The no-break space (160) is kept as it is.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a\t  b"), QStringLiteral("a b")},
        {QStringLiteral("  a\r\nb \x01 c  "), QStringLiteral("a b c")},
        {QStringLiteral("\x02x\x03"), QStringLiteral("x")},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral("a\u00A0b"), QStringLiteral("a\u00A0b")},  // only codes up to 32
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(normaliseBlanks(text), expected);
    EXPECT_EQ(trimBlanks(QStringLiteral("\t x y\r\n")), QStringLiteral("x y"));
}

TEST(TextHelpers, PadAlignsWithBlanks) {
    struct Case {
        const char* text;
        int width;
        int alignment;
        const char* expected;
    };
    // Alignment 0 pads on the right and 1 on the left. Alignment 2 centres, with the odd blank
    // going to the right: width 5 minus 2 leaves 1 blank before and 2 after. Alignment 3 leaves
    // the text unpadded. A text at or over the width is never cut.
    const Case cases[] = {
        {"ab", 5, 0, "ab   "},  {"ab", 5, 1, "   ab"}, {"ab", 5, 2, " ab  "},
        {"ab", 6, 2, "  ab  "}, {"ab", 5, 3, "ab"},    {"abc", 3, 1, "abc"},
        {"abcd", 2, 0, "abcd"}, {"", 2, 2, "  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pad(QLatin1String(c.text), c.width, c.alignment), QLatin1String(c.expected))
            << c.text << " " << c.width << " " << c.alignment;
    }
}

TEST(TextHelpers, NumberOrTextAndAppending) {
    // Only zero gives the text; negative numbers are written as numbers.
    EXPECT_EQ(numberOrText(0, QStringLiteral("žádné")), QStringLiteral("žádné"));
    EXPECT_EQ(numberOrText(12, QStringLiteral("x")), QStringLiteral("12"));
    EXPECT_EQ(numberOrText(-3, QStringLiteral("x")), QStringLiteral("-3"));
    QString text;
    append(QStringLiteral("a"), text);
    // appendLine adds CRLF after its text, so an empty line adds just CRLF.
    appendLine(QStringLiteral("b"), text);
    appendLine(QString(), text);
    EXPECT_EQ(text, QStringLiteral("ab\r\n\r\n"));
}

TEST(NumberHelpers, TwoDigitYears) {
    // Values 0 to 17 become 2000 to 2017, and 18 to 99 become 1918 to 1999. Numbers from 100 up
    // and negative numbers come back unchanged. Blanks around the text are ignored, and anything
    // that is not a whole number gives 0.
    const std::pair<const char*, int> cases[] = {
        {"05", 2005}, {"17", 2017},  {"18", 1918}, {"99", 1999}, {"0", 2000}, {"2001", 2001},
        {"100", 100}, {" 7 ", 2007}, {"-5", -5},   {"x", 0},     {"", 0},     {"19x", 0},
    };
    for (auto [text, year] : cases) EXPECT_EQ(twoDigitYear(QLatin1String(text)), year) << text;
}

TEST(NumberHelpers, ParseIntegerIsStrict) {
    // A leading "+" is allowed, and the whole int range from INT_MIN to 2147483647 is accepted.
    const std::pair<const char*, int> good[] = {
        {"0", 0}, {"-17", -17}, {"+8", 8}, {"2147483647", 2147483647}, {"-2147483648", INT_MIN},
    };
    for (auto [text, expected] : good) {
        int value = 5;
        EXPECT_TRUE(parseInteger(QLatin1String(text), value)) << text;
        EXPECT_EQ(value, expected);
    }
    // No blanks, decimals, lone sign or value beyond int is allowed. On failure the target keeps
    // its old value, 5.
    for (const char* text : {"", "-", "2147483648", "-2147483649", "1 ", " 1", "1.0", "x1"}) {
        int value = 5;
        EXPECT_FALSE(parseInteger(QLatin1String(text), value)) << text;
        EXPECT_EQ(value, 5);
    }
}

TEST(NumberHelpers, InRangeTreatsZeroBoundsAsOpen) {
    struct Case {
        int value, low, high;
        bool expected;
    };
    // A bound of 0 means that side is open: with low 0, -3 passes the high bound 4. With high 0, 9
    // has no upper limit. The value 0 itself gets no special treatment and fails the low bound 1.
    const Case cases[] = {
        {5, 0, 0, true},  {5, 6, 0, false}, {5, 5, 5, true},   {5, 0, 4, false},
        {-3, 0, 4, true}, {9, 1, 0, true},  {0, 1, 10, false}, {11, 1, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inRange(c.value, c.low, c.high), c.expected)
            << c.value << " " << c.low << " " << c.high;
    }
}

TEST(NumberHelpers, RoundUpGivesTheNextGreaterMultiple) {
    // The result is always greater than the value, even when the value is already a multiple: 16
    // gives 24, and 0 gives 32.
    EXPECT_EQ(roundUp(10, 8), 16);
    EXPECT_EQ(roundUp(16, 8), 24);
    EXPECT_EQ(roundUp(0, 32), 32);
}

TEST(NumberHelpers, RoundingTakesHalvesToTheEvenNeighbour) {
    struct Division {
        qint64 numerator, denominator, expected;
    };
    // Exact halves go to the even neighbour: 1.5 goes to 2 and 2.5 goes to 2, and the same holds
    // with the sign mirrored. Other quotients round to the nearest: 7/3 is 2.33 and gives 2, 8/3
    // is 2.67 and gives 3. A negative denominator works the same: 6/-4 is -1.5 and gives -2.
    const Division divisions[] = {
        {1, 2, 0}, {3, 2, 2}, {5, 2, 2},   {7, 2, 4},   {-1, 2, 0},  {-3, 2, -2}, {-5, 2, -2},
        {7, 3, 2}, {8, 3, 3}, {-7, 3, -2}, {-8, 3, -3}, {6, -4, -2}, {0, 5, 0},
    };
    for (const Division& d : divisions) {
        EXPECT_EQ(divideRoundHalfEven(d.numerator, d.denominator), d.expected)
            << d.numerator << "/" << d.denominator;
    }

    struct Twips {
        int twips, ppi, zoom, expected;
    };
    // The cases fit pixels = twips * ppi * zoom / (1440 * 100), rounded half to even.
    // 750*96*1/144000 is 0.5 and gives 0, 3750 gives 2.5 and so 2, and 567*600*200/144000 is 472.5
    // and gives 472.
    const Twips twips[] = {
        {1440, 96, 100, 96}, {1440, 96, 150, 144}, {750, 96, 1, 0},      {2250, 96, 1, 2},
        {3750, 96, 1, 2},    {-2250, 96, 1, -2},   {567, 600, 200, 472}, {0, 96, 100, 0},
    };
    for (const Twips& t : twips) {
        EXPECT_EQ(twipsToPixels(t.twips, t.ppi, t.zoom), t.expected)
            << t.twips << " " << t.ppi << " " << t.zoom;
    }

    // The millimetres are converted through 25.4 per inch: 10 mm at 300 ppi is 118.1 and gives
    // 118. Exact halves go to even, as with twips.
    EXPECT_EQ(millimetresToPixels(25.4, 96), 96);
    EXPECT_EQ(millimetresToPixels(10, 300), 118);
    EXPECT_EQ(millimetresToPixels(12.7, 1), 0);  // exactly 0.5
    EXPECT_EQ(millimetresToPixels(38.1, 1), 2);  // exactly 1.5
}

TEST(HtmlFormat, EnvelopeOfAnEmptyFragmentIsExact) {
    // The header is 105 bytes (13 + 22 + 20 + 26 + 24), so the html starts at 105. Each offset has
    // ten zero-padded digits, which keeps the header length fixed whatever the offsets are. With
    // an empty fragment the fragment start and end are the same offset, 289.
    const QByteArray expected =
        "Version:1.0\r\nStartHTML:0000000105\r\nEndHTML:0000000325\r\n"
        "StartFragment:0000000289\r\nEndFragment:0000000289\r\n"
        "<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
        "\r\n<style type=\"text/css\">\r\ntable, td, th {margin: 0}\r\n</style>\r\n</head>\r\n"
        "<body>\r\n<!--StartFragment-->\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
    EXPECT_EQ(htmlFormatEnvelope(QString()), expected);
}

TEST(HtmlFormat, OffsetsAreByteOffsetsOfTheUtf8Document) {
    // The fragment has two-byte UTF-8 characters (á, č), so offsets counted in characters would
    // miss the fragment.
    const QString fragment = QStringLiteral("<b>Zákon č. 89/2012 Sb.</b>");
    const QByteArray document = htmlFormatEnvelope(fragment);
    auto offset = [&document](const char* name) {
        // Each value is read as the ten digits right after its name.
        const qsizetype at = document.indexOf(name) + qsizetype(qstrlen(name));
        return document.mid(at, 10).toLongLong();
    };
    const qint64 startHtml = offset("StartHTML:");
    const qint64 endHtml = offset("EndHTML:");
    const qint64 startFragment = offset("StartFragment:");
    const qint64 endFragment = offset("EndFragment:");
    EXPECT_TRUE(document.mid(startHtml).startsWith("<html>"));
    EXPECT_EQ(document.mid(startFragment, endFragment - startFragment), fragment.toUtf8());
    EXPECT_TRUE(document.mid(endFragment).startsWith("<!--EndFragment-->"));
    // EndHTML is the size of the whole document, so nothing follows the html.
    EXPECT_EQ(endHtml, document.size());
}

// The HTML table carries the texts as shown: markup characters in a title are escaped.
TEST(GridCopy, PlainTextAndHtmlTable) {
    const QStringList titles = {QStringLiteral("Číslo"), QStringLiteral("Název")};
    const QList<QStringList> rows = {{QStringLiteral("89/2012"), QStringLiteral("<zákon>")},
                                     {QStringLiteral("1/1993"), QString()}};
    // Cells are joined by two blanks and each row ends with CRLF. An empty cell still leaves its
    // two separating blanks before the CRLF.
    EXPECT_EQ(gridCopyText(titles, rows),
              QStringLiteral("Číslo  Název\r\n89/2012  <zákon>\r\n1/1993  \r\n"));
    const QString td = QStringLiteral("<td style=\"border: 1pt solid black\">");
    const QString th = QStringLiteral("<th style=\"border: 1pt solid black\">");
    // Titles go into th cells and row cells into td cells, all with the same border style. The row
    // text "<zákon>" comes out as &lt;zákon&gt;.
    EXPECT_EQ(gridCopyHtml(titles, rows),
              QStringLiteral("<table style=\"border-collapse: collapse\" border=\"0\" "
                             "cellpadding=\"2\" cellspacing=\"0\"><tr>") +
                  th + QStringLiteral("Číslo</th>") + th + QStringLiteral("Název</th></tr><tr>") +
                  td + QStringLiteral("89/2012</td>") + td +
                  QStringLiteral("&lt;zákon&gt;</td></tr><tr>") + td + QStringLiteral("1/1993</td>") +
                  td + QStringLiteral("</td></tr></table>"));
    // With no titles and no rows the text is a single empty title line.
    EXPECT_EQ(gridCopyText({}, {}), QStringLiteral("\r\n"));
}

}  // namespace
}  // namespace kodex
