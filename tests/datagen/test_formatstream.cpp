// The stored text and formatting stream as the publisher's tools write them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "datagen/formatstream.h"

using namespace kodex::datagen;

namespace {

// decoded counts characters after unescaping, CR LF included: "A & B" is stored as eight bytes but
// decodes to 7, and "α" becomes the six-character escape &03B1 yet counts as 3. Empty text stores
// nothing at all, not even a line end.
TEST(StoredText, EncodesParagraphsEscapesAndCodePage) {
    const struct {
        const char16_t* text;
        QByteArray stored;
        int decoded;
    } cases[] = {
        {u"", QByteArray(), 0},          {u"a", "a\r\n", 3},
        {u"a\nb", "a\r\nb\r\n", 6},      {u"a\r\nb\n", "a\r\nb\r\n", 6},
        {u"A & B", "A && B\r\n", 7},     {u"§ 1 čř", "\xA7 1 \xE8\xF8\r\n", 8},
        {u"„€“", "\x84\x80\x93\r\n", 5}, {u"α", "&03B1\r\n", 3},
        {u"x\ty", "x&0009y\r\n", 5},     {u"\u0081", "&0081\r\n", 3},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(storedText(text), c.stored);
        EXPECT_EQ(decodedLength(text), c.decoded);
    }
}

// Turns a list of integers into bytes, keeping only the low byte of each.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (const int v : values) result.append(static_cast<char>(v));
    return result;
}

// Offsets and arguments are little-endian, so 0x0109 is written as 09 01 and 0x04030201 as 01 02
// 03 04. A 0x00 byte closes each entry, and the second at(5) adds to the entry already open rather
// than starting a new one.
TEST(FormatStream, WritesEntriesWithLittleEndianArguments) {
    FormatStream f;
    f.at(0).align(1).bold().at(5).href(0x0102).at(5).op(0x1A).at(0x0109).hrefEnd().image(0x04030201,
                                                                                         2);
    EXPECT_EQ(f.bytes(), bytes({0x00, 0x00, 0x90, 0x01, 0x01, 0x00,                    //
                                0x05, 0x00, 0x31, 0x02, 0x01, 0x1A, 0x00,              //
                                0x09, 0x01, 0x11, 0xD0, 0x01, 0x02, 0x03, 0x04, 0x02,  //
                                0x00}));
}

// An empty stream yields no bytes. op needs a preceding at, and offsets must not decrease, must
// not be negative and must fit in 16 bits.
TEST(FormatStream, RefusesMisuse) {
    EXPECT_TRUE(FormatStream().bytes().isEmpty());
    EXPECT_THROW(FormatStream().op(fmt::kBold), std::invalid_argument);
    EXPECT_THROW(FormatStream().at(4).at(3), std::invalid_argument);
    EXPECT_THROW(FormatStream().at(0x10000), std::invalid_argument);
    EXPECT_THROW(FormatStream().at(-1), std::invalid_argument);
}

}  // namespace
