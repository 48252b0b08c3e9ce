// The usage counters, the table of activity names and the stored texts of the statistics.
#include "core/counters.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "core/helpers.h"

namespace kodex {
namespace {

// Display names by activity code, exactly as the statistics report lists them.
constexpr const char* kActivityNames[tusagecounters::kCodes] = {
    "Počet spuštění",                                                 // 0
    "Průměrná doba spuštění [min.]",                                  // 1
    "Citace (protisměrný hypertextový odkaz)",                        // 2
    "Co je nového / Co je nového ve všech předpisech",                // 3
    "Filtr",                                                          // 4
    "Filtr - (Ctrl+T)",                                               // 5
    "Filtr - co zobrazit / jen označené",                             // 6
    "Filtr - co zobrazit / vynechat znění novel",                     // 7
    "Filtr - co zobrazit / vynechat prováděcí předpisy",              // 8
    "Filtr - část názvu",                                             // 9
    "Filtr - datum / jiné datum než dnešní",                          // 10
    "Filtr - datum / textové datum",                                  // 11
    "Filtr - oblast práva",                                           // 12
    "Filtr - periodikum / všechna periodika",                         // 13
    "Filtr - periodikum / vybraná periodika",                         // 14
    "Filtr - předpisy účinné ke dni D",                               // 15
    "Filtr - předpisy zrušené přede dnem D",                          // 16
    "Filtr - předpisy účinné až po dni D",                            // 17
    "Filtr - tlačítko Výchozí filtr",                                 // 18
    "Filtr - tlačítko Zobrazit vše",                                  // 19
    "Filtr - uživatelská oblast práva",                               // 20
    "Hledání slov",                                                   // 21
    "Hledání slov (Ctrl+F)",                                          // 22
    "Hledání slov - gramatika / všechny gramatické tvary",            // 23
    "Hledání slov - gramatika / jen zadaný gramatický tvar",          // 24
    "Hledání slov - hledat 1 slovo",                                  // 25
    "Hledání slov - hledat skupinu 2 slov",                           // 26
    "Hledání slov - hledat skupinu 3 slov",                           // 27
    "Hledání slov - hledat skupinu 4 a více slov",                    // 28
    "Hledání slov - i v poznámkách pod čarou",                        // 29
    "Hledání slov - i v komentářích redakce",                         // 30
    "Hledání slov - kde hledat / v jednom předpisu",                  // 31
    "Hledání slov - kde hledat / v označených předpisech",            // 32
    "Hledání slov - kde hledat / v odfiltrovaných předpisech",        // 33
    "Hledání slov - kde hledat / ve všech předpisech",                // 34
    "Hledání slov - vynechat znění novel",                            // 35
    "Hledání slov - Prohlížení vyhledaného - zobrazit celý předpis",  // 36
    "Kopírovat do schránky",                                          // 37
    "Kopírovat do schránky (Ctrl+C)",                                 // 38
    "Lupa",                                                           // 39
    "Nápověda",                                                       // 40
    "Nápověda (F1)",                                                  // 41
    "Nápověda / Úvod",                                                // 42
    nullptr,                                                          // 43: counted, never listed
    "Nápověda / O programu",                                          // 44
    "Oblast práva",                                                   // 45
    "Oblast práva (Ctrl+B)",                                          // 46
    "Oblast práva / Definovat vlastní oblast práva",                  // 47
    "Oblast práva / Definovat vlastní oblast práva / Nová",           // 48
    "Oblast práva / Definovat vlastní oblast práva / Odstranit",      // 49
    "Obsah předpisu",                                                 // 50
    "Obsah předpisu (F4)",                                            // 51
    "Obsah předpisu - méně podrobně",                                 // 52
    "Obsah předpisu - méně podrobně (Shift+F2)",                      // 53
    "Obsah předpisu - více podrobně",                                 // 54
    "Obsah předpisu - více podrobně (F2)",                            // 55
    "Odkaz",                                                          // 56
    "Odkaz - Nevybavený odkaz",                                       // 57
    "Co je nového / Zobrazit historii ustanovení",                    // 58
    "Co je nového / Zobrazit poslední změny v předpisu",              // 59
    "Poznámky uživatele - Prohlížení poznámek uživatele",             // 60
    "Poznámky uživatele - Prohlížení poznámek uživatele (F6)",        // 61
    "Poznámky uživatele - Prohlížení poznámek uživatele (ikona)",     // 62
    "Poznámky uživatele - zapsáno poznámek",                          // 63
    "Poznámky uživatele - zrušeno poznámek",                          // 64
    "Prohlížení předpisu",                                            // 65
    "Prohlížení předpisu - Jdi na další novelizované místo",          // 66
    "Prohlížení předpisu - Jdi na další paragraf",                    // 67
    "Prohlížení předpisu - Jdi na další paragraf (Ctrl+Down)",        // 68
    "Prohlížení předpisu - Jdi na další vyhledané slovo",             // 69
    "Prohlížení předpisu - Jdi na předchozí novelizované místo",      // 70
    "Prohlížení předpisu - Jdi na předchozí paragraf",                // 71
    "Prohlížení předpisu - Jdi na předchozí paragraf (Ctrl+Up)",      // 72
    "Prohlížení předpisu - Jdi na předchozí vyhledané slovo",         // 73
    "Prohlížení předpisu - Vybrat vše",                               // 74
    "Prohlížení předpisu - Vybrat vše (Ctrl+A)",                      // 75
    "Prohlížení obrázků",                                             // 76
    nullptr,                                                          // 77: counted, never listed
    "Seznam předpisů - Jdi na předpis",                               // 78
    "Seznam předpisů - Jdi na předpis (Ctrl+J)",                      // 79
    "Seznam předpisů - Jdi na předpis - Část názvu",                  // 80
    "Seznam předpisů - Jdi na předpis - Číslo",                       // 81
    "Seznam předpisů - Jdi na předpis - Rok",                         // 82
    "Seznam předpisů - Pořadí předpisů",                              // 83
    "Seznam předpisů - Pořadí předpisů (Ctrl+R)",                     // 84
    "Různé / Uživatelská statistika",                                 // 85
    "Tisk",                                                           // 86
    "Tisk (Ctrl+P)",                                                  // 87
    "Záložky - Jdi na záložku",                                       // 88
    "Záložky - Jdi na záložku (Ctrl+#)",                              // 89
    "Záložky - Vložit/zrušit záložku",                                // 90
    "Záložky - Vložit/zrušit záložku (Ctrl+Shift+#)",                 // 91
    "Kodex / Export",                                                 // 92
    "Různé / Jak zobrazit novelizovaná místa",                        // 93
    "Kodex / Poznámky uživatele",                                     // 94
    "Kodex / Periodika",                                              // 95
    "Zobrazit všeobecné informace",                                   // 96
    "Zobrazit všeobecné informace (Ctrl+I)",                          // 97
    "Zobrazit novely",                                                // 98
    "Zobrazit novely (Ctrl+O)",                                       // 99
    "Zobrazit prováděčky",                                            // 100
    "Zobrazit prováděčky (Ctrl+D)",                                   // 101
    "Různé / Možnosti",                                               // 102
    "Různé / Odkazy a citace",                                        // 103
    "Zobrazit změny (staré a nové znění)",                            // 104
    "Vzhled \"Kodex verze 3.6\"",                                     // 105
    "Jdi na paragraf",                                                // 106
    "Co je nového / Co je nového v odfiltrovaných předpisech",        // 107
};

// The texts before each backslash, up to limit of them; an empty text ends the list, and a
// text without a following backslash is not part of it.
QStringList backslashValues(const QString& text, int limit) {
    // For example, "3\5\\7\" gives 3 and 5, because the empty text between the two adjacent
    // backslashes ends the list. "3\5" gives only 3, because the 5 has no backslash after it.
    QStringList values;
    qsizetype start = 0;
    while (values.size() < limit) {
        const qsizetype backslash = text.indexOf(QLatin1Char('\\'), start);
        // A missing backslash ends the list, and so does a backslash right at start, which marks
        // an empty text.
        if (backslash < 0 || backslash == start) break;
        values.append(text.mid(start, backslash - start));
        start = backslash + 1;
    }
    return values;
}

// Text that does not parse counts as 0, so one damaged field reads as an unused counter and the
// rest of the text still loads.
qint32 numberOrZero(const QString& text) {
    int value = 0;
    return parseInteger(text, value) ? value : 0;
}

// Every array access below goes through this check. Codes outside 0..kCodes-1 are ignored on
// writes, read as 0, and get no name.
bool validCode(int code) { return code >= 0 && code < tusagecounters::kCodes; }

}  // namespace

// Table entries without a name return an empty string, the same result as a code out of range.
QString tusagecounters::activityName(int code) {
    if (!validCode(code) || kActivityNames[code] == nullptr) return QString();
    return QString::fromUtf8(kActivityNames[code]);
}

// True only for codes in range whose table entry has a name. Codes 43 and 77 are counted but never
// listed.
bool tusagecounters::isListed(int code) { return validCode(code) && kActivityNames[code]; }

// Takes a 32-bit value from the system generator and formats it as the 8-character identifier of
// installationIdOf.
QString tusagecounters::newInstallationId() {
    return installationIdOf(QRandomGenerator::system()->generate());
}

// Produces upper-case hexadecimal padded on the left with zeros to 8 characters. For example, 255
// gives "000000FF" and 0xFFFFFFFF gives "FFFFFFFF".
QString tusagecounters::installationIdOf(quint32 number) {
    return QString::number(number, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

void tusagecounters::count(int code) {
    if (!validCode(code)) return;
    // The counter stops at the largest qint32, so it saturates instead of wrapping to a negative
    // value.
    if (counters_[code] < std::numeric_limits<qint32>::max()) ++counters_[code];
}

qint32 tusagecounters::counter(int code) const { return validCode(code) ? counters_[code] : 0; }

// Unlike count, this sets any value, including negative ones, and ignores only codes out of range.
void tusagecounters::setCounter(int code, qint32 value) {
    if (validCode(code)) counters_[code] = value;
}

// All counters return to 0 except the number of starts, which becomes 1 because the current run is
// itself a start.
void tusagecounters::resetCounters() {
    counters_.fill(0);
    counters_[kProgramStarts] = 1;
}

// Searches the acts linearly by id. An act counted for the first time is appended with count 1, so
// entries stay in the order of first use.
void tusagecounters::countAct(qint32 id) {
    for (tactcount& entry : acts_) {
        if (entry.id == id) {
            ++entry.count;
            return;
        }
    }
    // When the vector is full, capacity grows in steps of kActGrowth entries rather than by the
    // vector's own growth factor.
    if (acts_.size() == acts_.capacity()) acts_.reserve(acts_.capacity() + kActGrowth);
    acts_.push_back({id, 1});
}

// Every counter is written with a trailing backslash, zeros included, so the text always holds
// kCodes fields in code order, such as "5\12\0\...". backslashValues therefore reads it back field
// for field.
QString tusagecounters::actionsText() const {
    QString text;
    for (qint32 value : counters_) {
        text += QString::number(value);
        text += QLatin1Char('\\');
    }
    return text;
}

void tusagecounters::readActionsText(const QString& text) {
    // The counters are zeroed first, so codes past the end of a shorter stored text, or after an
    // empty field, stay at 0.
    counters_.fill(0);
    // At most kCodes values are taken, so extra fields in a longer text are ignored.
    const QStringList values = backslashValues(text, kCodes);
    for (qsizetype code = 0; code < values.size(); ++code) {
        counters_[code] = numberOrZero(values[code]);
    }
}

// Writes pairs of id and count, each value followed by a backslash. For example, ids 7 and 9
// counted 2 and 1 times give "7\2\9\1\".
QString tusagecounters::regulationsText() const {
    QString text;
    for (const tactcount& entry : acts_) {
        text += QString::number(entry.id);
        text += QLatin1Char('\\');
        text += QString::number(entry.count);
        text += QLatin1Char('\\');
    }
    return text;
}

void tusagecounters::readRegulationsText(const QString& text) {
    // The list is replaced, not merged, so acts counted before this call are discarded.
    acts_.clear();
    const QStringList values = backslashValues(text, std::numeric_limits<int>::max());
    // Values are taken two at a time. An odd value left at the end has no count and is dropped.
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
        const qint32 id = numberOrZero(values[i]);
        const qint32 count = numberOrZero(values[i + 1]);
        // Pairs with id 0 or count 0, unparsable values included, are skipped. An id repeated in
        // the text is kept as separate entries, and countAct later increments only the first of
        // them.
        if (id == 0 || count == 0) continue;
        if (acts_.size() == acts_.capacity()) acts_.reserve(acts_.capacity() + kActGrowth);
        acts_.push_back({id, count});
    }
}

// The start is counted here, so readActionsText must already have run, or its zeroing would erase
// this count.
void tusagecounters::beginRun(const QDateTime& start) {
    count(kProgramStarts);
    runStart_ = start;
}

// Returns whole minutes, rounded down, so 119 seconds give 1. An invalid time on either side, or
// an end not after the start, gives 0.
int tusagecounters::runMinutes(const QDateTime& end) const {
    if (!runStart_.isValid() || !end.isValid()) return 0;
    const qint64 seconds = runStart_.secsTo(end);
    return seconds > 0 ? static_cast<int>(seconds / 60) : 0;
}

// The stored average stands for the runs before this one, while the starts counter already
// includes this run. For example, an average of 10 on the third start with a 16-minute run gives
// (10 * 2 + 16) / 3 = 12.
void tusagecounters::finishRun(int wholeMinutes) {
    const qint64 starts = counters_[kProgramStarts];
    // With no starts recorded, this run's length becomes the average as it stands.
    if (starts <= 0) {
        counters_[kAverageRunMinutes] = wholeMinutes;
        return;
    }
    // The sum is computed in 64 bits so the product cannot overflow, and the result is clamped
    // back into the qint32 range before it is stored.
    const qint64 total = qint64(counters_[kAverageRunMinutes]) * (starts - 1) + wholeMinutes;
    const qint64 average = divideRoundHalfEven(total, starts);
    counters_[kAverageRunMinutes] = static_cast<qint32>(std::clamp<qint64>(
        average, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// A function-local static gives one set of counters for the whole process, created on first use;
// readUsageCounters and writeUsageCounters load and store it.
tusagecounters& usageCounters() {
    static tusagecounters counters;
    return counters;
}

}  // namespace kodex
