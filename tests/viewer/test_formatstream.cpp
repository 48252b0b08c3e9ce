// The format stream reader: argument lengths, names and the rules for damaged streams.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/formatstream.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

using testing::bytes;

// The argument length depends only on the range a code falls in, whether the code is known or not,
// so a reader can step over any command.
TEST(FormatStream, ArgumentLengthFollowsFromTheCodeAlone) {
    const struct {
        int from, to, length;
    } ranges[] = {{0x00, 0x1F, 0}, {0x20, 0x2F, 1}, {0x30, 0x3F, 2}, {0x40, 0x4F, 3},
                  {0x50, 0x5F, 4}, {0x60, 0x8F, 0}, {0x90, 0x9F, 1}, {0xA0, 0xAF, 2},
                  {0xB0, 0xBF, 3}, {0xC0, 0xCF, 4}, {0xD0, 0xDF, 5}, {0xE0, 0xFF, 0}};
    // Checks every code from 0 to 255, since the ranges are contiguous and cover the whole byte.
    for (const auto& range : ranges) {
        for (int code = range.from; code <= range.to; ++code) {
            EXPECT_EQ(argumentLength(static_cast<quint8>(code)), range.length) << code;
        }
    }
}

TEST(FormatStream, NamesKnownCommandsOnly) {
    EXPECT_EQ(commandName(fmt::kScriptOff), QStringLiteral("/SCRIPT"));
    EXPECT_EQ(commandName(fmt::kIndentB), QStringLiteral("HINDENT_B"));
    EXPECT_EQ(commandName(fmt::kCellValign), QStringLiteral("CELL_VALIGN"));
    // Counts the known codes across all 256 values.
    int known = 0;
    for (int code = 0; code < 256; ++code) known += isKnownCommand(static_cast<quint8>(code));
    EXPECT_EQ(known, 40);  // END and the 39 commands of the table
    // 0x35 lies in a two-argument range yet has no name, and 0x12 likewise in a no-argument range.
    EXPECT_FALSE(isKnownCommand(0x35));
    EXPECT_FALSE(isKnownCommand(0x12));
}

// One entry as it was read: its position and the codes of its commands in order. The defaulted ==
// lets whole lists be compared.
struct treadentry {
    int position;
    std::vector<int> codes;
    bool operator==(const treadentry&) const = default;
};

// Reads every entry and command under the given rules, checks that each command carries exactly
// argumentLength bytes, and reports through cut whether the reader stopped on a truncated stream.
std::vector<treadentry> readAll(const QByteArray& format, tformatrules rules, bool* cut) {
    std::vector<treadentry> entries;
    tformatreader reader(format, rules);
    while (reader.nextEntry()) {
        treadentry entry{reader.position(), {}};
        tformatcommand command;
        while (reader.nextCommand(command)) {
            EXPECT_EQ(command.arguments.size(), argumentLength(command.code));
            entry.codes.push_back(command.code);
        }
        entries.push_back(entry);
    }
    *cut = reader.truncated();
    return entries;
}

// Each entry is a two-byte little-endian position (0x34, 0x12 gives 0x1234) followed by commands
// up to END, byte 0. Under the interpreter rules, an entry without its END keeps no commands. The
// lenient rules keep the commands read in full and report the cut.
TEST(FormatStream, ReadsDamagedStreamsUnderEachRule) {
    using tentries = std::vector<treadentry>;
    const struct {
        const char* name;
        QByteArray format;
        tentries interpreter;
        tentries lenient;
        // In "two bytes left", the lenient rules make an empty entry at 9 from the bytes 9, 0, yet
        // still report a cut because no END follows.
        bool cut;  // under the lenient rules
    } cases[] = {
        {"two entries",
         bytes({0, 0, 0x01, 0, 0x34, 0x12, 0x02, 0}),
         {{0, {1}}, {0x1234, {2}}},
         {{0, {1}}, {0x1234, {2}}},
         false},
        {"unknown code stepped over",
         bytes({5, 0, 0x35, 0, 0, 0x01, 0}),
         {{5, {0x35, 1}}},
         {{5, {0x35, 1}}},
         false},
        {"command without END", bytes({0, 0, 0x01}), {{0, {}}}, {{0, {1}}}, true},
        {"arguments past the end", bytes({0, 0, 0xD0, 1, 2, 3}), {{0, {}}}, {{0, {}}}, true},
        {"arguments fill the stream", bytes({0, 0, 0x31, 7, 0}), {{0, {}}}, {{0, {0x31}}}, true},
        // Read on after the cut, the arguments would make an entry at 0x0201 with I.
        {"cut stream is not read on", bytes({0, 0, 0xD0, 1, 2, 3, 0}), {{0, {}}}, {{0, {}}}, true},
        {"two bytes left", bytes({0, 0, 0, 9, 0}), {{0, {}}}, {{0, {}}, {9, {}}}, true},
        {"one byte left", bytes({0, 0, 0, 9}), {{0, {}}}, {{0, {}}}, true},
        {"empty", QByteArray(), {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool cut = false;
        EXPECT_EQ(readAll(c.format, tformatrules::interpreter, &cut), c.interpreter);
        // This second call overwrites cut, so the check below sees the lenient result.
        EXPECT_EQ(readAll(c.format, tformatrules::lenient, &cut), c.lenient);
        EXPECT_EQ(cut, c.cut);
    }
}

TEST(FormatStream, ArgumentsAreLittleEndian) {
    // IMAGE's five argument bytes 0x78, 0x56, 0x34, 0x12, 0x02, then END.
    const QByteArray format = bytes({0, 0, 0xD0, 0x78, 0x56, 0x34, 0x12, 0x02, 0});
    tformatreader reader(format, tformatrules::interpreter);
    ASSERT_TRUE(reader.nextEntry());
    tformatcommand command;
    ASSERT_TRUE(reader.nextCommand(command));
    EXPECT_EQ(command.u32(0), 0x12345678u);
    // u16 at offset 1 reads the bytes 0x56 and 0x34.
    EXPECT_EQ(command.u16(1), 0x3456u);
    EXPECT_EQ(command.u8(4), 2);
    EXPECT_EQ(command.u8(5), 0);  // past the arguments
}

}  // namespace
}  // namespace kodex::viewer
