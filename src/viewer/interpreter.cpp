// The format interpreter: one pass over a provision's format stream, building runs,
// paragraphs and tables in the document.
#include "viewer/interpreter.h"

#include <algorithm>

#include "viewer/formatstream.h"

namespace kodex::viewer {

namespace {

// Nesting depth is stored in 8 bits.
constexpr int kMaxDepth = 255;

// Turns one provision's format stream into runs, paragraphs, tables and cells in the document. R_
// and P_ hold the formatting in effect; startRun and startParagraph record them at their start
// positions, overwriting the document's last run or paragraph when it does not start earlier. Both
// read back() of those lists, so the document must already hold one run and one paragraph.
class tinterpreter {
  public:
    tinterpreter(tdocument& document, qint32 base, qint32 provisionIndex, bool novel)
        : doc_(document), base_(base), provisionIndex_(provisionIndex), novel_(novel) {}

    void run(QByteArrayView format) {
        // Fresh templates keep formatting from an earlier provision out; the first run and
        // paragraph are recorded at base_.
        R_ = trun{};
        P_ = tparagraph{};
        R_.start = P_.start = base_;
        startParagraph();
        startRun();

        tformatreader reader(format, tformatrules::interpreter);
        while (reader.nextEntry()) {
            // Paragraph breaks before the entry's position open their paragraphs first, so this
            // entry's paragraph commands land on the paragraph holding that position.
            R_.start = runStart(reader.position());
            advance(R_.start);
            bool characterSeen = false;
            bool paragraphSeen = false;
            tformatcommand command;
            while (reader.nextCommand(command)) {
                // Codes below 0x80 count as character commands, the rest as paragraph commands.
                // The flags stay set for the rest of the entry, so each later command records
                // again; since the start is unchanged, those repeats overwrite instead of
                // appending.
                if (command.code < 0x80) {
                    characterSeen = true;
                } else {
                    paragraphSeen = true;
                }
                apply(command);
                if (paragraphSeen) startParagraph();
                if (characterSeen) startRun();
            }
            // A picture belongs only to the paragraph whose entry names it.
            P_.imageId = -1;
            // Bitmap and JPEG data go with the identifier, so no later paragraph draws this
            // entry's picture.
            P_.bitmap.reset();
            P_.jpeg.clear();
            P_.imageAlign = kAlignLeft;
        }

        // The target stops before the closing CR LF that appendProvision ensures, so no paragraph
        // starts after the provision's last break.
        advance(doc_.textLength() - 2);
        // Tables left open end with the provision: the first paragraph after them is whatever
        // follows its text.
        while (depth_ > 0) closeTable(doc_.textLength());
    }

  private:
    // The text position of an entry. A position behind the paragraph cursor (below an
    // earlier entry's) acts at the cursor, and one past the provision's text at its end; never
    // before the last run, so the run list stays in strictly increasing order whatever the
    // stream says.
    qint32 runStart(quint16 position) const {
        // With base_ 100 and text length 200: position 5 with the cursor at 110 gives 110;
        // position 500 gives 200; and if the last run starts at 120, the result is 120.
        const qint32 wanted = std::max(base_ + static_cast<qint32>(position), P_.start);
        return std::max(std::min(wanted, doc_.textLength()), doc_.runs.back().start);
    }

    // Moves the paragraph cursor forward to target (never past the last used position),
    // starting a paragraph after every paragraph break on the way.
    void advance(qint32 target) {
        // Stopping one before the end keeps the look-ahead at P_.start + 1 inside the text.
        const qint32 last = doc_.textLength() - 1;
        const QChar* text = doc_.text.constData();
        while (P_.start < target && P_.start < last) {
            if (text[P_.start] == QChar(u'\r') && text[P_.start + 1] == QChar(u'\n')) {
                P_.start += 2;
                startParagraph();
            } else {
                ++P_.start;
            }
        }
    }

    void startParagraph() {
        // A paragraph inside a table records the last row and last cell of both the outermost and
        // innermost table; a row with no cell yet gives cell 255 through the unsigned wrap of size
        // 0 minus 1.
        if (depth_ > 0) {
            const tttable& outer = doc_.tables[outer_];
            const tttable& inner = doc_.tables[current_];
            P_.outerTable = static_cast<qint16>(outer_);
            P_.outerRow = static_cast<qint16>(outer.rows.size() - 1);
            P_.outerCell = static_cast<quint8>(outer.rows.back().cells.size() - 1);
            P_.innerTable = static_cast<qint16>(current_);
            P_.innerRow = static_cast<qint16>(inner.rows.size() - 1);
            P_.innerCell = static_cast<quint8>(inner.rows.back().cells.size() - 1);
        } else {
            P_.outerTable = -1;
            P_.outerRow = -1;
            P_.outerCell = 255;
        }
        // The same or an earlier start overwrites the last paragraph but keeps a picture an
        // earlier entry set there, since each entry clears P_.imageId at its end.
        tparagraph& last = doc_.paragraphs.back();
        if (last.start < P_.start) {
            doc_.appendParagraph(P_);
            return;
        }
        if (last.imageId != -1 && P_.imageId == -1) {
            // The picture keeps its alignment too: it was set by the same command.
            P_.imageId = last.imageId;
            P_.imageAlign = last.imageAlign;
        }
        last = P_;
    }

    // As for paragraphs, only a start beyond the last run appends, so runs stay strictly
    // increasing.
    void startRun() {
        trun& last = doc_.runs.back();
        if (last.start < R_.start) {
            doc_.appendRun(R_);
        } else {
            last = R_;
        }
    }

    // The current cell: the last cell of the current table's last row; null while that row
    // has none.
    ttcell* currentCell() {
        // Valid only while a table is open; openTable gives each table a first row, so rows.back()
        // exists.
        ttrow& row = doc_.tables[current_].rows.back();
        return row.cells.empty() ? nullptr : &row.cells.back();
    }

    // A cell whose start equals the cursor has no text and gets start -1; two TD commands at
    // position 50 leave the first with start -1.
    void emptyCellCheck(ttcell& cell) const {
        if (cell.start == P_.start) cell.start = -1;
    }

    // Codes not named here reach applyTableCommand only inside a table; outside one they are
    // ignored.
    void apply(const tformatcommand& command) {
        switch (command.code) {
            case fmt::kBold:
                R_.style |= kStyleBold;
                break;
            case fmt::kBoldOff:
                R_.style &= ~kStyleBold;
                break;
            case fmt::kItalic:
                R_.style |= kStyleItalic;
                break;
            case fmt::kItalicOff:
                R_.style &= ~kStyleItalic;
                break;
            case fmt::kUnderline:
                R_.style |= kStyleUnderline;
                break;
            case fmt::kUnderlineOff:
                R_.style &= ~kStyleUnderline;
                break;
            case fmt::kStrike:
                R_.style |= kStyleStrikeOut;
                break;
            case fmt::kStrikeOff:
                R_.style &= ~kStyleStrikeOut;
                break;
            case fmt::kSuperscript:
                R_.script = kScriptSuper;
                break;
            case fmt::kSubscript:
                R_.script = kScriptSub;
                break;
            case fmt::kScriptOff:
                R_.script = kScriptNormal;
                break;
            case fmt::kHref:
                R_.linkNo = static_cast<qint16>(command.u16(0));
                R_.isNote = 0;
                break;
            case fmt::kNote:
                R_.linkNo = static_cast<qint16>(command.u16(0));
                R_.isNote = 1;
                break;
            case fmt::kHrefEnd:
            case fmt::kNoteEnd:
                R_.linkNo = -1;
                R_.linkSuspect = 0;
                R_.linkExact = 0;
                R_.isNote = 0;
                break;
            case fmt::kHrefSuspect:
                R_.linkSuspect = 1;
                break;
            case fmt::kHrefExact:
                R_.linkExact = 1;
                break;
            case fmt::kNovel:
                // NOVEL marks runs only when novel_ is set; its closing code clears the mark
                // either way.
                if (novel_) {
                    R_.amended = 1;
                    doc_.hasAmended = true;
                }
                break;
            case fmt::kNovelOff:
                R_.amended = 0;
                break;
            case fmt::kFont:
                R_.font = command.u8(0);
                break;
            case fmt::kColor:
                R_.color = command.u32(0);
                break;
            case fmt::kFileRef:
                R_.fileId = static_cast<qint32>(command.u32(0));
                break;
            case fmt::kFileRefEnd:
                R_.fileId = -1;
                break;

            case fmt::kHalign: {
                static constexpr quint8 kAlign[] = {kAlignLeft, kAlignCenter, kAlignRight,
                                                    kAlignJustify};
                // Stored values 0 to 3 pick an alignment; anything else keeps the current one.
                const quint8 stored = command.u8(0);
                if (stored < 4) P_.align = kAlign[stored];
                break;
            }
            case fmt::kSpaceBefore:
                P_.spaceBefore = command.u16(0);
                break;
            case fmt::kSpaceAfter:
                P_.spaceAfter = command.u16(0);
                break;
            case fmt::kIndentA:
                P_.indentA = command.u16(0);
                break;
            case fmt::kIndentC:
                P_.indentC = command.u16(0);
                break;
            case fmt::kIndentD:
                P_.indentD = command.u16(0);
                break;
            case fmt::kIndentB:
                P_.indentB = command.u16(0);
                // The byte at offset 2 is made absolute by adding base_, like entry positions.
                P_.tabPos = base_ + command.u8(2);
                break;
            case fmt::kImage: {
                static constexpr quint8 kImageAlign[] = {kAlignLeft, kAlignCenter, kAlignRight};
                P_.imageId = static_cast<qint32>(command.u32(0));
                const quint8 stored = command.u8(4);
                if (stored < 3) P_.imageAlign = kImageAlign[stored];
                doc_.hasImages = true;
                break;
            }
            case fmt::kTable:
                openTable();
                break;
            default:
                if (depth_ > 0) applyTableCommand(command);
                break;
        }
    }

    void openTable() {
        // At the table limit or the 8-bit depth limit the TABLE is ignored.
        if (doc_.tableCount() >= kMaxTables || depth_ >= kMaxDepth) return;
        ++depth_;
        tttable table;
        table.depth = static_cast<quint8>(depth_);
        table.parentTable = static_cast<qint16>(current_);
        // A nested table records the parent's last row and last cell as the cell it sits in.
        if (current_ >= 0) {
            const tttable& parent = doc_.tables[current_];
            table.parentRow = static_cast<qint16>(parent.rows.size() - 1);
            table.parentCell = static_cast<quint8>(parent.rows.back().cells.size() - 1);
        } else {
            table.parentRow = -1;
            table.parentCell = 255;
        }
        table.provisionIndex = provisionIndex_;
        table.indent = 0;
        table.rows.reserve(kRowStep);
        table.rows.push_back(ttrow{});
        doc_.appendTable(table);
        const int index = doc_.tableCount() - 1;
        // outer_ follows only depth-1 tables; current_ names the innermost open table.
        if (depth_ == 1) outer_ = index;
        current_ = index;
    }

    void applyTableCommand(const tformatcommand& command) {
        tttable& table = doc_.tables[current_];
        switch (command.code) {
            case fmt::kTableEnd:
                // The table ends at the paragraph cursor, not at the entry position.
                closeTable(P_.start);
                break;
            case fmt::kRow:
                // Rows beyond kMaxRows are dropped, so their cells go into the last kept row.
                if (table.rows.size() < static_cast<size_t>(kMaxRows)) {
                    tdocument::appendRow(table, ttrow{});
                }
                break;
            case fmt::kCell:
                appendCell(table, command.u16(0));
                break;
            case fmt::kTableIndent:
                table.indent = command.u16(0);
                break;
            case fmt::kCellSpan:
                // Span, alignment and border need a current cell; before a row's first TD they are
                // ignored.
                if (ttcell* cell = currentCell()) {
                    cell->span = static_cast<qint16>(command.u16(0));
                    if (cell->span > 1) table.rows.back().hasSpan = 1;
                }
                break;
            case fmt::kCellValign:
                if (ttcell* cell = currentCell()) {
                    const quint8 stored = command.u8(0);
                    if (stored <= kValignBottom) cell->valign = stored;
                }
                break;
            case fmt::kCellBorder:
                if (ttcell* cell = currentCell()) {
                    for (int side = 0; side < 4; ++side) {
                        const quint8 stored = command.u8(side);
                        // Border values other than none, thick1 and thick2 become thin.
                        cell->border[side] = (stored == kBorderNone || stored == kBorderThick1 ||
                                              stored == kBorderThick2)
                                                 ? stored
                                                 : kBorderThin;
                    }
                }
                break;
            default:
                break;  // unknown codes and commands of no table meaning
        }
    }

    // Cells lie side by side from the table indent: indent 10 and widths 30 and 40 give x 10 and
    // 40, and a third cell would start at 80.
    void appendCell(tttable& table, quint16 width) {
        ttrow& row = table.rows.back();
        const size_t before = row.cells.size();
        if (before >= static_cast<size_t>(kMaxCells)) return;
        ttcell cell;
        cell.table = static_cast<qint16>(current_);
        cell.row = static_cast<qint16>(table.rows.size() - 1);
        cell.cell = static_cast<quint8>(before);
        cell.start = P_.start;
        cell.x = before == 0 ? table.indent : row.cells.back().x + row.cells.back().width;
        cell.width = width;
        tdocument::appendCell(row, cell);
        // The new cell closes the one before it, in this row or, for a row's first cell, at the
        // end of the previous row, so that cell can be checked for emptiness.
        if (before > 0) {
            emptyCellCheck(row.cells[before - 1]);
        } else if (table.rows.size() > 1) {
            ttrow& previous = table.rows[table.rows.size() - 2];
            if (!previous.cells.empty()) emptyCellCheck(previous.cells.back());
        }
    }

    void closeTable(qint32 endPos) {
        // The still-open last cell is checked, spans are resolved, and current_ returns to the
        // parent, -1 for an outermost table.
        tttable& table = doc_.tables[current_];
        table.endPos = endPos;
        if (ttcell* cell = currentCell()) emptyCellCheck(*cell);
        resolveSpans(table);
        current_ = table.parentTable;
        --depth_;
    }

    static void resolveSpans(tttable& table) {
        const qsizetype rowCount = static_cast<qsizetype>(table.rows.size());
        for (qsizetype r = 0; r < rowCount; ++r) {
            for (const ttcell& cell : table.rows[r].cells) {
                // A cell spanning n rows covers, in each of the next n - 1 rows clamped to the
                // table, the first cell with span 0 at the same x; span 3 at row 0 of a 2-row
                // table reaches only row 1.
                if (cell.span <= 1) continue;
                const qsizetype lastRow = std::min<qsizetype>(r + cell.span - 1, rowCount - 1);
                for (qsizetype r2 = r + 1; r2 <= lastRow; ++r2) {
                    for (ttcell& covered : table.rows[r2].cells) {
                        if (covered.span == 0 && covered.x == cell.x) {
                            covered.originRow = static_cast<qint16>(r);
                            covered.originCell = cell.cell;
                            break;
                        }
                    }
                }
            }
        }
    }

    tdocument& doc_;
    const qint32 base_;
    const qint32 provisionIndex_;
    const bool novel_;
    trun R_;
    tparagraph P_;
    int depth_ = 0;
    // current_ and outer_ start at -1; depth_ counts the open tables.
    int current_ = -1;
    int outer_ = -1;
};

}  // namespace

bool novelTakesEffect(qint32 amendmentDate, qint32 versionDate) {
    // A zero amendment date never takes effect; otherwise the two dates must match exactly.
    return amendmentDate != 0 && amendmentDate == versionDate;
}

void interpretProvision(tdocument& document, qint32 base, qint32 provisionIndex,
                        QByteArrayView format, bool novel) {
    // A fresh interpreter per provision, so no table or formatting state crosses provisions.
    tinterpreter(document, base, provisionIndex, novel).run(format);
}

qint32 appendProvision(tdocument& document, QByteArrayView storedText, QByteArrayView format,
                       qint32 provisionIndex, bool novel) {
    const qint32 base = document.appendStoredText(storedText);
    // Checked on the decoded text: an escape can swallow stored CR LF bytes, and a provision
    // whose last paragraph runs into the next provision's text would merge the two.
    const qint32 length = document.textLength() - base;
    // length < 2 also covers an empty provision, which gets just the CR LF.
    if (length < 2 || !document.isParagraphBreak(document.textLength() - 2)) {
        document.appendStoredText("\r\n");
    }
    interpretProvision(document, base, provisionIndex, format, novel);
    // base is where the provision's text starts in the document.
    return base;
}

}  // namespace kodex::viewer
