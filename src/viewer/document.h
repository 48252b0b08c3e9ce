// The document model of a viewer: the decoded text of the provisions it shows, one after the
// other, with the character runs, paragraphs and tables the format interpreter builds from
// their format streams.
//
// The model cannot paint and knows no window; the layout (lines of a paragraph, heights of a
// row) is cached in the records it belongs to, keyed by the paint device, width and zoom it was
// computed for. Records refer to one another by index, never by pointer, because the lists
// grow while an act loads. The lists never shrink while a document is loaded and grow in large
// fixed steps, so an act of tens of thousands of paragraphs loads without repeated copying.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class QPaintDevice;

namespace kodex::viewer {

// Growth steps and initial capacities of the document's lists.
constexpr qsizetype kTextStep = 102400;
constexpr qsizetype kRunStep = 81920;
constexpr qsizetype kParagraphStep = 40960;
// The paragraph step of the found-text view of a search over all versions.
constexpr qsizetype kParagraphStepLarge = 102400;
constexpr qsizetype kTableStep = 32;
constexpr qsizetype kRowStep = 32;
constexpr qsizetype kCellStep = 8;
constexpr qsizetype kLineStep = 64;

// The most tables a document, rows a table and cells a row can hold: table and row indexes are
// 16-bit signed values and cell indexes 8-bit values whose 255 means "none". Commands that
// would go beyond are ignored.
constexpr int kMaxTables = 32767;
constexpr int kMaxRows = 32767;
constexpr int kMaxCells = 255;

// Bits of trun::style.
constexpr quint8 kStyleBold = 1;
constexpr quint8 kStyleItalic = 2;
constexpr quint8 kStyleUnderline = 4;
constexpr quint8 kStyleStrikeOut = 8;

// trun::script.
constexpr quint8 kScriptNormal = 0;
constexpr quint8 kScriptSuper = 1;
constexpr quint8 kScriptSub = 2;

// tparagraph::align (note: not the stored HALIGN numbering, which swaps centre and right).
constexpr quint8 kAlignLeft = 0;
constexpr quint8 kAlignRight = 1;
constexpr quint8 kAlignCenter = 2;
constexpr quint8 kAlignJustify = 3;

// ttcell::valign.
constexpr quint8 kValignTop = 0;
constexpr quint8 kValignMiddle = 1;
constexpr quint8 kValignBottom = 2;

// ttcell::border values.
constexpr quint8 kBorderNone = 0;
constexpr quint8 kBorderThin = 1;
constexpr quint8 kBorderThick1 = 2;
constexpr quint8 kBorderThick2 = 3;

// The font size of all text, in twips (10 pt).
constexpr quint16 kTextSize = 200;

// A laid-out line of a paragraph, made by the layout for one paint device, width and zoom.
// Pixel values are 16-bit: a line is at most 32767 pixels high.
struct tline {
    qint32 start = 0;      // first text position of the line
    qint32 tabPos = -1;    // position at which the line jumps to the HINDENT_B tab; -1 none
    qint32 end = -1;       // last text position drawn (trailing spaces excluded)
    qint32 runIndex = 0;   // run that holds start
    qint32 paraIndex = 0;  // paragraph index
    // Height in pixels, including the space above and below, the group gap and the picture.
    qint16 height = 0;
    qint16 spaceAbove = 0;      // VINDENT_BEFORE in pixels (first line only)
    qint16 spaceBelow = 0;      // VINDENT_AFTER in pixels (last line only)
    qint16 indent = 0;          // left indent in pixels
    qint16 tabX = 0;            // x of the tab from the indent
    qint16 width = 0;           // width of the text of the line from the indent
    qint16 spacesWidth = 0;     // width of the inner runs of spaces (stretched when justified)
    qint16 avail = 0;           // available width: text width - HINDENT_D - indent
    quint8 align = kAlignLeft;  // a justified paragraph's last line is left-aligned
    // The line carries its paragraph's picture (tparagraph::bitmap) above its text, this many
    // pixels high on the line's device.
    bool picture = false;
    qint16 pictureHeight = 0;
    // The line carries the gap above a group of the found-text view, this many pixels high.
    bool gap = false;
    qint16 gapHeight = 0;
};

// Character attributes from `start` up to the next run's start.
struct trun {
    qint32 start = 0;
    quint8 style = 0;
    quint8 script = kScriptNormal;
    quint8 font = 0;
    quint16 size = kTextSize;
    quint32 color = 0;   // COLORREF: byte 0 red, 1 green, 2 blue
    qint16 linkNo = -1;  // ICO of the link or note mark; -1 none
    quint8 linkSuspect = 0;
    quint8 linkExact = 0;
    quint8 isNote = 0;
    quint8 amended = 0;
    qint32 fileId = -1;  // attached file; -1 none
    // Index of the paragraph that contains start; -1 none (entry 0, and until loading sets it).
    qint32 para = -1;
    qint32 underlineOffset = 0;
    qint32 underlineSize = 0;
};

// Paragraph attributes from `start` up to the next paragraph's start.
struct tparagraph {
    qint32 start = 0;
    qint32 tabPos = -1;  // text position from which indentB applies; -1 none
    quint16 indentA = 0;
    quint16 indentB = 0;
    quint16 indentC = 0;
    quint16 indentD = 0;
    quint8 align = kAlignLeft;
    quint16 spaceBefore = 0;
    quint16 spaceAfter = 0;

    // The layout cache: lines for (layoutDc, layoutWidth, layoutZoom).
    std::vector<tline> lines;
    qint32 lineCount = 0;
    const QPaintDevice* layoutDc = nullptr;
    quint16 layoutWidth = 0;
    quint16 layoutZoom = 0;

    qint32 imageId = -1;
    // The loaded picture: nullopt until first needed; a null image is an empty picture.
    std::optional<QImage> bitmap;
    // The stored JPEG bytes of the loaded picture; empty when it is not a JPEG.
    QByteArray jpeg;
    quint8 imageAlign = kAlignLeft;  // 0 left, 1 right, 2 center

    qint16 outerTable = -1;
    qint16 outerRow = 0;
    quint8 outerCell = 255;
    qint16 innerTable = 0;
    qint16 innerRow = 0;
    quint8 innerCell = 0;

    // Index of the provision in the viewer's provision list; -1 none (entry 0, and until
    // loading sets it).
    qint32 provision = -1;
};

// A cell of a table row.
struct ttcell {
    qint16 table = 0;
    qint16 row = 0;
    quint8 cell = 0;
    qint32 start = -1;        // first paragraph of the cell; -1 for an empty cell
    qint32 x = 0;             // left edge in twips from the text's left edge
    quint16 width = 0;        // twips
    qint16 span = 1;          // rows spanned; 0 for a cell covered by a cell above
    qint16 originRow = -1;    // covered cell: the row of the cell covering it
    quint8 originCell = 255;  // covered cell: that cell's index
    quint8 valign = kValignTop;
    quint8 border[4] = {kBorderThin, kBorderThin, kBorderThin, kBorderThin};  // T, L, R, B

    static constexpr int kTop = 0;
    static constexpr int kLeft = 1;
    static constexpr int kRight = 2;
    static constexpr int kBottom = 3;
};

struct ttrow {
    std::vector<ttcell> cells;
    quint8 hasSpan = 0;  // a cell of the row spans more than one row
    // The layout cache: heights and what they were computed for.
    qint32 fullHeight = 0;
    qint32 baseHeight = 0;
    const QPaintDevice* fullDc = nullptr;
    qint32 fullZoom = 0;
    const QPaintDevice* baseDc = nullptr;
    qint32 baseZoom = 0;

    qint16 cellCount() const { return static_cast<qint16>(cells.size()); }
};

struct tttable {
    std::vector<ttrow> rows;
    qint32 endPos = 0;   // first paragraph after the table
    quint16 indent = 0;  // THINDENT, twips
    quint8 depth = 1;    // 1 for a table not inside another
    qint16 parentTable = -1;
    qint16 parentRow = -1;
    quint8 parentCell = 255;
    qint32 provisionIndex = -1;  // provision (viewer's list) in which the table starts

    qint16 rowCount() const { return static_cast<qint16>(rows.size()); }
};

// One viewer's document: the text buffer and the lists, each with the default record at
// index 0 where the model has one.
class tdocument {
  public:
    // A cleared document (see clear).
    explicit tdocument(qsizetype paragraphStep = kParagraphStep);

    // Empties the document: the text is one space at position 0 (belonging to no provision),
    // the paragraph and run lists hold only their default records, no tables, both flags off.
    // Capacities go back to their initial values; paragraphStep is the paragraph list's
    // growth step from now on.
    void clear(qsizetype paragraphStep = kParagraphStep);

    // Appends a provision's stored text, decoded, at the end of the text buffer, growing it to
    // the next multiple of kTextStep above the needed length when needed. Returns the position
    // of its first code unit (the base position of its format stream).
    qint32 appendStoredText(QByteArrayView stored);

    // Appends to the lists, growing capacity in the list's step when it is full.
    void appendRun(const trun& run);
    void appendParagraph(const tparagraph& paragraph);
    void appendTable(const tttable& table);
    static void appendRow(tttable& table, const ttrow& row);
    static void appendCell(ttrow& row, const ttcell& cell);
    static void appendLine(tparagraph& paragraph, const tline& line);

    // True when a paragraph break (CR at position, LF after it inside the used text) begins at
    // position.
    bool isParagraphBreak(qint32 position) const;

    qint32 textLength() const { return static_cast<qint32>(text.size()); }
    qint32 runCount() const { return static_cast<qint32>(runs.size()); }
    qint32 paragraphCount() const { return static_cast<qint32>(paragraphs.size()); }
    qint32 tableCount() const { return static_cast<qint32>(tables.size()); }
    qsizetype paragraphStep() const { return paragraphStep_; }

    // Text buffer: the used length is text.size(); capacity grows in kTextStep.
    QString text;
    std::vector<trun> runs;
    std::vector<tparagraph> paragraphs;
    std::vector<tttable> tables;
    // A NOVEL command took effect somewhere in the document.
    bool hasAmended = false;
    // An IMAGE command occurred somewhere in the document.
    bool hasImages = false;

  private:
    qsizetype paragraphStep_ = kParagraphStep;
};

}  // namespace kodex::viewer
