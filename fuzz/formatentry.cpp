// The shared fuzz entry for stored text and format streams.
//
// Input layout: byte 0 holds flags (bit 0: NOVEL takes effect, bit 1: the first provision's
// text is given as it is instead of ending in CR LF); bytes 1-2 the text length (little-endian,
// taken modulo what remains); then the text; the rest is the format stream.
#include "formatentry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "viewer/checker.h"
#include "viewer/document.h"
#include "viewer/formatdump.h"
#include "viewer/interpreter.h"
#include "viewer/storedtext.h"

namespace kodex::fuzz {

namespace {

using namespace kodex::viewer;

// Prints which invariant broke and aborts, so the fuzzer records the input as a crash; an abort
// cannot be caught by anything on the way up.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "document invariant broken: %s\n", what);
    std::abort();
}

void require(bool condition, const char* what) {
    if (!condition) broken(what);
}

// Counts characters and separators instead of keeping lines, so the checker runs its whole
// reporting path without output growing over a long fuzz run.
class tnulllog : public tchecklog {
  public:
    void line(const QString& text) override { characters += text.size(); }
    void separator() override { ++separators; }
    qsizetype characters = 0;
    int separators = 0;
};

// Checks only row and cell bounds; the caller must already have checked that the table index is
// valid, as each call site here does.
void checkCell(const tdocument& doc, int table, int row, int cell) {
    const tttable& t = doc.tables[table];
    require(row >= 0 && row < t.rowCount(), "row index");
    require(cell >= 0 && cell < t.rows[row].cellCount(), "cell index");
}

// Everything layout and painting will rely on: ordered lists, indexes that point at records.
void checkInvariants(const tdocument& doc) {
    // Each run after the first must start strictly after the one before and no later than the
    // text's end; the same rule holds for paragraphs below.
    const qint32 length = doc.textLength();
    for (qint32 i = 1; i < doc.runCount(); ++i) {
        require(doc.runs[i - 1].start < doc.runs[i].start, "runs in increasing order");
        require(doc.runs[i].start <= length, "run inside the text");
    }
    for (qint32 i = 1; i < doc.paragraphCount(); ++i) {
        const tparagraph& p = doc.paragraphs[i];
        require(doc.paragraphs[i - 1].start < p.start, "paragraphs in increasing order");
        require(p.start <= length, "paragraph inside the text");
        // An outer table of -1 marks a paragraph outside any table, so its table fields are not
        // checked.
        if (p.outerTable == -1) continue;
        require(p.outerTable >= 0 && p.outerTable < doc.tableCount(), "outer table");
        require(p.innerTable >= 0 && p.innerTable < doc.tableCount(), "inner table");
        const tttable& outer = doc.tables[p.outerTable];
        const tttable& inner = doc.tables[p.innerTable];
        require(p.outerRow >= 0 && p.outerRow < outer.rowCount(), "outer row");
        require(p.innerRow >= 0 && p.innerRow < inner.rowCount(), "inner row");
        // A cell of 255 stands for no particular cell, so only the row is checked then.
        if (p.outerCell != 255) checkCell(doc, p.outerTable, p.outerRow, p.outerCell);
        if (p.innerCell != 255) checkCell(doc, p.innerTable, p.innerRow, p.innerCell);
    }
    for (qint32 t = 0; t < doc.tableCount(); ++t) {
        const tttable& table = doc.tables[t];
        // A parent index below t means parents come before their nested tables, so every depth can
        // be checked in one pass: a table inside a depth-1 table must have depth 2.
        require(table.rowCount() >= 1, "a table has a row");
        require(table.endPos > 0 && table.endPos <= length, "table end inside the text");
        if (table.parentTable != -1) {
            require(table.parentTable >= 0 && table.parentTable < t, "parent table before");
            require(table.depth == doc.tables[table.parentTable].depth + 1, "depth");
            if (table.parentCell != 255) {
                checkCell(doc, table.parentTable, table.parentRow, table.parentCell);
            }
        } else {
            require(table.depth == 1, "depth of an outer table");
        }
        for (qint16 r = 0; r < table.rowCount(); ++r) {
            const ttrow& row = table.rows[r];
            for (qint16 c = 0; c < row.cellCount(); ++c) {
                const ttcell& cell = row.cells[c];
                require(cell.table == t && cell.row == r && cell.cell == c, "cell coordinates");
                // A start of -1 means the cell has no start of its own.
                require(cell.start == -1 || (cell.start > 0 && cell.start <= length), "cell start");
                // A cell with an origin row is covered by a merged cell from a row above, which
                // must itself be a valid cell.
                if (cell.originRow != -1) {
                    require(cell.originRow < r, "covering cell above");
                    checkCell(doc, t, cell.originRow, cell.originCell);
                }
            }
        }
    }
}

}  // namespace

void runFormatInput(const std::uint8_t* data, std::size_t size) {
    // Shorter inputs lack the flag byte and the two length bytes, so they are ignored.
    if (size < 3) return;
    const bool novel = data[0] & 1;
    const bool rawText = data[0] & 2;
    const std::size_t rest = size - 3;
    // Example: bytes 0x10, 0x01 give 272; with 100 bytes left, 272 % 101 = 70, so the text takes
    // 70 bytes and the format stream 30. Taking the modulo of rest + 1 lets the text take all
    // remaining bytes.
    const std::size_t textSize = rest == 0 ? 0 : (data[1] | (data[2] << 8)) % (rest + 1);
    const QByteArrayView text(reinterpret_cast<const char*>(data + 3),
                              static_cast<qsizetype>(textSize));
    const QByteArrayView format(reinterpret_cast<const char*>(data + 3 + textSize),
                                static_cast<qsizetype>(rest - textSize));

    const QString decoded = decodeStoredText(text);
    require(decoded.size() == decodedLength(text), "decoded length");
    require(encodeText(decoded).size() == decoded.size(), "one byte per code unit");

    // One document for every input, as a viewer keeps one: clearing it must leave nothing of
    // the previous input behind (and spares allocating the lists' large initial capacities).
    static tdocument doc;
    doc.clear();
    // The raw path appends the text unchanged and interprets it at the offset it landed on,
    // skipping the CR LF ending that appendProvision adds.
    if (rawText) {
        const qint32 base = doc.appendStoredText(text);
        interpretProvision(doc, base, 0, format, novel);
    } else {
        appendProvision(doc, text, format, 0, novel);
    }
    // The second provision flips the flag, so every input is interpreted both with and without
    // NOVEL taking effect.
    appendProvision(doc, text, format, 1, !novel);
    checkInvariants(doc);

    tnulllog log;
    // Even ids answer true and odd ids false, so both answers of the predicate are reached; two
    // provisions are checked before the shared-image report.
    tprovisionchecker checker(log, [](qint32 id) { return (id & 1) == 0; });
    checker.check(QStringLiteral("fuzz"), 1, text, format);
    checker.check(QStringLiteral("fuzz"), 2, text, format);
    checker.reportSharedImages();

    // Dumps both ways with two fonts; either listing must end in its "***" verdict line.
    const QString full = dumpFormat(text, format, true, QStringLiteral("Times New Roman"));
    const QString tables = dumpFormat(text, format, false, QStringLiteral("Arial"));
    require(full.endsWith(QStringLiteral("***\r\n")) && tables.endsWith(QStringLiteral("***\r\n")),
            "listing ends with its verdict");
}

}  // namespace kodex::fuzz
