// The format interpreter: runs, paragraphs, tables and the document flags it builds.
#include <gtest/gtest.h>

#include <vector>

#include "datagen/formatstream.h"
#include "viewer/formatstream.h"
#include "viewer/interpreter.h"
#include "viewertest.h"

namespace kodex::viewer {
namespace {

using datagen::FormatStream;
using testing::bytes;
using testing::documentOf;

// The run in effect at a text position.
const trun& runAt(const tdocument& doc, qint32 position) {
    // Starts from the first run so that a position before every run still gets one, then keeps the
    // last run whose start is at or below the position. This relies on the runs being sorted by
    // start.
    const trun* found = &doc.runs.front();
    for (const trun& run : doc.runs) {
        if (run.start <= position) found = &run;
    }
    return *found;
}

// The paragraph record that starts at a text position; fails the test when there is none.
const tparagraph& paragraphAt(const tdocument& doc, qint32 position) {
    for (const tparagraph& paragraph : doc.paragraphs) {
        if (paragraph.start == position) return paragraph;
    }
    // Returning the first record after the failure keeps the caller's reference valid.
    ADD_FAILURE() << "no paragraph starts at " << position;
    return doc.paragraphs.front();
}

TEST(Interpreter, StartsEveryParagraphOfTheProvision) {
    // " " | "ab\r\n" | "\r\n" | "c\r\n": paragraphs at 1, 5 and 7 after the default one.
    const tdocument doc = documentOf(QStringLiteral("ab\n\nc"), QByteArray());
    // Length 1 + 4 + 2 + 3 = 10: the leading space, then the three paragraphs with their CR LF
    // breaks.
    ASSERT_EQ(doc.textLength(), 10);
    std::vector<qint32> starts;
    for (const tparagraph& paragraph : doc.paragraphs) starts.push_back(paragraph.start);
    EXPECT_EQ(starts, (std::vector<qint32>{0, 1, 5, 7}));
    // Without a format stream the provision still adds one run at its start, 1, with the default
    // size and -1 for both no link and no file.
    ASSERT_EQ(doc.runCount(), 2);
    EXPECT_EQ(doc.runs[1].start, 1);
    EXPECT_EQ(doc.runs[1].size, kTextSize);
    EXPECT_EQ(doc.runs[1].linkNo, -1);
    EXPECT_EQ(doc.runs[1].fileId, -1);
}

TEST(Interpreter, CharacterCommandsSetTheRunFields) {
    // Each entry is at its own character of "abcdefghij".
    FormatStream f;
    // Runs carry state forward: each entry changes only the fields its commands touch, so the
    // italic set here lasts until ITALIC_OFF at entry 6.
    f.at(0).bold().op(fmt::kItalic);
    f.at(1).op(fmt::kBoldOff).op(fmt::kUnderline).op(fmt::kStrike).op(fmt::kSuperscript);
    // HREF 12 sets the link number, and the suspect and exact flags set here are cleared again at
    // entry 3.
    f.at(2).op(fmt::kSubscript).op16(fmt::kHref, 12).op(fmt::kHrefSuspect).op(fmt::kHrefExact);
    // NOTE 3 puts its number in the link number field and sets isNote, while SCRIPT_OFF brings
    // script back to 0.
    f.at(3).op(fmt::kScriptOff).op(fmt::kHrefEnd).op16(fmt::kNote, 3);
    // NOTE_END returns the link number to -1 and isNote to 0.
    f.at(4).op(fmt::kNoteEnd).op8(fmt::kFont, 2).op32(fmt::kColor, 0x000080FF);
    f.at(5).op32(fmt::kFileRef, 42).op(fmt::kUnderlineOff).op(fmt::kStrikeOff);
    f.at(6).op(fmt::kFileRefEnd).op(fmt::kItalicOff).op16(fmt::kHref, 0xFFFF);
    const tdocument doc = documentOf(QStringLiteral("abcdefghij"), f.bytes());
    const struct {
        quint8 style, script, font;
        quint32 color;
        qint16 linkNo;
        quint8 suspect, exact, note;
        qint32 fileId;
    } expected[] = {
        {kStyleBold | kStyleItalic, 0, 0, 0, -1, 0, 0, 0, -1},
        {kStyleItalic | kStyleUnderline | kStyleStrikeOut, 1, 0, 0, -1, 0, 0, 0, -1},
        {kStyleItalic | kStyleUnderline | kStyleStrikeOut, 2, 0, 0, 12, 1, 1, 0, -1},
        {kStyleItalic | kStyleUnderline | kStyleStrikeOut, 0, 0, 0, 3, 0, 0, 1, -1},
        {kStyleItalic | kStyleUnderline | kStyleStrikeOut, 0, 2, 0x80FF, -1, 0, 0, 0, -1},
        {kStyleItalic, 0, 2, 0x80FF, -1, 0, 0, 0, 42},
        {0, 0, 2, 0x80FF, -1, 0, 0, 0, -1},  // HREF 0xFFFF reads as -1: no link
    };
    // Eight runs: the default one at 0 plus one per entry. The characters h, i and j get none
    // because no entry reaches them.
    ASSERT_EQ(doc.runCount(), 8);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const trun& run = doc.runs[i + 1];
        // Stream position p lands at text position 1 + p because of the leading space.
        EXPECT_EQ(run.start, 1 + i);
        EXPECT_EQ(run.style, expected[i].style);
        EXPECT_EQ(run.script, expected[i].script);
        EXPECT_EQ(run.font, expected[i].font);
        EXPECT_EQ(run.color, expected[i].color);
        EXPECT_EQ(run.linkNo, expected[i].linkNo);
        EXPECT_EQ(run.linkSuspect, expected[i].suspect);
        EXPECT_EQ(run.linkExact, expected[i].exact);
        EXPECT_EQ(run.isNote, expected[i].note);
        EXPECT_EQ(run.fileId, expected[i].fileId);
        EXPECT_EQ(run.size, kTextSize);
    }
}

TEST(Interpreter, StepsOverUnknownCommandsByTheirArgumentLength) {
    // 0x35 takes two argument bytes; zeros there must not be read as END.
    FormatStream f;
    // 0x35 carries two zero bytes and is skipped as a whole, so B still applies at text 2.
    f.at(1).op16(0x35, 0).bold();
    // 0xE7 takes no argument bytes, 0x2F one and 0xC5 four; miscounting any of them would misread
    // ITALIC.
    f.at(2).op(0xE7).op8(0x2F, 0).op32(0xC5, 0).op(fmt::kItalic);
    const tdocument doc = documentOf(QStringLiteral("abc"), f.bytes());
    EXPECT_EQ(runAt(doc, 2).style, kStyleBold);
    EXPECT_EQ(runAt(doc, 3).style, kStyleBold | kStyleItalic);
}

TEST(Interpreter, NovelMarksTextOnlyWhenTheDatesAgree) {
    // From the cases shown, equal nonzero dates take effect, while differing dates and zero dates
    // do not.
    EXPECT_TRUE(novelTakesEffect(40000, 40000));
    EXPECT_FALSE(novelTakesEffect(40000, 40001));
    EXPECT_FALSE(novelTakesEffect(0, 0));  // an amendment missing from the register

    FormatStream f;
    f.at(1).op(fmt::kNovel);
    f.at(3).op(fmt::kNovelOff);
    for (const bool novel : {true, false}) {
        SCOPED_TRACE(novel);
        // The third argument decides whether NOVEL marks text: the runs between the entries at 1
        // and 3, at text 2 up to 4, are amended only when it is true.
        const tdocument doc = documentOf(QStringLiteral("abcd"), f.bytes(), novel);
        EXPECT_EQ(runAt(doc, 2).amended, novel ? 1 : 0);
        EXPECT_EQ(runAt(doc, 4).amended, 0);
        // hasAmended follows whether any run was marked.
        EXPECT_EQ(doc.hasAmended, novel);
    }
}

TEST(Interpreter, HalignSwapsCentreAndRight) {
    const struct {
        int stored;
        quint8 align;
    } cases[] = {{0, kAlignLeft},
                 {1, kAlignCenter},
                 {2, kAlignRight},
                 {3, kAlignJustify},
                 {4, kAlignRight} /* unchanged from the first paragraph's HALIGN 2 */};
    // Text " a\r\nb\r\n": the entry at 0 sets the paragraph at 1, and the entry at 3 sets the
    // paragraph at 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        FormatStream f;
        f.at(0).align(2);
        // Stored 1 reads as centre and 2 as right. Stored 4 matches no value, so the HALIGN 2
        // carried from the first paragraph remains.
        f.at(3).align(static_cast<quint8>(c.stored));
        const tdocument doc = documentOf(QStringLiteral("a\nb"), f.bytes());
        EXPECT_EQ(paragraphAt(doc, 1).align, kAlignRight);
        EXPECT_EQ(paragraphAt(doc, 4).align, c.align);
    }
}

TEST(Interpreter, ParagraphAttributesCarryOverButTheImageDoesNot) {
    FormatStream g;
    // IMAGE 7 with align byte 1, which reads as centre.
    g.at(0)
        .image(7, 1)
        .op16(fmt::kIndentA, 300)
        .op16(fmt::kIndentC, 400)
        .op16(fmt::kIndentD, 500)
        .op16(fmt::kSpaceBefore, 60)
        .op16(fmt::kSpaceAfter, 80);
    QByteArray format = g.bytes();
    // HINDENT_B: 800 twips (2 bytes) from character 5 (1 byte).
    format += bytes({3, 0, fmt::kIndentB, 0x20, 0x03, 5, 0});
    // Text " a\r\nbcdefg\r\nh\r\n" has paragraphs at 1, 4 and 12, and HINDENT_B applies from 4.
    const tdocument doc = documentOf(QStringLiteral("a\nbcdefg\nh"), format);
    EXPECT_TRUE(doc.hasImages);
    const tparagraph& first = paragraphAt(doc, 1);
    EXPECT_EQ(first.imageId, 7);
    EXPECT_EQ(first.imageAlign, kAlignCenter);
    // The first paragraph has no tab position, -1, because HINDENT_B comes after it.
    EXPECT_EQ(first.tabPos, -1);
    // Indents, spacing, indentB and tabPos carry from paragraph to paragraph, but the image is
    // reset to -1 and its alignment to left.
    for (const qint32 start : {4, 12}) {
        SCOPED_TRACE(start);
        const tparagraph& later = paragraphAt(doc, start);
        EXPECT_EQ(later.imageId, -1);
        EXPECT_EQ(later.imageAlign, kAlignLeft);
        EXPECT_EQ(later.indentA, 300);
        EXPECT_EQ(later.indentC, 400);
        EXPECT_EQ(later.indentD, 500);
        EXPECT_EQ(later.spaceBefore, 60);
        EXPECT_EQ(later.spaceAfter, 80);
        EXPECT_EQ(later.indentB, 800);
        // The argument's character 5 becomes text position 6 through the provision's start at 1.
        EXPECT_EQ(later.tabPos, 1 + 5);
    }
}

TEST(Interpreter, ALaterCommandOnTheSameParagraphKeepsItsImage) {
    // "ab\r\nc": IMAGE at 4, then an entry whose position (2) lies behind the cursor, so its
    // HALIGN lands on the paragraph at 4 again.
    const QByteArray format =
        bytes({4, 0, fmt::kImage, 9, 0, 0, 0, 2, 0, 2, 0, fmt::kHalign, 3, 0});
    const tdocument doc = documentOf(QStringLiteral("ab\nc"), format);
    // Text " ab\r\nc\r\n": stored position 4 is text 5, the second paragraph.
    const tparagraph& second = paragraphAt(doc, 5);
    EXPECT_EQ(second.imageId, 9);
    EXPECT_EQ(second.imageAlign, kAlignRight);
    EXPECT_EQ(second.align, kAlignJustify);
    EXPECT_EQ(paragraphAt(doc, 1).imageId, -1);
}

// A table of one-paragraph cells "x\r\n": cells[r] lists (width, span) of row r's cells; span 1
// writes no TDSPAN. The table is closed at the paragraph after the last cell.
struct ttablestream {
    QString text;
    QByteArray format;
};

// Each cell is one paragraph "x\r\n", three stored characters, so the entries step by 3. The first
// cell opens the table, with TABLE_INDENT when indent is nonzero, and each later row's first cell
// writes ROW first. A span of 0 still writes TDSPAN 0, which the span tests use for cells below a
// spanning one.
ttablestream tableOf(const std::vector<std::vector<std::pair<int, int>>>& cells, int indent = 0) {
    ttablestream result;
    FormatStream f;
    int position = 0;
    for (size_t r = 0; r < cells.size(); ++r) {
        for (size_t c = 0; c < cells[r].size(); ++c) {
            f.at(position);
            if (r == 0 && c == 0) {
                f.op(fmt::kTable);
                if (indent) f.op16(fmt::kTableIndent, static_cast<quint16>(indent));
            }
            if (r > 0 && c == 0) f.op(fmt::kRow);
            f.op16(fmt::kCell, static_cast<quint16>(cells[r][c].first));
            if (cells[r][c].second != 1) {
                f.op16(fmt::kCellSpan, static_cast<quint16>(cells[r][c].second));
            }
            result.text += QStringLiteral("x\n");
            position += 3;
        }
    }
    // TABLE_END goes at the paragraph after the last cell, where "after" starts.
    f.at(position).op(fmt::kTableEnd);
    result.text += QStringLiteral("after");
    result.format = f.bytes();
    return result;
}

TEST(Interpreter, BuildsRowsAndCellsOfATable) {
    // Text " x\r\nx\r\nx\r\nafter\r\n": the cells are at 1, 4 and 7, and "after" begins at 10.
    const ttablestream t = tableOf({{{1000, 1}, {2000, 1}}, {{1500, 1}}}, 300);
    const tdocument doc = documentOf(t.text, t.format);
    ASSERT_EQ(doc.tableCount(), 1);
    const tttable& table = doc.tables[0];
    EXPECT_EQ(table.depth, 1);
    EXPECT_EQ(table.parentTable, -1);
    EXPECT_EQ(table.parentRow, -1);
    // Byte fields use 255 for none, where int fields use -1.
    EXPECT_EQ(table.parentCell, 255);
    EXPECT_EQ(table.provisionIndex, 0);
    EXPECT_EQ(table.indent, 300);
    // endPos is the text position just past the last cell's paragraph: 1 + 3 × 3.
    EXPECT_EQ(table.endPos, 1 + 9);
    ASSERT_EQ(table.rowCount(), 2);
    ASSERT_EQ(table.rows[0].cellCount(), 2);
    ASSERT_EQ(table.rows[1].cellCount(), 1);
    const ttcell& a = table.rows[0].cells[0];
    const ttcell& b = table.rows[0].cells[1];
    const ttcell& c = table.rows[1].cells[0];
    EXPECT_EQ(a.start, 1);
    // x starts at the table's indent, 300, and each cell adds the widths of the cells before it,
    // so b is at 300 + 1000; a new row starts again at 300.
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(b.start, 4);
    EXPECT_EQ(b.x, 1300);
    EXPECT_EQ(b.width, 2000);
    EXPECT_EQ(b.cell, 1);
    EXPECT_EQ(c.start, 7);
    EXPECT_EQ(c.x, 300);
    EXPECT_EQ(c.row, 1);
    EXPECT_EQ(c.span, 1);
    // No span reaches row 1, so c has no origin: -1 for the row and 255 for the cell.
    EXPECT_EQ(c.originRow, -1);
    EXPECT_EQ(c.originCell, 255);
    // Cells start with all four borders thin.
    for (const quint8 side : c.border) EXPECT_EQ(side, kBorderThin);

    // Paragraphs know their cell; the one after the table is outside again.
    EXPECT_EQ(paragraphAt(doc, 4).outerTable, 0);
    EXPECT_EQ(paragraphAt(doc, 4).outerRow, 0);
    EXPECT_EQ(paragraphAt(doc, 4).outerCell, 1);
    // A table with no nesting shows up in the inner fields as well: row 1, cell 0.
    EXPECT_EQ(paragraphAt(doc, 7).innerRow, 1);
    EXPECT_EQ(paragraphAt(doc, 7).innerCell, 0);
    EXPECT_EQ(paragraphAt(doc, 10).outerTable, -1);
    EXPECT_EQ(paragraphAt(doc, 10).outerRow, -1);
    EXPECT_EQ(paragraphAt(doc, 10).outerCell, 255);
}

TEST(Interpreter, TwoCellsInOneEntryLeaveTheFirstEmpty) {
    FormatStream f;
    // Both CELLs fall on the one paragraph: the first cell gets no paragraph, start -1, and the
    // second takes it at x 1000.
    f.at(0).op(fmt::kTable).op16(fmt::kCell, 1000).op16(fmt::kCell, 2000);
    f.at(3).op(fmt::kTableEnd);
    const tdocument doc = documentOf(QStringLiteral("x\nafter"), f.bytes());
    const ttrow& row = doc.tables[0].rows[0];
    ASSERT_EQ(row.cellCount(), 2);
    EXPECT_EQ(row.cells[0].start, -1);
    EXPECT_EQ(row.cells[1].start, 1);
    EXPECT_EQ(row.cells[1].x, 1000);
}

// The spanning count sits on the top cell, and the cells below carry TDSPAN 0. A covered cell is
// linked to the spanning cell only when both share an x and the span reaches its row.
TEST(Interpreter, ResolvesRowSpansToTheRowsThatExist) {
    const struct {
        const char* name;
        std::vector<std::vector<std::pair<int, int>>> cells;
        // (row, cell) -> expected (originRow, originCell)
        std::vector<std::tuple<int, int, int, int>> origins;
        // Whether row 0 is flagged as holding a span above 1. A span of 2 counts even when the
        // cell below does not line up.
        bool hasSpan0;
    } cases[] = {
        {"span 3 over rows 1 and 2",
         {{{1000, 3}, {1000, 1}}, {{1000, 0}, {1000, 1}}, {{1000, 0}, {1000, 1}}},
         {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, -1, 255}, {2, 1, -1, 255}},
         true},
        {"span past the last row",
         {{{1000, 1}, {1000, 5}}, {{1000, 1}, {1000, 0}}},
         {{1, 1, 0, 1}, {1, 0, -1, 255}},
         true},
        {"covered cell must share x", {{{1000, 2}}, {{500, 1}, {500, 0}}}, {{1, 1, -1, 255}}, true},
        {"span 1 marks nothing", {{{1000, 1}}, {{1000, 0}}}, {{1, 0, -1, 255}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ttablestream t = tableOf(c.cells);
        const tdocument doc = documentOf(t.text, t.format);
        const tttable& table = doc.tables[0];
        EXPECT_EQ(table.rows[0].hasSpan, c.hasSpan0 ? 1 : 0);
        for (const auto& [row, cell, originRow, originCell] : c.origins) {
            const ttcell& covered = table.rows[row].cells[cell];
            EXPECT_EQ(covered.originRow, originRow) << row << "/" << cell;
            EXPECT_EQ(covered.originCell, originCell) << row << "/" << cell;
        }
    }
}

TEST(Interpreter, CellCommandsNeedACellAndATable) {
    FormatStream f;
    // Outside a table: ignored. In a row without a cell: ignored.
    f.at(0).op16(fmt::kCell, 999).op(fmt::kRow).op16(fmt::kCellSpan, 4).op(fmt::kTableEnd);
    f.at(3).op(fmt::kTable).op8(fmt::kCellValign, 2).op32(fmt::kCellBorder, 0);
    // The border 0x09030200 is read little-endian as the bytes 0, 2, 3, 9 for top, left, right and
    // bottom: none, thick1, thick2, and for 9 the thin default left unchanged. CELL_VALIGN 1 reads
    // as middle.
    f.op16(fmt::kCell, 1000).op8(fmt::kCellValign, 1).op32(fmt::kCellBorder, 0x09030200);
    // Stored position 4 is "c", inside the same paragraph, so this entry still addresses the cell.
    f.at(4).op8(fmt::kCellValign, 7);
    f.at(7).op(fmt::kTableEnd);
    // Text " a\r\nbc\r\nd\r\n": stored position 3 is the paragraph at 4, and stored position 7 the
    // paragraph at 8.
    const tdocument doc = documentOf(QStringLiteral("a\nbc\nd"), f.bytes());
    ASSERT_EQ(doc.tableCount(), 1);
    ASSERT_EQ(doc.tables[0].rowCount(), 1);
    const ttcell& cell = doc.tables[0].rows[0].cells[0];
    EXPECT_EQ(cell.start, 4);
    EXPECT_EQ(cell.valign, kValignMiddle);  // 7 leaves it unchanged
    EXPECT_EQ(cell.border[ttcell::kTop], kBorderNone);
    EXPECT_EQ(cell.border[ttcell::kLeft], kBorderThick1);
    EXPECT_EQ(cell.border[ttcell::kRight], kBorderThick2);
    EXPECT_EQ(cell.border[ttcell::kBottom], kBorderThin);
    // The TDSPAN 4 given outside the table left the span at 1.
    EXPECT_EQ(cell.span, 1);
    EXPECT_EQ(paragraphAt(doc, 1).outerTable, -1);
}

TEST(Interpreter, NestsTables) {
    // Outer cell 0 holds a one-cell inner table; outer cell 1 follows it.
    FormatStream f;
    // Text " o\r\ni\r\nq\r\nafter\r\n": outer cell 0 at 1, the inner cell at 4, outer cell 1 at 7,
    // and "after" at 10.
    f.at(0).op(fmt::kTable).op16(fmt::kCell, 4000);
    f.at(3).op(fmt::kTable).op16(fmt::kTableIndent, 100).op16(fmt::kCell, 2000);
    // TABLE_END closes only the inner table, so the following CELL adds to the outer row.
    f.at(6).op(fmt::kTableEnd).op16(fmt::kCell, 3000);
    f.at(9).op(fmt::kTableEnd);
    const tdocument doc = documentOf(QStringLiteral("o\ni\nq\nafter"), f.bytes());
    ASSERT_EQ(doc.tableCount(), 2);
    const tttable& outer = doc.tables[0];
    const tttable& inner = doc.tables[1];
    // depth counts nesting from 1, and parentRow and parentCell name the outer cell that holds the
    // table.
    EXPECT_EQ(inner.depth, 2);
    EXPECT_EQ(inner.parentTable, 0);
    EXPECT_EQ(inner.parentRow, 0);
    EXPECT_EQ(inner.parentCell, 0);
    // The inner table ends at 7, where the paragraph of the outer second cell starts.
    EXPECT_EQ(inner.endPos, 7);
    // The inner cell's x is the inner table's own indent, 100.
    EXPECT_EQ(inner.rows[0].cells[0].x, 100);
    EXPECT_EQ(outer.endPos, 10);
    EXPECT_EQ(outer.rows[0].cells[0].start, 1);
    EXPECT_EQ(outer.rows[0].cells[1].start, 7);

    // Outer fields name the outermost table, and inner fields the innermost.
    const tparagraph& in = paragraphAt(doc, 4);
    EXPECT_EQ(in.outerTable, 0);
    EXPECT_EQ(in.outerCell, 0);
    EXPECT_EQ(in.innerTable, 1);
    EXPECT_EQ(in.innerRow, 0);
    EXPECT_EQ(in.innerCell, 0);
    // Back in the outer table, the inner fields follow it again: table 0, cell 1.
    const tparagraph& back = paragraphAt(doc, 7);
    EXPECT_EQ(back.outerCell, 1);
    EXPECT_EQ(back.innerTable, 0);
    EXPECT_EQ(back.innerCell, 1);
}

TEST(Interpreter, ClosesTablesLeftOpenAtTheProvisionsEnd) {
    FormatStream f;
    // No TABLE_END anywhere: the outer table with its cell spanning 2, then a nested table that
    // gains a second row at 6.
    f.at(0).op(fmt::kTable).op16(fmt::kCell, 1000).op16(fmt::kCellSpan, 2);
    f.at(3).op(fmt::kTable).op16(fmt::kCell, 500);
    f.at(6).op(fmt::kRow).op16(fmt::kCell, 500);
    const tdocument first = documentOf(QStringLiteral("a\nb\nc"), f.bytes());
    ASSERT_EQ(first.tableCount(), 2);
    // Every table left open is closed at the text's end.
    for (const tttable& table : first.tables) EXPECT_EQ(table.endPos, first.textLength());

    // The next provision starts outside any table.
    tdocument doc;
    // Built with appendProvision directly so that a second provision can follow; the call returns
    // the new provision's start.
    appendProvision(doc, datagen::storedText(QStringLiteral("a\nb\nc")), f.bytes(), 0, true);
    const qint32 base = appendProvision(doc, "next\r\n", QByteArray(), 1, true);
    EXPECT_EQ(paragraphAt(doc, base).outerTable, -1);
}

TEST(Interpreter, StateStartsAnewForEveryProvision) {
    FormatStream f;
    f.at(0).bold().align(1).op16(fmt::kIndentA, 300);
    tdocument doc;
    appendProvision(doc, "ab\r\n", f.bytes(), 0, true);
    const qint32 base = appendProvision(doc, "cd\r\n", QByteArray(), 1, true);
    // " ab\r\n" is 5 characters long, so the second provision starts at 5.
    EXPECT_EQ(base, 5);
    EXPECT_EQ(runAt(doc, 2).style, kStyleBold);
    // Run style, paragraph alignment and indent all start again from their defaults.
    EXPECT_EQ(runAt(doc, base).style, 0);
    EXPECT_EQ(paragraphAt(doc, base).align, kAlignLeft);
    EXPECT_EQ(paragraphAt(doc, base).indentA, 0);
}

TEST(Interpreter, GivesTextsTheirClosingParagraphBreak) {
    const struct {
        QByteArray stored;
        QString text;
    } cases[] = {
        {"", QStringLiteral(" \r\n")},
        {"ab", QStringLiteral(" ab\r\n")},
        {"ab\r", QStringLiteral(" ab\r\r\n")},
        {"ab\r\n", QStringLiteral(" ab\r\n")},
        // The escape swallows the stored CR LF, so the decoded text still needs one.
        {"a&00\r\n", QString::fromUtf16(u" a\u0000\r\n", 5)},
    };
    // The text gets the leading space and exactly one closing CR LF. An empty store becomes "
    // \r\n", and a trailing CR LF is kept as it is. A lone CR is not taken as a break, so CR LF is
    // still added after it.
    for (const auto& c : cases) {
        tdocument doc;
        appendProvision(doc, c.stored, QByteArray(), 0, true);
        EXPECT_EQ(doc.text, c.text) << c.stored.toStdString();
    }
}

TEST(Interpreter, KeepsListsOrderedOnPositionsOutOfOrderOrBeyondTheText) {
    // Entries at 2 (B), 1 (I, below the previous one) and 40 (U, beyond the text).
    const QByteArray format = bytes(
        {2, 0, fmt::kBold, 0, 1, 0, fmt::kItalic, 0, 40, 0, fmt::kUnderline, fmt::kHalign, 1, 0});
    // The stored text is 8 characters, so it fills text 1 to 8, and the next provision starts at
    // 9, where the entry at 40 ends up.
    tdocument doc;
    appendProvision(doc, "abc\r\nd\r\n", format, 0, true);
    const qint32 next = appendProvision(doc, "e\r\n", QByteArray(), 1, true);
    // Runs and paragraphs must stay strictly sorted by start, whatever order the entries come in.
    for (size_t i = 1; i < doc.runs.size(); ++i)
        EXPECT_LT(doc.runs[i - 1].start, doc.runs[i].start);
    for (size_t i = 1; i < doc.paragraphs.size(); ++i) {
        EXPECT_LT(doc.paragraphs[i - 1].start, doc.paragraphs[i].start);
    }
    EXPECT_EQ(runAt(doc, 3).style, kStyleBold | kStyleItalic);
    // The entry beyond the text lands at the provision's end, which the next provision takes.
    EXPECT_EQ(paragraphAt(doc, 6).align, kAlignLeft);
    EXPECT_EQ(paragraphAt(doc, next).align, kAlignLeft);
    EXPECT_EQ(runAt(doc, next).style, 0);
}

// Under the interpreter rules a cut entry is dropped as a whole, so neither B nor HREF 5 shows at
// text 1.
TEST(Interpreter, IgnoresACutEntry) {
    // B without END, and HREF whose arguments leave no room for END.
    for (const QByteArray& format : {bytes({0, 0, fmt::kBold}), bytes({0, 0, fmt::kHref, 5, 0})}) {
        const tdocument doc = documentOf(QStringLiteral("ab"), format);
        EXPECT_EQ(runAt(doc, 1).style, 0);
        EXPECT_EQ(runAt(doc, 1).linkNo, -1);
    }
}

TEST(Document, GrowsInFixedSteps) {
    tdocument doc;
    // A new document reserves one step of each list and holds only the leading space.
    EXPECT_EQ(doc.text.capacity(), kTextStep);
    EXPECT_EQ(doc.runs.capacity(), static_cast<size_t>(kRunStep));
    EXPECT_EQ(doc.paragraphs.capacity(), static_cast<size_t>(kParagraphStep));
    EXPECT_EQ(doc.tables.capacity(), static_cast<size_t>(kTableStep));
    EXPECT_EQ(doc.text, QStringLiteral(" "));

    // 1 + kTextStep characters outrun the first step, so the text grows by exactly one more step.
    doc.appendStoredText(QByteArray(kTextStep, 'a'));
    EXPECT_EQ(doc.text.capacity(), 2 * kTextStep);
    // Adds paragraphs until there are kParagraphStep + 1 of them, one past the reserve.
    for (qsizetype i = doc.paragraphs.size(); i <= kParagraphStep; ++i) {
        doc.appendParagraph(tparagraph{});
    }
    EXPECT_EQ(doc.paragraphs.capacity(), static_cast<size_t>(2 * kParagraphStep));

    // clear resets the document to the leading space and one default paragraph, and reserves the
    // paragraph step it is given.
    doc.clear(kParagraphStepLarge);
    EXPECT_EQ(doc.textLength(), 1);
    EXPECT_EQ(doc.paragraphCount(), 1);
    EXPECT_EQ(doc.paragraphs.capacity(), static_cast<size_t>(kParagraphStepLarge));
    // The default paragraph has no tab position, and 255, meaning none, for its outer cell.
    EXPECT_EQ(doc.paragraphs[0].tabPos, -1);
    EXPECT_EQ(doc.paragraphs[0].outerCell, 255);
}

}  // namespace
}  // namespace kodex::viewer
