// Encoders and decoders of the CONFIG value types.
#include "core/configvalue.h"

#include "core/helpers.h"

namespace kodex {

QString encodeInteger(int value) { return QString::number(value); }

bool decodeInteger(const QString& text, int& target) { return parseInteger(text, target); }

QString encodeBool(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

// The integer form is tried first, so "-1" and "2" give true and "0" gives false. Only after that
// are the words true and false matched, ignoring letter case.
bool decodeBool(const QString& text, bool& target) {
    int number = 0;
    if (parseInteger(text, number)) {
        target = number != 0;
        return true;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        target = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        target = false;
        return true;
    }
    return false;
}

QString encodeColour(int colour) { return encodeInteger(colour); }

bool decodeColour(const QString& text, int& target) { return decodeInteger(text, target); }

// Swaps the lowest and third bytes, keeps the middle byte and drops the top byte. The cast to
// unsigned keeps a negative value from shifting in sign bits. For example, 0x00112233 becomes
// 0x332211.
unsigned windowsColourToRgb(int colour) {
    const unsigned value = static_cast<unsigned>(colour);
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// Performs the same byte swap in the other direction, so a round trip restores any colour below
// 0x1000000.
int rgbToWindowsColour(unsigned rgb) {
    return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString encodeDateTime(double value) { return configDateTimeText(value); }

bool decodeDateTime(const QString& text, double& target) { return parseConfigDouble(text, target); }

}  // namespace kodex
