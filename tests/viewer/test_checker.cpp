// The test-mode checker of stored text and format streams.
#include <gtest/gtest.h>

#include <stdexcept>

#include "datagen/formatstream.h"
#include "viewer/checker.h"
#include "viewer/formatstream.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

using datagen::FormatStream;
using testing::bytes;
using testing::trecordinglog;

// The "Chyba: " lines the checker writes for a provision; every entry must be exactly the
// description, the message and a separator.
QStringList messagesOf(
    const QByteArray& text, const QByteArray& format,
    const tpictureprobe& probe = [](qint32) { return true; }) {
    trecordinglog log;
    tprovisionchecker checker(log, probe);
    checker.check(QStringLiteral("IDU  : 5"), 5, text, format);
    QStringList messages;
    // The checker writes each error as three lines: the description, the message and "---".
    // Stepping by 3 walks those triples. If the last triple is cut short, the expectation fails
    // and the break keeps at() inside the list.
    for (qsizetype i = 0; i < log.lines.size(); i += 3) {
        EXPECT_EQ(log.lines.at(i), QStringLiteral("IDU  : 5"));
        EXPECT_LT(i + 2, log.lines.size());
        if (i + 2 >= log.lines.size()) break;
        EXPECT_EQ(log.lines.at(i + 2), QStringLiteral("---"));
        messages << log.lines.at(i + 1);
    }
    return messages;
}

// Writes a TABLE op at position 0, then count CELL ops, each carrying width as a 16-bit argument.
QByteArray cells(int count, int width = 1000) {
    FormatStream f;
    f.at(0).op(fmt::kTable);
    for (int i = 0; i < count; ++i) f.op16(fmt::kCell, static_cast<quint16>(width));
    return f.bytes();
}

TEST(Checker, ReportsEveryRuleWithItsExactMessage) {
    // Positions 0 to 8 are accepted. The case "position at the text's end" passes with 8, while 9
    // is reported. The tab's second position must be below 8: 7 passes and 8 is reported.
    const QByteArray ok = "ab\r\ncd\r\n";  // decoded length 8
    const struct {
        const char* name;
        QByteArray text;
        QByteArray format;
        QStringList messages;
    } cases[] = {
        {"valid", "a&&b&00E1&00e1\r\n", QByteArray(), {}},
        {"control bytes",
         bytes({'a', 9, 0, 31, 13, 10}),
         QByteArray(),
         {"Chyba: Nepovolený znak #9", "Chyba: Nepovolený znak #0", "Chyba: Nepovolený znak #31"}},
        {"bad escapes",
         "&zz\r\n&12\r\nx&",
         QByteArray(),
         {"Chyba: Špatně formátovaný Unicode znak", "Chyba: Špatně formátovaný Unicode znak",
          "Chyba: Špatně formátovaný Unicode znak", "Chyba: Chybí CR+LF na konci ustanovení"}},
        {"escape at the very end",
         "a&0041",
         QByteArray(),
         {"Chyba: Chybí CR+LF na konci ustanovení"}},
        {"escape cut short",
         "a&004",
         QByteArray(),
         {"Chyba: Špatně formátovaný Unicode znak", "Chyba: Chybí CR+LF na konci ustanovení"}},
        {"no closing break", "ab", QByteArray(), {"Chyba: Chybí CR+LF na konci ustanovení"}},
        {"too short", "\n", QByteArray(), {"Chyba: Chybí CR+LF na konci ustanovení"}},
        {"position beyond the text",
         ok,
         FormatStream().at(9).bold().bytes(),
         {"Chyba: Index mimo text: 9"}},
        {"position at the text's end", ok, FormatStream().at(8).bold().bytes(), {}},
        {"position below the previous",
         ok,
         bytes({3, 0, 1, 0, 1, 0, 2, 0}),
         {"Chyba: Špatný index: 1   předchozí index: 3"}},
        {"repeated position",
         ok,
         bytes({1, 0, 1, 0, 1, 0, 2, 0}),
         {"Chyba: Opakující se index: 1"}},
        {"wide cell",
         ok,
         cells(2, 20001),
         {"Chyba: Příliš široká buňka TD: 20001", "Chyba: Příliš široká buňka TD: 20001"}},
        {"widest cell allowed", ok, cells(1, 20000), {}},
        {"large span",
         ok,
         FormatStream().at(0).op16(fmt::kCellSpan, 32768).bytes(),
         {"Chyba: Příliš velký TDSPAN: 32768"}},
        {"large table indent",
         ok,
         FormatStream().at(0).op16(fmt::kTableIndent, 10001).bytes(),
         {"Chyba: Příliš velké odsazení tabulky THINDENT: 10001"}},
        {"tab position beyond the text",
         ok,
         bytes({0, 0, fmt::kIndentB, 0, 1, 8, 0}),
         {"Chyba: Index2 mimo text: 8"}},
        {"tab position inside", ok, bytes({0, 0, fmt::kIndentB, 0, 1, 7, 0}), {}},
        {"unknown commands",
         ok,
         bytes({0, 0, 0x35, 0, 0, 0xFF, 0x12, 0}),
         {"Chyba: Neznámý příkaz 53", "Chyba: Neznámý příkaz 255", "Chyba: Neznámý příkaz 18"}},
        {"paragraph command inside a paragraph",
         ok,
         FormatStream().at(1).align(1).bytes(),
         {"Chyba: Index=1 - Formátovací příkaz pro odstavec není na začátku odstavce"}},
        {"paragraph command at 0, after CR LF and at the end",
         ok,
         FormatStream().at(0).align(1).at(4).align(1).at(8).align(2).bytes(),
         {}},
        {"character command inside a paragraph", ok, FormatStream().at(1).bold().bytes(), {}},
        {"cut stream", ok, bytes({0, 0, fmt::kCell, 0x30}), {}},
        {"125 cells", ok, cells(125), {}},
        {"126 cells written once", ok, cells(130), {"Chyba: Příliš mnoho buněk v řádce tabulky"}},
    };
    // SCOPED_TRACE adds the case name to any failure, because the cases share one loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messagesOf(c.text, c.format), c.messages);
    }
}

TEST(Checker, CountsCellsPerRowUntilTrOrTableEnd) {
    FormatStream f;
    f.at(0).op(fmt::kTable);
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 126; ++i) f.op16(fmt::kCell, 10);
        // Row 0 ends with TR, which resets the count, while rows 1 and 2 end with TABLE. Rows 1
        // and 2 and the batch after the loop therefore add up to 504 cells in one row, which is
        // reported once.
        f.op(row == 0 ? fmt::kRow : fmt::kTable);  // TABLE does not reset the count
    }
    for (int i = 0; i < 126; ++i) f.op16(fmt::kCell, 10);
    // /TABLE resets the count, so the last 126 cells give a third message.
    f.op(fmt::kTableEnd);
    for (int i = 0; i < 126; ++i) f.op16(fmt::kCell, 10);
    const QStringList messages = messagesOf("a\r\n", f.bytes());
    EXPECT_EQ(messages.size(), 3);  // row 0; rows 1 to 3 counted as one; after /TABLE
}

TEST(Checker, LoadsPicturesAndReportsThoseUsedTwice) {
    trecordinglog log;
    // The probe fails only for id 404, so only provision b gets an error.
    tprovisionchecker checker(log, [](qint32 id) { return id != 404; });
    checker.check(QStringLiteral("a"), 11, "x\r\n", FormatStream().at(0).image(7, 0).bytes());
    checker.check(QStringLiteral("b"), 12, "x\r\n",
                  FormatStream().at(0).image(404, 0).at(3).image(5, 0).bytes());
    checker.check(QStringLiteral("c"), 13, "x\r\n", FormatStream().at(0).image(7, 1).bytes());
    EXPECT_EQ(log.lines, QStringList({"b", "Chyba: Nemohu načíst obrázek obrázek ID=404", "---"}));
    // Four uses are recorded, the one that failed to load included: 7, 404, 5 and 7.
    ASSERT_EQ(checker.imageUses().size(), 4u);

    log.lines.clear();
    // Only picture 7 is reported, with both provisions that show it. Pictures 5 and 404 each have
    // a single use.
    checker.reportSharedImages();
    EXPECT_EQ(log.lines, QStringList({"Obrázek ID=7 je použit vícekrát", "Ustanovení IDU=11",
                                      "Ustanovení IDU=13", "---"}));
}

TEST(Checker, AnExceptionEndsTheProvisionsCheckWithItsMessage) {
    const QStringList messages =
        messagesOf("ab\r\n", FormatStream().at(0).image(1, 0).at(1).align(1).bytes(),
                   [](qint32) -> bool { throw std::runtime_error("Obrázek nelze číst"); });
    EXPECT_EQ(messages, QStringList({"Chyba: Obrázek nelze číst"}));
}

}  // namespace
}  // namespace kodex::viewer
