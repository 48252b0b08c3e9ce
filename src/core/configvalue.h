// How option values are written to and read from the text column of the CONFIG table.
//
// Decoding never throws: an unreadable value leaves the caller's variable as it is, so the
// option keeps its default (a damaged or hand-edited profile must not stop the program).
#pragma once

#include <QString>

namespace kodex {

// Decimal digits with a leading "-" when negative.
QString encodeInteger(int value);
// Assigns target and returns true when text is a decimal integer; otherwise returns false and
// leaves target unchanged.
bool decodeInteger(const QString& text, int& target);

// "-1" for true, "0" for false.
QString encodeBool(bool value);
// "0" is false, any other integer true, "True" and "False" in any letter case are accepted.
// Returns false and leaves target unchanged for any other text.
bool decodeBool(const QString& text, bool& target);

// A colour is a Windows colour value 0x00BBGGRR written as a decimal integer.
QString encodeColour(int colour);
bool decodeColour(const QString& text, int& target);
// Conversions between the stored 0x00BBGGRR form and Qt's 0xRRGGBB form (alpha not used).
unsigned windowsColourToRgb(int colour);
int rgbToWindowsColour(unsigned rgb);

// A date and time as a floating-point day number in the scientific form
// " 3.84265000000000E+0004".
QString encodeDateTime(double value);
// Accepts any decimal floating-point number; other text leaves target unchanged.
bool decodeDateTime(const QString& text, double& target);

}  // namespace kodex
