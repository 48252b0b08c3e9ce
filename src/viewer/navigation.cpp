// The viewer's jump targets and where the caret keys lead.
#include "viewer/navigation.h"

#include <algorithm>
#include <vector>

namespace kodex::viewer {

const QString kNoFurtherAmended = QStringLiteral("Není další novelizované místo");
const QString kAmendedNotBold = QStringLiteral(
    "Změněný text není zvýrazněn tučně\r\n(viz hlavní menu Různé / Jak zobrazit novelizovaná "
    "místa)");

// Finds the first run whose start lies beyond position and steps back one, which requires runs
// sorted by start. With runs starting at 1, 10 and 20, position 15 gives index 1 and position 0
// gives -1, which is raised to 0. An empty run list also gives 0, so callers that index runs check
// the count first, as targetAt does.
qint32 runIndexAt(const tdocument& document, qint32 position) {
    const auto& runs = document.runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                        [](qint32 p, const trun& run) { return p < run.start; });
    return std::max<qint32>(0, qint32(after - runs.begin()) - 1);
}

qint32 paragraphJump(const txzonerec& zone, qint32 position, bool forward) {
    const qint32 count = qint32(zone.provisions.size());
    // The scan starts from the provision holding position, so the provision the caret is already
    // in is never returned.
    const qint32 from = zone.provisionAt(position);
    const auto isParagraph = [&](qint32 i) {
        const tprovision& p = zone.provisions[size_t(i)];
        return p.depth >= 1 && p.depth <= 6 && p.kind == QLatin1Char('T');
    };
    if (forward) {
        for (qint32 i = from + 1; i < count; ++i)
            if (isParagraph(i)) return zone.provisions[size_t(i)].start;
    } else {
        for (qint32 i = from - 1; i >= 0; --i)
            if (isParagraph(i)) return zone.provisions[size_t(i)].start;
    }
    return -1;
}

// With runs [plain, amended, amended, plain, amended] and position in run 1, the first loop passes
// runs 1 and 2 and the second passes run 3, giving the start of run 4. From a plain run the first
// loop does nothing.
qint32 nextAmendedPlace(const tdocument& document, qint32 position) {
    const qint32 count = document.runCount();
    qint32 i = runIndexAt(document, position);
    while (i < count && document.runs[size_t(i)].amended) ++i;
    while (i < count && !document.runs[size_t(i)].amended) ++i;
    return i < count ? document.runs[size_t(i)].start : -1;
}

qint32 previousAmendedPlace(const tdocument& document, qint32 position) {
    // Starting from position - 1 means a caret standing at the start of a stretch finds the
    // stretch before it. With runs [plain, amended, amended, plain, amended] and the caret at run
    // 4's start, the scan goes back from run 3 to run 2, then over run 1, and returns run 1's
    // start.
    qint32 i = runIndexAt(document, position - 1);
    while (i >= 0 && !document.runs[size_t(i)].amended) --i;
    if (i < 0) return -1;
    while (i > 0 && document.runs[size_t(i - 1)].amended) --i;
    // A stretch that reaches back to run 0 is not reported.
    return i == 0 ? -1 : document.runs[size_t(i)].start;
}

// Uses the same search as runIndexAt, but without clamping, so -1 means no mark starts at or
// before position. Marks must be sorted by start.
qint32 hitMarkAt(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    const auto after =
        std::upper_bound(marks.begin(), marks.end(), position,
                         [](qint32 p, const thitmark& mark) { return p < mark.start; });
    return qint32(after - marks.begin()) - 1;
}

qint32 nextHit(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    const qint32 count = qint32(marks.size());
    const qint32 at = hitMarkAt(zone, position);
    qint32 i = at + 1;
    // Several marks can share one start. They are passed together so that the hit at the caret is
    // not returned again. Marks with starts 5, 5, 12 and 30, where only the one at 30 has word
    // number 1, lead from position 7 to 30.
    if (at >= 0)
        while (i < count && marks[size_t(i)].start == marks[size_t(at)].start) ++i;
    while (i < count && marks[size_t(i)].wordNo != 1) ++i;
    return i < count ? marks[size_t(i)].start : -1;
}

qint32 previousHit(const txzonerec& zone, qint32 position) {
    const auto& marks = zone.hitMarks;
    qint32 i = hitMarkAt(zone, position);
    if (i < 0) return -1;
    // When the caret stands inside the mark or right at its end, that mark is passed, so the jump
    // goes to an earlier hit rather than back to the start of this one.
    if (marks[size_t(i)].end >= position) --i;
    while (i >= 0 && marks[size_t(i)].wordNo != 1) --i;
    return i >= 0 ? marks[size_t(i)].start : -1;
}

ttarget targetAt(const txzonerec& zone, qint32 position) {
    ttarget target;
    const tdocument& document = zone.document;
    // Text positions start at 1, as the caret keys also keep. Outside the text, or without runs,
    // the target keeps all its -1 fields.
    if (position < 1 || position >= document.textLength() || document.runCount() == 0)
        return target;
    target.run = runIndexAt(document, position);
    const trun& run = document.runs[size_t(target.run)];
    target.provision = zone.provisionAt(position);
    target.linkNo = run.linkNo;
    target.exact = run.linkExact != 0;
    target.fileId = run.fileId;
    return target;
}

// ---- Caret keys ----

namespace {

bool blankAt(const tdocument& doc, qint32 position) {
    // Every code up to the space counts as blank, including CR, LF and tab.
    return doc.text.at(position).unicode() <= u' ';
}

// Without byWord, landing on the second character of a paragraph break moves one further back.
// With CR at 9 and LF at 10, caret 11 gives 9, so the break takes a single key press.
qint32 leftOf(const tdocument& doc, qint32 caret, bool byWord) {
    qint32 p = caret - 1;
    if (byWord) {
        while (p > 1 && blankAt(doc, p)) --p;
        while (p > 1 && !blankAt(doc, p - 1)) --p;
    } else if (p >= 1 && doc.isParagraphBreak(p - 1)) {
        --p;
    }
    return std::max(1, p);
}

// Without byWord, spaces before a break are skipped. With spaces at 5 and 6 and CR LF at 7 and 8,
// caret 5 goes to 9, the start of the next paragraph.
qint32 rightOf(const tdocument& doc, qint32 caret, qint32 last, bool byWord) {
    qint32 p = caret;
    if (byWord) {
        while (p < last && !blankAt(doc, p)) ++p;
        while (p < last && blankAt(doc, p)) ++p;
    } else {
        qint32 q = p;
        while (q < doc.textLength() && doc.text.at(q) == QLatin1Char(' ')) ++q;
        p = doc.isParagraphBreak(q) ? q + 2 : p + 1;
    }
    return std::min(p, last);
}

// The content left of a cell from the left edge of its table's container.
int cellContentLeft(tlayout& layout, const ttcell& cell) {
    int left = layout.px(cell.x) + layout.px(kCellPadding);
    // The left border width is added only for the row's first cell.
    if (cell.cell == 0) left += layout.borderWidthX(cell.border[ttcell::kLeft]);
    return left;
}

bool validCell(const tdocument& doc, qint16 table, qint16 row, quint8 cell) {
    if (table < 0 || table >= doc.tableCount()) return false;
    const tttable& t = doc.tables[size_t(table)];
    return row >= 0 && row < t.rowCount() && cell < t.rows[size_t(row)].cells.size();
}

// The left edge of a table's container (the text, or the content of the cell around it).
int containerLeft(tlayout& layout, qint16 table) {
    const tdocument& doc = layout.zone().document;
    int left = 0;
    // Bounded: damaged parent links must not loop.
    for (int depth = 0; depth <= kMaxTables && table >= 0 && table < doc.tableCount(); ++depth) {
        const tttable& t = doc.tables[size_t(table)];
        if (!validCell(doc, t.parentTable, t.parentRow, t.parentCell)) break;
        left += cellContentLeft(
            layout,
            doc.tables[size_t(t.parentTable)].rows[size_t(t.parentRow)].cells[t.parentCell]);
        table = t.parentTable;
    }
    return left;
}

// The walk of Up and Down through lines, cells and units; see verticalNeighbour.
class tverticalwalk {
  public:
    // The direction is reduced to a step of -1 or +1, so only its sign matters.
    tverticalwalk(tlayout& layout, int x, int direction)
        : layout_(layout), doc_(layout.zone().document), x_(x), step_(direction < 0 ? -1 : 1) {}

    tlineref fromLine(const tlineref& line) {
        const tparagraph& p = doc_.paragraphs[size_t(line.paragraph)];
        // Outside tables, the next or previous unit comes from the unit that holds the line's
        // start. Inside a cell, the line is looked up among the cell's items and the walk moves
        // one item in the direction of travel.
        if (p.outerTable < 0) {
            tunitref unit;
            unit.line = line;
            unit.position = layout_.line(line).start;
            return enterUnit(step_ > 0 ? layout_.nextUnit(unit) : layout_.previousUnit(unit));
        }
        if (!validCell(doc_, p.innerTable, p.innerRow, p.innerCell)) return {};
        const std::vector<tcellitem> list = items(p.innerTable, p.innerRow, p.innerCell);
        for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
            const tlineref& item = list[size_t(i)].line;
            if (item.paragraph == line.paragraph && item.line == line.line)
                return fromItem(p.innerTable, p.innerRow, p.innerCell, list, i + step_);
        }
        return {};
    }

  private:
    // The items are copied into a list so they can be indexed and stepped through.
    std::vector<tcellitem> items(qint16 table, qint16 row, quint8 cell) {
        std::vector<tcellitem> list;
        layout_.forEachCellItem(table, row, cell,
                                [&list](const tcellitem& item) { list.push_back(item); });
        return list;
    }

    // Item index of a cell's list, or beyond the cell when index is outside the list.
    tlineref fromItem(qint16 table, qint16 row, quint8 cell, const std::vector<tcellitem>& list,
                      qsizetype index) {
        // Leaving a cell downwards skips the rows its span covers. Using at least 1 keeps a span
        // of 0 from looping on the same row.
        if (index < 0 || index >= qsizetype(list.size())) {
            const qint16 span = doc_.tables[size_t(table)].rows[size_t(row)].cells[cell].span;
            return walkRows(table,
                            step_ > 0 ? qint16(row + std::max<qint16>(1, span)) : qint16(row - 1));
        }
        const tcellitem& item = list[size_t(index)];
        if (item.line.paragraph >= 0) return item.line;
        return enterTable(item.table);
    }

    tlineref enterTable(qint16 table) {
        const qint16 rows = doc_.tables[size_t(table)].rowCount();
        return walkRows(table, step_ > 0 ? 0 : qint16(rows - 1));
    }

    // From row on in the direction of the walk: the cell at x of each row.
    tlineref walkRows(qint16 table, qint16 row) {
        // visits_ belongs to the whole walk, so it also bounds the nested calls through enterTable
        // and leaveTable.
        if (++visits_ > kMaxVisits) return {};
        const tttable& t = doc_.tables[size_t(table)];
        // Cell boxes are measured from their table's container, so the caret's x is converted
        // first.
        const int x = x_ - containerLeft(layout_, table);
        while (row >= 0 && row < t.rowCount()) {
            const qint16 cellIndex = cellAtX(table, row, x);
            if (cellIndex < 0) {
                row = qint16(row + step_);
                continue;
            }
            qint16 r = row;
            quint8 c = quint8(cellIndex);
            const ttcell& cell = t.rows[size_t(r)].cells[c];
            // A covered cell has span 0 and an origin row above it. Going down from row 3 past an
            // origin at row 2 with span 3, the walk continues at max(4, 5) = 5.
            if (cell.span == 0 && cell.originRow >= 0 && cell.originRow < row &&
                validCell(doc_, table, cell.originRow, cell.originCell)) {
                const ttcell& origin = t.rows[size_t(cell.originRow)].cells[cell.originCell];
                if (step_ > 0) {
                    // The covering cell lies above: the walk goes on below it.
                    row = qint16(
                        std::max<int>(row + 1, cell.originRow + std::max<qint16>(1, origin.span)));
                    continue;
                }
                r = cell.originRow;
                c = cell.originCell;
            }
            const std::vector<tcellitem> list = items(table, r, c);
            if (!list.empty()) {
                // Going down the walk enters the cell's first item, going up its last item. An
                // item that is a nested table is entered from its matching edge.
                const tcellitem& item = step_ > 0 ? list.front() : list.back();
                if (item.line.paragraph >= 0) return item.line;
                return enterTable(item.table);
            }
            // An empty or covered cell holds no line: on past it.
            const qint16 span = t.rows[size_t(r)].cells[c].span;
            row = step_ > 0 ? qint16(r + std::max<qint16>(1, span)) : qint16(r - 1);
        }
        // With no row left in the direction of travel, the walk continues outside the table.
        return leaveTable(table);
    }

    // The cell of row whose box holds x (from the table's container); the first or the last
    // cell when x lies before or after them all; -1 for a row without cells.
    qint16 cellAtX(qint16 table, qint16 row, int x) {
        // When cells at x 0 to 100 and 100 to 200 exist, x 150 gives 1 and x 250 gives the last
        // cell, 1.
        const std::vector<ttcell>& cells = doc_.tables[size_t(table)].rows[size_t(row)].cells;
        if (cells.empty()) return -1;
        for (size_t c = 0; c < cells.size(); ++c)
            if (x >= layout_.px(cells[c].x) && x < layout_.px(cells[c].x + cells[c].width))
                return qint16(c);
        return x < layout_.px(cells.front().x) ? 0 : qint16(cells.size() - 1);
    }

    tlineref leaveTable(qint16 table) {
        const tttable& t = doc_.tables[size_t(table)];
        // A nested table continues with the item after or before it in the enclosing cell. A
        // top-level table continues from the unit of its last row going down, or its first row
        // going up.
        if (t.parentTable >= 0) {
            if (!validCell(doc_, t.parentTable, t.parentRow, t.parentCell)) return {};
            const std::vector<tcellitem> list = items(t.parentTable, t.parentRow, t.parentCell);
            for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
                if (list[size_t(i)].line.paragraph < 0 && list[size_t(i)].table == table)
                    return fromItem(t.parentTable, t.parentRow, t.parentCell, list, i + step_);
            return {};
        }
        if (t.rowCount() == 0) return {};
        tunitref unit;
        unit.table = table;
        unit.row = step_ > 0 ? qint16(t.rowCount() - 1) : 0;
        unit.position = layout_.unitPosition(unit);
        return enterUnit(step_ > 0 ? layout_.nextUnit(unit) : layout_.previousUnit(unit));
    }

    tlineref enterUnit(const tunitref& unit) {
        if (tlayout::isNone(unit)) return {};
        // A unit that is a table row is walked again as a row, so the cell at x is chosen.
        if (tlayout::isRow(unit)) return walkRows(unit.table, unit.row);
        return unit.line;
    }

    // Damaged tables could send the walk round in circles.
    static constexpr int kMaxVisits = 1 << 20;

    tlayout& layout_;
    const tdocument& doc_;
    const int x_;
    const int step_;
    int visits_ = 0;
};

}  // namespace

qint32 stepLeft(tlayout& layout, qint32 caret, bool byWord) {
    const tdocument& doc = layout.zone().document;
    // From each landing position inside a covered cell, the next step starts at the range's first
    // position so that the cell is passed as a whole. If the walk reaches 1 without a showable
    // position, the caret stays.
    if (caret > doc.textLength()) return caret;
    qint32 from = caret;
    while (from > 1) {
        const qint32 p = leftOf(doc, from, byWord);
        const auto covered = layout.coveredCellRange(p);
        if (!covered) return p;
        from = covered->first;
    }
    return caret;
}

qint32 stepRight(tlayout& layout, qint32 caret, qint32 last, bool byWord) {
    const tdocument& doc = layout.zone().document;
    if (caret < 0 || caret >= last || last > doc.textLength()) return caret;
    qint32 p = rightOf(doc, caret, last, byWord);
    // A covered range can lead straight into another, so the check repeats. A range that reaches
    // beyond last leaves the caret where it was.
    for (auto covered = layout.coveredCellRange(p); covered; covered = layout.coveredCellRange(p)) {
        if (covered->second > last) return caret;
        p = covered->second;
        if (byWord)
            while (p < last && blankAt(doc, p)) ++p;
    }
    return p;
}

int paragraphLeft(tlayout& layout, qint32 paragraph) {
    const tdocument& doc = layout.zone().document;
    // Returns 0 for a paragraph index outside the document.
    if (paragraph < 0 || paragraph >= doc.paragraphCount()) return 0;
    const tparagraph& p = doc.paragraphs[size_t(paragraph)];
    if (p.outerTable < 0 || !validCell(doc, p.innerTable, p.innerRow, p.innerCell)) return 0;
    const ttcell& cell =
        doc.tables[size_t(p.innerTable)].rows[size_t(p.innerRow)].cells[p.innerCell];
    return containerLeft(layout, p.innerTable) + cellContentLeft(layout, cell);
}

tlineref verticalNeighbour(tlayout& layout, const tlineref& line, int x, int direction) {
    if (!layout.validLine(line) || direction == 0) return {};
    // Each call builds a new walk, so its visit count starts at zero.
    return tverticalwalk(layout, x, direction).fromLine(line);
}

}  // namespace kodex::viewer
