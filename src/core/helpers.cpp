// Dates, the replaceable clock, text and number helpers and the clipboard texts.
#include "core/helpers.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "db/firebird.h"

namespace kodex {

// Rethrowing inside a try is the only way to recover the stored exception's type; standard
// exceptions go on to the overload below, and anything else gets the generic Czech text.
QString exceptionMessage(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return exceptionMessage(e);
    } catch (...) {
        return QStringLiteral("Neznámá chyba");
    }
}

// A database error is checked first so the user sees its own message(); any other standard
// exception's what() is read as UTF-8.
QString exceptionMessage(const std::exception& exception) {
    if (const auto* dbError = dynamic_cast<const db::Error*>(&exception)) return dbError->message();
    return QString::fromUtf8(exception.what());
}
namespace {

// Built on first use, so a caller that runs before this file's static objects are initialised
// still gets a constructed date. Day 0 is this date and day 1 the next.
const QDate& dayZero() {
    static const QDate zero(1899, 12, 30);
    return zero;
}

// The smallest qint64 marks "no override" because 0 milliseconds is a real instant, the epoch; the
// today override can use 0 since day 0 already means no date. Both are atomics, so a test can set
// them while other threads read the clock.
constexpr qint64 kNoNowOverride = std::numeric_limits<qint64>::min();
std::atomic<int> todayOverride{0};
std::atomic<qint64> nowOverrideMs{kNoNowOverride};

constexpr qint64 kMsecsPerDay = 86400000;

// Minutes and seconds get a leading zero; hours do not.
QString twoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

// Codes up to 32 count as blanks and are trimmed along with the listed punctuation.
bool isPunctuationToTrim(QChar c) {
    const char16_t u = c.unicode();
    if (u <= 32) return true;
    switch (u) {
        case '!':
        case '"':
        case '(':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
        case '?':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Counts days from dayZero: 31 December 1899 gives 1, and 1 January 2100 gives 73051, the open-end
// date.
int dayNumber(const QDate& date) {
    if (!date.isValid()) return 0;
    return static_cast<int>(dayZero().daysTo(date));
}

// Negative days give dates before dayZero.
QDate dateOfDay(int day) {
    if (day == 0) return QDate();
    return dayZero().addDays(day);
}

// Day and month are not zero-padded and the year is padded to four digits, so 5 March 2005 gives
// "5.3.2005".
QString shortDate(const QDate& date) {
    if (!date.isValid()) return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day())
        .arg(date.month())
        .arg(QString::number(date.year()).rightJustified(4, QLatin1Char('0')));
}

QString shortDate(int day) { return shortDate(dateOfDay(day)); }

QString longTime(const QTime& time) {
    if (!time.isValid()) return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour())
        .arg(twoDigits(time.minute()), twoDigits(time.second()));
}

// A null date-time gives a single blank, since both halves come out empty.
QString shortDateTime(const QDateTime& dateTime) {
    return shortDate(dateTime.date()) + QLatin1Char(' ') + longTime(dateTime.time());
}

// 73050 gives 73049, while 73051 and 0 come back as they are.
int dayBefore(int day) { return (day > 0 && day < kOpenEndDate) ? day - 1 : day; }

QDateTime now() {
    const qint64 ms = nowOverrideMs.load();
    if (ms != kNoNowOverride) return QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime::currentDateTime();
}

// Without a day override the date comes from now(), so a now override also moves today.
int today() {
    const int day = todayOverride.load();
    if (day != 0) return day;
    return dayNumber(now().date());
}

void setTodayOverride(int day) { todayOverride.store(day); }

// An invalid date-time stores the sentinel, which puts now() back on the system clock.
void setNowOverride(const QDateTime& dateTime) {
    nowOverrideMs.store(dateTime.isValid() ? dateTime.toMSecsSinceEpoch() : kNoNowOverride);
}

// The fraction is the milliseconds since midnight divided by a whole day. Before dayZero it is
// subtracted, so noon of day -1 gives -1.5, and noon of day 5 gives 5.5.
double dateTimeNumber(const QDateTime& dateTime) {
    const int day = static_cast<int>(dayZero().daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    return day >= 0 ? day + fraction : day - fraction;
}

// The whole part is taken toward zero and the fraction by its absolute value, which matches how
// dateTimeNumber signs it: -1.5 gives day -1 at noon. Rounding to milliseconds can reach a full
// day. For example, 5.9999999999 rounds to 86400000 ms, which is carried into day 6 at midnight.
QDateTime dateTimeOfNumber(double value) {
    qint64 day = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - double(day)) * kMsecsPerDay);
    if (ms >= kMsecsPerDay) {
        ms -= kMsecsPerDay;
        day += 1;
    }
    return QDateTime(dayZero().addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString configDateTimeText(double value) {
    // -0 compares equal to 0, so this assignment stores +0 and no minus sign is printed.
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    // %.14E gives one digit, a point, 14 digits and a C-library exponent such as "E+04". The
    // exponent is rebuilt below with four digits.
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    const QString printed = QString::fromLatin1(buffer);
    const qsizetype e = printed.indexOf(QLatin1Char('E'));
    if (e < 0) return printed;  // not finite: outside the contract
    QString mantissa = printed.left(e);
    // Positive mantissas get a leading blank, so every text has the same width.
    if (!mantissa.startsWith(QLatin1Char('-'))) mantissa.prepend(QLatin1Char(' '));
    // For "3.84265000000000E+04" this reads 4, which is written as "+0004".
    const int exponent = printed.mid(e + 1).toInt();
    return mantissa + QLatin1Char('E') + QLatin1Char(exponent < 0 ? '-' : '+') +
           QString::number(std::abs(exponent)).rightJustified(4, QLatin1Char('0'));
}

bool parseConfigDouble(const QString& text, double& value) {
    // The comma is turned into a point so both separators reach the same conversion.
    QString number = trimBlanks(text);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.isEmpty()) return false;
    // Only digits, signs, one separator and an exponent: keeps out "inf", "nan" and hex.
    for (QChar c : number) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
        if (!allowed) return false;
    }
    bool ok = false;
    const double converted = number.toDouble(&ok);
    // A result that is not finite is refused as well, and value stays untouched.
    if (!ok || !std::isfinite(converted)) return false;
    value = converted;
    return true;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    // Text made only of blanks leaves begin at end and gives the empty string.
    return text.mid(begin, end - begin);
}

// Blanks are not skipped, so " 5" fails.
bool parseInteger(const QString& text, int& value) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text or a lone sign has no digits and fails.
    if (i == text.size()) return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9') return false;
        magnitude = magnitude * 10 + (u - '0');
        // The bound is one above int's maximum so that "-2147483648" can still be read. Stopping
        // here also keeps long digit strings from overflowing the 64-bit accumulator.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1) return false;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    // Only the positive side can exceed int at this point, for example "2147483648".
    if (result > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(result);
    return true;
}

QString nextWord(const QString& text, int& position) {
    // Turns the 1-based position into a 0-based index.
    qsizetype i = position < 1 ? 0 : position - 1;
    const qsizetype length = text.size();
    while (i < length && text[i].unicode() <= 32) ++i;
    const qsizetype start = i;
    while (i < length && text[i].unicode() > 32) ++i;
    // For "  ab cd" read from 1, the blanks are skipped and "ab" is read; i is 4, so position
    // becomes 5. The next call from 5 returns "cd" and sets 8. After the last word, a further call
    // returns empty and sets position to length plus one.
    position = static_cast<int>(i + 1);
    return text.mid(start, i - start);
}

ttrimmedtext trimPunctuation(const QString& text) {
    // The end is trimmed first, so begin can never pass it. For "(a.)", ")" and "." go at the end
    // (removedAtEnd 2) and "(" at the start, giving "a".
    qsizetype end = text.size();
    while (end > 0 && isPunctuationToTrim(text[end - 1])) --end;
    qsizetype begin = 0;
    while (begin < end && isPunctuationToTrim(text[begin])) ++begin;
    return {text.mid(begin, end - begin), static_cast<int>(text.size() - end)};
}

QString normaliseBlanks(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    // A blank is held only when something comes before it, which drops leading blanks. A held
    // blank is written only before the next visible character, which drops trailing ones. So " a
    // \t b " gives "a b".
    for (QChar c : text) {
        if (c.unicode() <= 32) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank) result += QLatin1Char(' ');
        pendingBlank = false;
        result += c;
    }
    return result;
}

QString numberOrText(qint64 number, const QString& text) {
    return number != 0 ? QString::number(number) : text;
}

QString pad(const QString& text, int width, int alignment) {
    // Zero or a negative count means there is nothing to add.
    const qsizetype missing = width - text.size();
    if (missing <= 0) return text;
    const QString blanks(missing, QLatin1Char(' '));
    switch (alignment) {
        case 0:
            return text + blanks;
        case 1:
            return blanks + text;
        case 2: {
            // "ab" at width 7 has missing 5, so two blanks go before it and three after.
            const qsizetype before = missing / 2;
            return blanks.left(before) + text + blanks.left(missing - before);
        }
        default:
            return text;
    }
}

void append(const QString& text, QString& to) { to += text; }

void appendLine(const QString& text, QString& to) {
    to += text;
    to += QLatin1String("\r\n");
}

int twoDigitYear(const QString& text) {
    int year = 0;
    // " 17 " gives 2017, "18" gives 1918, "2005" stays 2005 and "-3" stays -3; text that
    // parseInteger refuses gives 0.
    if (!parseInteger(trimBlanks(text), year)) return 0;
    if (year >= 0 && year <= 17) return 2000 + year;
    if (year >= 18 && year <= 99) return 1900 + year;
    return year;
}

bool inRange(int value, int low, int high) {
    // A bound of 0 switches that side off: inRange(5, 0, 3) is false and inRange(5, 0, 0) is true.
    return !((low != 0 && value < low) || (high != 0 && value > high));
}

// An exact multiple still moves on: roundUp(10, 5) is 15, and so is roundUp(11, 5).
int roundUp(int value, int step) { return value + step - (value % step); }

qint64 divideRoundHalfEven(qint64 numerator, qint64 denominator) {
    // With the denominator made positive, the floor step and the half comparison below can rely on
    // it.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    // C++ division truncates toward zero, so a negative numerator leaves a negative remainder. For
    // -5/2, quotient -2 and remainder -1 become -3 and 1.
    if (remainder < 0) {  // make the quotient the floor
        quotient -= 1;
        remainder += denominator;
    }
    // More than half always rounds up, while exactly half rounds up only from an odd floor. So 5/2
    // stays 2, 7/2 becomes 4, and -5/2 goes from -3 to -2.
    if (2 * remainder > denominator || (2 * remainder == denominator && (quotient & 1) != 0)) {
        quotient += 1;
    }
    return quotient;
}

// 144000 is 1440 twips per inch times 100 percent. The product is formed in 64 bits before
// dividing, so it may exceed int. For example, 1440 twips at 96 pixels per inch and 100 % give 96.
int twipsToPixels(int twips, int pixelsPerInch, int zoomPercent) {
    return static_cast<int>(
        divideRoundHalfEven(qint64(twips) * pixelsPerInch * zoomPercent, 144000));
}

// 25.4 millimetres make an inch, so 25.4 mm at 96 pixels per inch gives 96.
int millimetresToPixels(double millimetres, int pixelsPerInch) {
    // nearbyint rounds to even in the default rounding mode, which nothing here changes.
    return static_cast<int>(std::nearbyint(millimetres * pixelsPerInch / 25.4));
}

QByteArray htmlFormatEnvelope(const QString& fragment) {
    // Each placeholder is ten characters, the same width as the ten-digit number that replaces it.
    // Filling them therefore moves no byte, and the recorded offsets stay right.
    QByteArray document(
        "Version:1.0\r\nStartHTML:AAAAAAAAAA\r\nEndHTML:BBBBBBBBBB\r\n"
        "StartFragment:CCCCCCCCCC\r\nEndFragment:DDDDDDDDDD\r\n");
    // Offsets are byte counts in the finished UTF-8 document, which is why the fragment is
    // converted before its end is measured.
    const qsizetype startHtml = document.size();
    document +=
        "<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; "
        "charset=utf-8\">\r\n<style type=\"text/css\">\r\ntable, td, th {margin: 0}\r\n"
        "</style>\r\n</head>\r\n<body>\r\n";
    document += "<!--StartFragment-->\r\n";
    // StartFragment points just after the marker comment and its line end, and EndFragment just
    // before the closing marker.
    const qsizetype startFragment = document.size();
    document += fragment.toUtf8();
    const qsizetype endFragment = document.size();
    document += "<!--EndFragment-->\r\n";
    document += "</body>\r\n</html>";
    const qsizetype endHtml = document.size();

    // indexOf finds the header's placeholder before any equal run inside the fragment, since the
    // header comes first.
    auto fill = [&document](const char* placeholder, qsizetype offset) {
        const QByteArray digits = QByteArray::number(offset).rightJustified(10, '0');
        document.replace(document.indexOf(placeholder), 10, digits);
    };
    fill("AAAAAAAAAA", startHtml);
    fill("BBBBBBBBBB", endHtml);
    fill("CCCCCCCCCC", startFragment);
    fill("DDDDDDDDDD", endFragment);
    return document;
}

QString gridCopyText(const QStringList& titles, const QList<QStringList>& rows) {
    const QString separator = QStringLiteral("  ");
    QString text;
    // Every line, the last one included, ends with CR LF; cells are not padded to a common width.
    appendLine(titles.join(separator), text);
    for (const QStringList& row : rows) appendLine(row.join(separator), text);
    return text;
}

QString gridCopyHtml(const QStringList& titles, const QList<QStringList>& rows) {
    QString html = QStringLiteral(
        "<table style=\"border-collapse: collapse\" border=\"0\" cellpadding=\"2\" "
        "cellspacing=\"0\">");
    html += QLatin1String("<tr>");
    for (const QString& title : titles) {
        html += QLatin1String("<th style=\"border: 1pt solid black\">") + title.toHtmlEscaped() +
                QLatin1String("</th>");
    }
    html += QLatin1String("</tr>");
    // Each row is written with as many cells as it holds; short rows are not filled up to the
    // number of titles.
    for (const QStringList& row : rows) {
        html += QLatin1String("<tr>");
        for (const QString& cell : row) {
            html += QLatin1String("<td style=\"border: 1pt solid black\">") + cell.toHtmlEscaped() +
                    QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    return html;
}

}  // namespace kodex
