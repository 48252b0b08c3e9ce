// Small helpers shared by every subsystem: dates as day numbers and their Czech texts, the
// clock that tests replace, text and number helpers, the CF_HTML envelope and the text a grid
// copy puts on the clipboard.
//
// Dates travel through the program as day numbers counted from 30 December 1899 (day 1 is
// 31 December 1899), because that is how the databases and the configuration store them; 0
// stands for "no date". Texts are always Czech, whatever the system locale.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <exception>

namespace kodex {

// ---- Dates and the clock ----

// ---- Failures ----

// The message of an exception as the user sees it: a database error's own message, a standard
// exception's text, "Neznámá chyba" for anything else.
QString exceptionMessage(const std::exception_ptr& exception);
QString exceptionMessage(const std::exception& exception);

// 1 January 2100: effective dates on or after it are symbolic ("until further notice").
constexpr int kOpenEndDate = 73051;

// The day number of date; 0 for a null or invalid date.
int dayNumber(const QDate& date);
// The date of a day number; a null QDate for 0.
QDate dateOfDay(int day);
// "d.M.yyyy" (5.3.2005); empty for 0.
QString shortDate(int day);
QString shortDate(const QDate& date);
// "H:mm:ss" (7:05:09).
QString longTime(const QTime& time);
// Short date, a blank and long time: "5.3.2005 7:05:09".
QString shortDateTime(const QDateTime& dateTime);

// The day before day, for real dates only: 0, negative days and days from the open-end date on
// are returned unchanged.
int dayBefore(int day);

// Today's day number: the override when one is set, else the date of the now override when one
// is set, else the system's local date.
int today();
// The local date and time: the override when one is set, else the system's.
QDateTime now();
// Replace the clock (tests). A day of 0, or an invalid date-time, removes the override.
void setTodayOverride(int day);
void setNowOverride(const QDateTime& dateTime);

// A date and time as a floating-point day number, the way the configuration stores it: the
// whole part is the day number, the fraction the part of the day that has passed (for days
// before 30 December 1899 the fraction counts forwards from the day too, as it always has).
double dateTimeNumber(const QDateTime& dateTime);
// The inverse of dateTimeNumber, to the millisecond.
QDateTime dateTimeOfNumber(double value);

// The configuration's text form of a floating-point number: a blank or "-", one digit, ".",
// 14 digits, "E", a sign and 4 exponent digits (38426.5 -> " 3.84265000000000E+0004").
// value must be finite.
QString configDateTimeText(double value);
// Reads a decimal floating-point number (surrounding blanks ignored; "." or "," as the decimal
// separator, an exponent allowed). Returns false and leaves value unchanged when text does not
// convert to a finite number.
bool parseConfigDouble(const QString& text, double& value);

// ---- Text helpers ----

// Removes the characters with codes 0 to 32 from both ends.
QString trimBlanks(const QString& text);

// Reads a whole decimal number: an optional "+" or "-" and at least one digit, nothing else, in
// the range of a 32-bit integer. Returns false and leaves value unchanged otherwise.
bool parseInteger(const QString& text, int& value);

// Skips characters with codes up to 32 from the 1-based position, then returns the run of
// characters with codes above 32; position ends on the character after the word. An exhausted
// text yields the empty word. Positions below 1 are taken as 1.
QString nextWord(const QString& text, int& position);

struct ttrimmedtext {
    QString text;
    int removedAtEnd = 0;  // characters removed at the end
};
// Removes from both ends the characters with codes 0 to 32 and ! " ( ) , . : ; ? [ ] { }. The
// end is trimmed first, so a text made only of such characters reports all of them as
// removed at the end.
ttrimmedtext trimPunctuation(const QString& text);

// Control characters become blanks, every run of characters with codes up to 32 becomes one
// blank, and blanks at both ends are removed.
QString normaliseBlanks(const QString& text);

// The number in decimal when it is not 0, else text.
QString numberOrText(qint64 number, const QString& text);

// Pads text with blanks to width: alignment 0 after the text, 1 before it, 2 the smaller half
// before and the rest after; any other alignment adds nothing. Texts of width or more
// characters are returned unchanged.
QString pad(const QString& text, int width, int alignment);

// Adds text at the end of to; appendLine adds CR LF after it.
void append(const QString& text, QString& to);
void appendLine(const QString& text, QString& to);

// ---- Number helpers ----

// The trimmed text as a year: 0-17 give 2000-2017, 18-99 give 1918-1999, other numbers stay as
// they are, and text that is not a number gives 0.
int twoDigitYear(const QString& text);

// True unless (low is not 0 and value < low) or (high is not 0 and value > high).
bool inRange(int value, int low, int high);

// value + step - (value mod step); step must be positive. For non-negative values this is the
// next multiple of step greater than value.
int roundUp(int value, int step);

// numerator / denominator rounded to the nearest integer, a half to the even neighbour;
// denominator must not be 0.
qint64 divideRoundHalfEven(qint64 numerator, qint64 denominator);

// round(twips * pixelsPerInch * zoomPercent / 144000), a half to the even neighbour.
int twipsToPixels(int twips, int pixelsPerInch, int zoomPercent);

// round(millimetres * pixelsPerInch / 25.4), a half to the even neighbour.
int millimetresToPixels(double millimetres, int pixelsPerInch);

// ---- Clipboard texts ----

// Wraps an HTML fragment in the "HTML Format" (CF_HTML) envelope: the header with the four
// byte offsets as ten-digit numbers, the document head, and the fragment in UTF-8 between the
// fragment markers.
QByteArray htmlFormatEnvelope(const QString& fragment);

// The plain text of a grid copy: the titles joined by two blanks and CR LF, then each row's
// cell texts the same way.
QString gridCopyText(const QStringList& titles, const QList<QStringList>& rows);

// The HTML fragment of a grid copy: a bordered table with one header row; titles and cell texts
// are escaped, so that a title holding "<" or "&" shows as written.
QString gridCopyHtml(const QStringList& titles, const QList<QStringList>& rows);

}  // namespace kodex
