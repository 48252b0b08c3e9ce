// The listing of a format stream.
#include <gtest/gtest.h>

#include "datagen/formatstream.h"
#include "viewer/formatdump.h"
#include "viewer/formatstream.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

using datagen::FormatStream;
using testing::bytes;

// dumpFormat ends every line with CR LF, the last line included, so the expected lines are joined
// the same way.
QString joined(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + "\r\n"; }

TEST(FormatDump, ListsEntriesWithTheirTextAndCommands) {
    FormatStream f;
    // Entries sit at positions of the decoded text: "Ab\r\n" fills 0 to 3 and "čd\r\n" fills 4 to
    // 7. Entry 8 is therefore the end, and its text is empty.
    f.at(0).bold().align(1);
    f.at(4).op(fmt::kTable).op16(fmt::kCell, 1000);
    f.at(8).op(fmt::kTableEnd);
    const QByteArray text = "Ab\r\n&010Dd\r\n";  // the second paragraph is "čd"
    // Each entry gets a blank line and a header giving its position in decimal and in four-digit
    // hex, with its text up to the next entry. Each command line shows the code in hex and
    // decimal, its argument byte count, and its name with decoded arguments, for example HALIGN 1
    // as Center.
    EXPECT_EQ(dumpFormat(text, f.bytes(), true, QStringLiteral("Arial")),
              joined({"", "=== Index: 0d (0000h), Text: 'Ab'#13#10' ===", "01h    1d  [  0B]  B",
                      "90h  144d  [  1B]  HALIGN [Center]", "00h    0d  [  0B]  END", "",
                      "=== Index: 4d (0004h), Text: 'čd'#13#10' ===", "80h  128d  [  0B]  TABLE",
                      "A5h  165d  [  2B]  TD [1000]", "00h    0d  [  0B]  END", "",
                      "=== Index: 8d (0008h), Text: '' ===", "81h  129d  [  0B]  /TABLE",
                      "00h    0d  [  0B]  END", "", "*** OK ***"}));
    // With the flag false, the END lines are dropped, and so are entry 0's B and HALIGN lines,
    // while the table commands still appear.
    EXPECT_EQ(dumpFormat(text, f.bytes(), false, QStringLiteral("Arial")),
              joined({"", "=== Index: 0d (0000h), Text: 'Ab'#13#10' ===", "",
                      "=== Index: 4d (0004h), Text: 'čd'#13#10' ===", "80h  128d  [  0B]  TABLE",
                      "A5h  165d  [  2B]  TD [1000]", "", "=== Index: 8d (0008h), Text: '' ===",
                      "81h  129d  [  0B]  /TABLE", "", "*** OK ***"}));
}

TEST(FormatDump, QuotesControlCharactersOutside) {
    FormatStream f;
    // A single entry at 0 makes the whole text show in one header.
    f.at(0).bold();
    // Printable text is quoted, and each control character stands between the quotes as #code, so
    // CR LF appears as #13#10.
    EXPECT_TRUE(dumpFormat("a\r\nb\r\n", f.bytes(), false, QString())
                    .contains("Text: 'a'#13#10'b'#13#10' ==="));
    EXPECT_TRUE(dumpFormat("\r\n", f.bytes(), false, QString()).contains("Text: '#13#10' ==="));
    // The escape in the stored text is listed as the character it decodes to, #9.
    EXPECT_TRUE(dumpFormat("x&0009y\r\n", f.bytes(), false, QString())
                    .contains("Text: 'x'#9'y'#13#10' ==="));
}

TEST(FormatDump, PrintsEveryCommandsArguments) {
    // Each case is one command with its arguments, and line is the listing line it must produce.
    const struct {
        QByteArray command;  // code and argument bytes
        QString line;
    } cases[] = {
        {bytes({0x20, 0}), "20h   32d  [  1B]  FONT [Times New Roman]"},
        {bytes({0x20, 1}), "20h   32d  [  1B]  FONT [Courier New]"},
        {bytes({0x20, 5}), "20h   32d  [  1B]  FONT [Webdings]"},
        {bytes({0x20, 6}), "20h   32d  [  1B]  FONT [???]"},
        {bytes({0x31, 12, 1}), "31h   49d  [  2B]  HREF [ICO=268]"},
        {bytes({0x32, 3, 0}), "32h   50d  [  2B]  NOTE [ICO=3]"},
        {bytes({0x50, 0xFF, 0x80, 0, 0}), "50h   80d  [  4B]  COLOR [000080FFh]"},
        {bytes({0x59, 42, 0, 0, 0}), "59h   89d  [  4B]  EXTFILEREF [ID=42]"},
        {bytes({0x90, 3}), "90h  144d  [  1B]  HALIGN [Justified]"},
        {bytes({0x90, 4}), "90h  144d  [  1B]  HALIGN [???]"},
        {bytes({0x91, 2}), "91h  145d  [  1B]  CELL_VALIGN [Bottom]"},
        {bytes({0x91, 3}), "91h  145d  [  1B]  CELL_VALIGN [???]"},
        {bytes({0xA0, 120, 0}), "A0h  160d  [  2B]  VINDENT_BEFORE [120]"},
        {bytes({0xA1, 0, 1}), "A1h  161d  [  2B]  VINDENT_AFTER [256]"},
        {bytes({0xA2, 1, 0}), "A2h  162d  [  2B]  HINDENT_A [1]"},
        {bytes({0xA3, 2, 0}), "A3h  163d  [  2B]  HINDENT_C [2]"},
        {bytes({0xA4, 3, 0}), "A4h  164d  [  2B]  HINDENT_D [3]"},
        {bytes({0xA6, 3, 0}), "A6h  166d  [  2B]  TDSPAN [3]"},
        {bytes({0xA7, 100, 0}), "A7h  167d  [  2B]  THINDENT [100]"},
        {bytes({0xB0, 0x2C, 1, 5}), "B0h  176d  [  3B]  HINDENT_B [300, Index2=5]"},
        {bytes({0xC0, 0, 1, 2, 9}),
         "C0h  192d  [  4B]  CELL_BORDER [Top=None, Left=Thin, Right=Thick1, Bottom=???]"},
        {bytes({0xC0, 3, 3, 3, 3}),
         "C0h  192d  [  4B]  CELL_BORDER [Top=Thick2, Left=Thick2, Right=Thick2, Bottom=Thick2]"},
        {bytes({0xD0, 77, 0, 0, 0, 2}), "D0h  208d  [  5B]  IMAGE [77, Align=Right]"},
        {bytes({0xD0, 1, 0, 0, 0, 3}), "D0h  208d  [  5B]  IMAGE [1, Align=???]"},
        {bytes({0x0A}), "0Ah   10d  [  0B]  /SCRIPT"},
        {bytes({0x1A}), "1Ah   26d  [  0B]  HREFEXACT"},
        {bytes({0x35, 0, 0}), "35h   53d  [  2B]  ???  Unknown command  ???"},
        {bytes({0xFF}), "FFh  255d  [  0B]  ???  Unknown command  ???"},
    };
    for (const auto& c : cases) {
        // Wraps the command as one entry at position 0, written as two position bytes, and closes
        // it with END, byte 0.
        const QByteArray format = bytes({0, 0}) + c.command + bytes({0});
        const QString listing =
            dumpFormat("x\r\n", format, true, QStringLiteral("Times New Roman"));
        // The command's line must be followed directly by the END line, so a wrong argument length
        // would show up as a misplaced or missing END.
        EXPECT_TRUE(listing.contains("\r\n" + c.line + "\r\n00h    0d  [  0B]  END\r\n"))
            << c.line.toStdString() << "\n"
            << listing.toStdString();
    }
}

TEST(FormatDump, EndsWithErrorOnADamagedStream) {
    // B with no END: the listing stops after B and ends with Error instead of OK.
    EXPECT_EQ(dumpFormat("x\r\n", bytes({0, 0, 0x01}), true, QString()),
              joined({"", "=== Index: 0d (0000h), Text: 'x'#13#10' ===", "01h    1d  [  0B]  B", "",
                      "*** Error ***"}));
    // After an empty entry at 0, the single remaining byte 7 is too short to form another
    // position.
    EXPECT_TRUE(
        dumpFormat("x\r\n", bytes({0, 0, 0, 7}), true, QString()).endsWith("*** Error ***\r\n"));
    // An empty stream has no entries, so only the blank line and OK are written.
    EXPECT_EQ(dumpFormat("x\r\n", QByteArray(), true, QString()), joined({"", "*** OK ***"}));
}

}  // namespace
}  // namespace kodex::viewer
