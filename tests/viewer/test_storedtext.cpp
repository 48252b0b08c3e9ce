// Decoding and encoding of stored provision text.
#include <gtest/gtest.h>

#include "datagen/formatstream.h"
#include "viewer/storedtext.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

using testing::bytes;

struct tdecodecase {
    const char* name;
    QByteArray stored;
    QString decoded;
};

// Each case is checked twice: decodeStoredText must give the expected text, and decodedLength must
// give its size, so both must treat escapes, lone ampersands and undefined bytes alike. "&&" gives
// one "&", and a "&&" pair wins over a following escape ("&&000" gives "&000"). "&" plus four hex
// digits, in either case, gives one code unit. Non-hex characters count as 0, so "&0G1Z" reads
// 0,0,1,0 and gives U+0010. An ampersand with fewer than four bytes after it ("ab&cd", "ab&")
// stays literal. Undefined bytes each become a space.
TEST(StoredText, DecodesBytesAndEscapes) {
    const tdecodecase cases[] = {
        {"plain", "abc\r\n", QStringLiteral("abc\r\n")},
        {"code page letters", bytes({0xE8, 0x9A, 0xF8}), QStringLiteral("čšř")},
        {"two ampersands", "a&&b", QStringLiteral("a&b")},
        {"escape lower case", "a&00e1b", QStringLiteral("aáb")},
        {"escape of U+0161", "&0161", QStringLiteral("š")},
        {"escape upper case", "&20AC!", QStringLiteral("€!")},
        {"non-hex digits count 0", "&0G1Z", QString(QChar(0x0010))},
        {"ampersand among last four", "ab&cd", QStringLiteral("ab&cd")},
        {"ampersand last", "ab&", QStringLiteral("ab&")},
        {"double ampersand at end", "x&&", QStringLiteral("x&")},
        {"ampersand before ampersand-led four", "&&000", QStringLiteral("&000")},
        {"undefined bytes", bytes({'a', 0x81, 0x83, 0x88, 0x90, 0x98, 'b'}),
         QStringLiteral("a     b")},
        {"control bytes decode", bytes({0x09, 0x00, 0x7F}), QString::fromUtf16(u"\t\0\x7F", 3)},
        {"empty", "", QString()},
    };
    for (const tdecodecase& c : cases) {
        // The loop runs many cases in one test, so the trace labels a failure with the name of its
        // case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStoredText(c.stored), c.decoded);
        // Compared with the size of the expected string, so an escape counts as one unit and "&&"
        // counts as one.
        EXPECT_EQ(decodedLength(c.stored), c.decoded.size());
    }
}

// One byte is written per UTF-16 code unit, and no escape is ever produced: "&" stays a single
// byte, and a character with no byte in the code page becomes a space (α gives ' ' in the second
// case).
TEST(StoredText, EncodesOneBytePerCodeUnitWithoutEscapes) {
    const struct {
        QString text;
        QByteArray encoded;
    } cases[] = {
        {QStringLiteral("Zákon č. 1 & 2\r\n"),
         bytes({'Z', 0xE1, 'k', 'o', 'n', ' ', 0xE8, '.', ' ', '1', ' ', '&', ' ', '2', 13, 10})},
        {QStringLiteral("α€"), bytes({' ', 0x80})},
        // A surrogate pair is two code units, so two spaces; C1 controls are not in the code page.
        {QString::fromUtf16(u"x\U0001F600\u0081"), "x   "},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeText(c.text), c.encoded) << c.text.toStdString();
}

// Round trip through the publishing side. Characters such as α, which encodeText turns into a
// space, must come back unchanged. The decoded text gains "\r\n" for each "\n" plus a trailing
// "\r\n", and datagen::decodedLength must predict that size from the plain text alone.
TEST(StoredText, ReadsWhatThePublisherWrites) {
    const QString text = QStringLiteral("Příliš žluťoučký kůň & ∑ α\n€ \x01 end");
    const QString decoded = decodeStoredText(datagen::storedText(text));
    QString expected = text;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(decoded, expected + QStringLiteral("\r\n"));
    EXPECT_EQ(decoded.size(), datagen::decodedLength(text));
}

}  // namespace
}  // namespace kodex::viewer
