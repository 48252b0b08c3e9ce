// The display options the options dialog and the amended-places dialog change: the text font,
// the four background colours and the amended-places period, with their defaults, the checks
// on typed values and the texts the dialogs show. The values themselves live in the
// process-wide options record (core/config.h).
//
// Font and colours are fixed into every loaded document (its provisions keep the colour they
// were loaded with), so changing them means closing the open act tabs; the zoom and the
// amended-places rule only need the open viewers to lay their text out again.
#pragma once

#include <QString>
#include <optional>

namespace kodex::viewer {

// The two text fonts the options dialog offers.
inline const QString kFontTimes = QStringLiteral("Times New Roman");
inline const QString kFontArial = QStringLiteral("Arial");

// Default colours as the configuration stores them (0x00BBGGRR, red in the lowest byte).
constexpr int kDefaultColourInForce = 0xFFFFFF;   // white
constexpr int kDefaultColourRepealed = 0xF0F0FF;  // light red (255, 240, 240)
constexpr int kDefaultColourNotYet = 0xF0FFF0;    // light green (240, 255, 240)
constexpr int kDefaultColourSecond = 0xF0FBFF;    // cream (255, 251, 240)

// The range of "Show novels days".
constexpr int kNovelsDaysMin = 0;
constexpr int kNovelsDaysMax = 366;

// The font and the four background colours of the text viewer.
struct tviewlook {
    QString font = kFontTimes;
    int inForce = kDefaultColourInForce;    // "Background color 1"
    int repealed = kDefaultColourRepealed;  // "Background color 1z"
    int notYet = kDefaultColourNotYet;      // "Background color 1b"
    int second = kDefaultColourSecond;      // "Background color 2"

    // The current options' look, the font as stored (which may be neither of the two offered).
    static tviewlook current();
    // Stores the look in the current options: font, then the colours in force, repealed, in
    // force later, second.
    void apply() const;

    bool operator==(const tviewlook&) const = default;
};

// The font the options dialog selects for a stored font name: "Arial" exactly for "Arial",
// "Times New Roman" for anything else.
QString fontChoice(const QString& stored);

// The question asked before act tabs are closed for a new font or colour.
QString closeTabsQuestion();

// Reads the period of the amended-places dialog: a decimal integer (blanks around it allowed)
// from kNovelsDaysMin to kNovelsDaysMax; nothing for any other text.
std::optional<int> parseNovelsDays(const QString& text);

// The error for a period outside the range or unreadable:
// "Počet dní musí být v rozsahu 0 až 366".
QString novelsDaysRangeError();

}  // namespace kodex::viewer
