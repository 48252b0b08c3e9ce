// The display options and their checks.
#include "viewer/viewoptions.h"

#include "core/config.h"

namespace kodex::viewer {

tviewlook tviewlook::current() {
    const toptions& o = options();
    // The fields are given in tviewlook's member order: font, inForce, repealed, notYet, second.
    return {o.fontVariable, o.backgroundColor1, o.backgroundColor1z, o.backgroundColor1b,
            o.backgroundColor2};
}

void tviewlook::apply() const {
    toptions& o = options();
    o.fontVariable = font;
    o.backgroundColor1 = inForce;
    o.backgroundColor1z = repealed;
    o.backgroundColor1b = notYet;
    o.backgroundColor2 = second;
}

// The comparison is exact and case-sensitive: "arial" gives Times New Roman.
QString fontChoice(const QString& stored) { return stored == kFontArial ? kFontArial : kFontTimes; }

QString closeTabsQuestion() {
    return QStringLiteral(
        "Při změně typu písma nebo barvy pozadí je zapotřebí\r\nuzavřít všechny otevřené "
        "předpisy\r\n\r\nOpravdu chcete pokračovat?");
}

std::optional<int> parseNovelsDays(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    const bool negative = trimmed[0] == QLatin1Char('-');
    if (negative || trimmed[0] == QLatin1Char('+')) ++i;
    // A lone sign with no digits after it is refused.
    if (i == trimmed.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checking after each digit keeps the value bounded, so a long run of digits is refused
        // before it can overflow. For "0400": 0, 4, 40, 400, and 400 is refused. For "0366" the
        // value ends at 366, which is accepted.
        if (value > kNovelsDaysMax) return std::nullopt;
    }
    if (negative) value = -value;
    // With the minimum at 0, "-5" is read as 5, negated to -5 and refused here, while "-0" gives 0
    // and is accepted.
    if (value < kNovelsDaysMin || value > kNovelsDaysMax) return std::nullopt;
    return int(value);
}

QString novelsDaysRangeError() {
    return QStringLiteral("Počet dní musí být v rozsahu %1 až %2")
        .arg(kNovelsDaysMin)
        .arg(kNovelsDaysMax);
}

}  // namespace kodex::viewer
