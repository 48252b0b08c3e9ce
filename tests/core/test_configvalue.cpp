// Encoding and decoding of CONFIG values: unreadable text must leave the option untouched.
#include <gtest/gtest.h>

#include "core/configvalue.h"

namespace kodex {
namespace {

// True is stored as "-1", not "1".
TEST(ConfigValue, BooleansAreWrittenAsMinusOneAndZero) {
    EXPECT_EQ(encodeBool(true), QStringLiteral("-1"));
    EXPECT_EQ(encodeBool(false), QStringLiteral("0"));
}

// decodeBool reports whether the text converts and changes target only on success; starting from
// both false and true shows that an unchanged target cannot pass by chance. Any integer counts,
// "7" reads as true, and true and false match in any case.
TEST(ConfigValue, BooleansAcceptIntegersAndTrueFalseInAnyCase) {
    struct Case {
        const char* text;
        bool converts;
        bool value;
    };
    const Case cases[] = {
        {"0", true, false},     {"-1", true, true},     {"1", true, true},
        {"7", true, true},      {"True", true, true},   {"TRUE", true, true},
        {"false", true, false}, {"fAlSe", true, false}, {"yes", false, false},
        {"", false, false},     {"1.0", false, false},  {"truex", false, false},
    };
    for (const Case& c : cases) {
        for (const bool start : {false, true}) {
            bool target = start;
            EXPECT_EQ(decodeBool(QLatin1String(c.text), target), c.converts) << c.text;
            EXPECT_EQ(target, c.converts ? c.value : start) << c.text;
        }
    }
}

TEST(ConfigValue, IntegersAndColours) {
    EXPECT_EQ(encodeInteger(-42), QStringLiteral("-42"));
    EXPECT_EQ(encodeColour(15793151), QStringLiteral("15793151"));

    // A leading '+' is accepted. Trailing text, an exponent and 2147483648, one past the qint32
    // maximum, are refused, and every refusal leaves the preset value untouched.
    const std::pair<const char*, int> good[] = {{"100", 100}, {"-5", -5}, {"+7", 7}};
    for (auto [text, expected] : good) {
        int zoom = 100;
        EXPECT_TRUE(decodeInteger(QLatin1String(text), zoom));
        EXPECT_EQ(zoom, expected);
    }
    for (const char* text : {"abc", "", "12abc", "2147483648", "1e3"}) {
        int zoom = 100;
        EXPECT_FALSE(decodeInteger(QLatin1String(text), zoom)) << text;
        EXPECT_EQ(zoom, 100) << text;
        int colour = 0xFFFFFF;
        EXPECT_FALSE(decodeColour(QLatin1String(text), colour)) << text;
        EXPECT_EQ(colour, 0xFFFFFF);
    }
}

// 15793151 is 0xF0FBFF; swapping its low and high bytes gives 0xFFFBF0, so a Windows colour keeps
// red in its lowest byte.
TEST(ConfigValue, WindowsColoursSwapRedAndBlue) {
    EXPECT_EQ(windowsColourToRgb(15793151), 0xFFFBF0u);  // 0xF0FBFF stored
    EXPECT_EQ(windowsColourToRgb(0x0000FF), 0xFF0000u);
    EXPECT_EQ(rgbToWindowsColour(0xFFFBF0u), 15793151);
    EXPECT_EQ(rgbToWindowsColour(windowsColourToRgb(0x123456)), 0x123456);
}

TEST(ConfigValue, DateTimesRoundTripThroughTheirText) {
    const double value = 38426.53125;
    // The text is a blank, a mantissa with 14 decimals and an exponent of four digits, such as "
    // 3.84265000000000E+0004".
    EXPECT_EQ(encodeDateTime(38426.5), QStringLiteral(" 3.84265000000000E+0004"));
    double target = 0;
    EXPECT_TRUE(decodeDateTime(encodeDateTime(value), target));
    EXPECT_DOUBLE_EQ(target, value);
    // Text that does not parse leaves the previously decoded value in target.
    EXPECT_FALSE(decodeDateTime(QStringLiteral("včera"), target));
    EXPECT_DOUBLE_EQ(target, value);
}

}  // namespace
}  // namespace kodex
