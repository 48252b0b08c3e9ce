// Code page 1250: the byte table, lossless round trips, replacement of what the code page
// cannot hold, and case mapping inside the code page.
#include <gtest/gtest.h>

#include <QStringDecoder>

#include "platform/cp1250.h"

namespace kodex {
namespace {

QByteArray allBytes() {
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

TEST(Cp1250, DecodesLettersAndPunctuationOfTheUpperHalf) {
    struct Case {
        unsigned char byte;
        char16_t expected;
    };
    const Case cases[] = {
        {0x80, u'€'},
        {0x84, u'„'},
        {0x8A, u'Š'},
        {0x8D, u'Ť'},
        {0x8E, u'Ž'},
        {0x93, u'“'},
        {0x96, u'–'},
        {0x9A, u'š'},
        {0x9D, u'ť'},
        {0x9E, u'ž'},
        {0xA0, 0x00A0},
        {0xA7, u'§'},
        {0xB3, u'ł'},
        {0xC8, u'Č'},
        {0xCC, u'Ě'},
        {0xCF, u'Ď'},
        {0xD2, u'Ň'},
        {0xD8, u'Ř'},
        {0xD9, u'Ů'},
        {0xDF, u'ß'},
        {0xE1, u'á'},
        {0xE8, u'č'},
        {0xEC, u'ě'},
        {0xEF, u'ď'},
        {0xF2, u'ň'},
        {0xF8, u'ř'},
        {0xF9, u'ů'},
        {0xFD, u'ý'},
        {0xFF, u'˙'},
        // The undefined slots carry the C1 control of the same number.
        {0x81, 0x0081},
        {0x83, 0x0083},
        {0x88, 0x0088},
        {0x90, 0x0090},
        {0x98, 0x0098},
    };
    for (const Case& c : cases) {
        const char byte = static_cast<char>(c.byte);
        const QString decoded = fromCp1250(&byte, 1);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), c.expected) << "byte 0x" << std::hex << int(c.byte);
    }
}

TEST(Cp1250, AgreesWithTheSystemCodecOnEveryDefinedByte) {
    QStringDecoder system("windows-1250");
    if (!system.isValid()) GTEST_SKIP() << "Qt has no windows-1250 codec here";
    const QByteArray bytes = allBytes();
    const QString ours = fromCp1250(bytes);
    ASSERT_EQ(ours.size(), 256);
    for (int i = 0; i < 256; ++i) {
        if (i == 0x81 || i == 0x83 || i == 0x88 || i == 0x90 || i == 0x98) continue;
        const QString theirs = system.decode(bytes.mid(i, 1));
        EXPECT_EQ(ours.mid(i, 1), theirs) << "byte 0x" << std::hex << i;
    }
}

TEST(Cp1250, EveryByteStringSurvivesARoundTrip) {
    const QByteArray bytes = allBytes();
    EXPECT_EQ(toCp1250(fromCp1250(bytes)), bytes);
    EXPECT_EQ(toCp1250(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy §1")),
              QByteArray("P\xF8\xED\x6Ci\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl "
                         "\xEF\xE1\x62\x65lsk\xE9 \xF3\x64y \xA7"
                         "1"));
}

TEST(Cp1250, ReplacesEachCharacterOutsideTheCodePageWithOneQuestionMark) {
    struct Case {
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("a\u0416b"), "a?b"},                   // Cyrillic
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},      // a surrogate pair is one character
        {QStringLiteral("\u0080\u00FF"), "??"},                // C1 control and ÿ not in the page
        {QString(QChar(0xD800)) + QStringLiteral("z"), "?z"},  // lone surrogate
        {QString(QChar(0)) + QStringLiteral("?"), QByteArray("\0?", 2)},
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) EXPECT_EQ(toCp1250(c.text), c.expected) << c.text.toStdString();
}

TEST(Cp1250, DecodingHandlesEmptyAndNullInput) {
    EXPECT_TRUE(fromCp1250(QByteArray()).isEmpty());
    EXPECT_TRUE(fromCp1250(nullptr, 5).isEmpty());
    EXPECT_EQ(fromCp1250("ab\0c", 4), QString::fromUtf16(u"ab\0c", 4));
}

TEST(Cp1250, CaseMappingKeepsDiacriticsAndStaysInsideTheCodePage) {
    EXPECT_EQ(upperCp1250(QStringLiteral("příliš žluťoučký kůň, łódź, straße µ ÷")),
              QStringLiteral("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ, ŁÓDŹ, STRAßE µ ÷"));
    EXPECT_EQ(lowerCp1250(QStringLiteral("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ŁÓDŹ × Ж")),
              QStringLiteral("příliš žluťoučký kůň łódź × Ж"));
    EXPECT_EQ(upperCp1250(QChar(u'ж')), QChar(u'ж'));  // outside the code page: unchanged
    EXPECT_EQ(upperCp1250(QChar(u'ÿ')), QChar(u'ÿ'));
}

// Unicode's own simple case mapping is the oracle: a character of the code page maps to its
// Unicode capital (small) form exactly when that form is in the code page too.
TEST(Cp1250, CaseMappingMatchesUnicodeWithinTheCodePage) {
    const QString all = fromCp1250(allBytes());
    for (QChar c : all) {
        const QChar upper = c.toUpper();
        const QChar lower = c.toLower();
        EXPECT_EQ(upperCp1250(c), isCp1250(upper) ? upper : c)
            << "U+" << std::hex << int(c.unicode());
        EXPECT_EQ(lowerCp1250(c), isCp1250(lower) ? lower : c)
            << "U+" << std::hex << int(c.unicode());
    }
}

}  // namespace
}  // namespace kodex
