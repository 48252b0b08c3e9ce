// The layout of a viewer's document for one paint device, text width and zoom: the lines of
// paragraphs, the geometry and heights of table rows and cells, and the display units (lines
// outside tables and rows of outermost tables) that the screen and the printer stack up.
//
// Nothing is laid out ahead of need. A paragraph is broken into lines when something first
// asks for one of its lines, and the lines stay in the paragraph, keyed by the device, width
// and zoom they were made for; a row keeps its heights likewise. Changing the width or the
// zoom therefore costs nothing until a paragraph is looked at again. What the key cannot see
// (the text font, whether amended text is bold, a device that died and left its address to a
// new one) is dropped with forget().
//
// Lengths of the model are twips; everything here is in pixels of the device: px(t) is
// t x dpi x zoom / (1440 x 100), rounded half to even.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

#include "viewer/amended.h"
#include "viewer/picture.h"
#include "viewer/runfonts.h"
#include "viewer/zone.h"

class QPaintDevice;

namespace kodex::viewer {

// The cell padding on every side, twips.
constexpr int kCellPadding = 20;
// The space of the found-text view above a group, twips (10 pt).
constexpr int kGroupGap = 200;

// The paint device a layout is made for.
struct tlayoutdevice {
    // The cache key of the lines and heights; never dereferenced by the layout.
    const QPaintDevice* device = nullptr;
    int dpiX = 96;
    int dpiY = 96;
    // The resolution of the screen: a picture is as many pixels on the screen as it has, and
    // is scaled from this resolution to the device's.
    int screenDpiX = 96;
    int screenDpiY = 96;
    // A screen shows links in blue and underlined, paints backgrounds, the current line and
    // the selection; a printer does none of that.
    bool screen = true;

    // The device's own logical resolution; the screen's resolution is the same unless given.
    static tlayoutdevice of(const QPaintDevice* device, bool screen, int screenDpiX = 0,
                            int screenDpiY = 0);
};

// What the layout asks of the program.
struct tlayouthooks {
    // The picture of an IMAGE command; nullopt when there is none. Unset: no pictures.
    std::function<std::optional<tpicture>(qint32 imageId)> loadPicture;
    // Whether suspect link linkNo of provision provisionIndex can be followed. Unset: every
    // suspect link is taken as sound.
    std::function<bool(qint32 provisionIndex, qint32 linkNo)> checkSuspectLink;
};

// A piece of a laid-out line, as the painter draws it and the caret measures it.
struct tlinepiece {
    enum tkind : quint8 {
        text,    // characters of one run drawn at their natural width (spaces included)
        spaces,  // inner spaces of a justified line, stretched to width
        tab,     // the jump to the HINDENT_B tab: no characters
    };
    tkind kind = text;
    qint32 start = 0;    // first position
    qint32 end = 0;      // position after the last
    qint32 run = 0;      // run of the characters
    int x = 0;           // left edge from the text's left edge (alignment included)
    int width = 0;       // drawn width
    int natural = 0;     // measured width (the same as width except for stretched spaces)
    bool space = false;  // the characters are spaces
};

// The box of a cell in its row, x from the left edge of the table's container (the text's
// left edge, or the content of the cell that holds a nested table), y from the row's top.
struct tcellbox {
    int left = 0;
    int right = 0;   // exclusive
    int top = 0;     // the 20 twips above row 0 are outside the box
    int bottom = 0;  // exclusive: top + the cell's full height minus that space
    // The widths of the borders the cell owns (0 for sides it does not own) and whether each
    // is drawn: every cell owns its right and bottom borders, the first cell of a row also its
    // left one, cells of row 0 also their top one.
    int borderTop = 0, borderLeft = 0, borderRight = 0, borderBottom = 0;
    bool drawTop = false, drawLeft = false, drawRight = false, drawBottom = false;
    int contentLeft = 0;  // x of the content
    int contentTop = 0;   // y of the content before vertical alignment
    int contentWidth = 0;
    int contentHeight = 0;  // the content height of the model (paddings and borders included)
    int valignShift = 0;    // added to contentTop by the vertical alignment
};

// One item of a cell's content: a line of one of its paragraphs, or a nested table. y is from
// the top of the content (the first line's top).
struct tcellitem {
    tlineref line;      // a line; paragraph -1 for a nested table
    qint16 table = -1;  // the nested table
    int y = 0;
    int height = 0;
};

class tlayout {
  public:
    // Lays zone out for device at zoom (percent) and text width (pixels, the width paragraphs
    // outside tables are broken to). textFont is the typeface of font number 0 and rule says
    // when amended text is bold. Forgets every line and height zone holds: they may be from a
    // device that lived at the same address.
    tlayout(txzonerec& zone, const tlayoutdevice& device, int zoom, int textWidth,
            const QString& textFont, const tnovelsrule& rule, tlayouthooks hooks = {});

    txzonerec& zone() { return *zone_; }
    const tlayoutdevice& device() const { return device_; }
    int zoom() const { return zoom_; }
    int textWidth() const { return textWidth_; }

    // Another document: every lookup from now on is in zone, whose cached lines are kept when
    // forgetCache is false (a state this layout made earlier, back from the history) and they
    // were made for the current text font and bold rule; otherwise they are dropped.
    void setZone(txzonerec& zone, bool forgetCache);
    // New keys: lines follow lazily through their keys. setZoom also makes new fonts.
    void setTextWidth(int width);
    void setZoom(int zoom);
    // What the keys cannot see: both drop every line and height.
    void setTextFont(const QString& textFont);
    void setNovelsRule(const tnovelsrule& rule);
    // Drops the lines of every paragraph and the heights of every row of the zone, and marks
    // the zone as laid out for the current text font and bold rule.
    void forget();
    // The text font and bold rule as the zone records them (txzonerec::layoutLook).
    QString look() const;

    // Twips to pixels, horizontally and vertically.
    int px(int twips) const;
    int pxY(int twips) const;

    // ---- Paragraphs and lines ----

    // The paragraph that holds position (the one whose start is the last at or before it).
    qint32 paragraphAt(qint32 position) const;
    // The paragraph with its lines for the current keys (laid out now when they differ).
    const tparagraph& laidOut(qint32 paragraph);
    // The line that holds position (the last line of its paragraph starting at or before it);
    // paragraph -1 for a position outside the text.
    tlineref lineAt(qint32 position);
    // A line of a laid-out paragraph; the reference must be valid.
    const tline& line(const tlineref& ref) const;
    bool validLine(const tlineref& ref) const;
    // The text height of a line: its height without the space above and below, the gap and
    // the picture.
    int textHeight(const tline& line) const;

    // The pieces of a laid-out line, left to right: text pieces (one class of characters of
    // one run), stretched spaces of a justified line, and the tab jump. x counts from the
    // text's left edge (x + indent) and includes the right or centred alignment.
    void forEachPiece(const tline& line, const std::function<void(const tlinepiece&)>& visit);
    // The x (from the text's left edge, as forEachPiece) where position starts in the line; the
    // end of the text for positions after it.
    int xOfPosition(const tline& line, qint32 position);
    // The position whose drawn extent holds x in the line; line.end + 1 past the last
    // character, line.start before the first.
    qint32 positionAtX(const tline& line, int x);

    // ---- Runs and fonts ----

    qint32 runAt(qint32 position) const;
    // The position after the last character of run index.
    qint32 runEnd(qint32 index) const;
    // The font a run is drawn in. A suspect link is checked first: when it cannot be followed,
    // the run stops being a link; either way it stops being suspect.
    trunfont& fontOf(qint32 runIndex);
    // Whether the run stands raised (superscript and note marks), drawn as a link (links and
    // attached-file references, on a screen only), underlined, struck out.
    bool raised(const trun& run) const { return run.script == kScriptSuper || isNoteMark(run); }
    bool isNoteMark(const trun& run) const { return run.linkNo != -1 && run.isNote != 0; }
    bool drawnAsLink(const trun& run) const;
    bool underlined(const trun& run) const;
    // The colour of the run's text on this device (before hits and selection).
    quint32 textColor(const trun& run) const;
    tfontcache& fonts() { return fonts_; }

    // ---- Tables ----

    // The pixel width of a border type, across (vertical borders) or along (horizontal ones).
    int borderWidthX(quint8 type) const;
    int borderWidthY(quint8 type) const;
    static bool borderDrawn(quint8 type) { return type != kBorderNone; }
    // Heights of a row: with the excess of cells that span rows, and without.
    int rowFullHeight(qint16 table, qint16 row);
    int rowBaseHeight(qint16 table, qint16 row);
    // The sum of the full heights of the rows a cell spans (0 for a covered cell).
    int cellFullHeight(qint16 table, qint16 row, quint8 cell);
    // The content height of a cell as the model defines it: its paragraphs' lines and nested
    // tables, the paddings, its bottom border, and for row 0 the table's space and top border.
    int cellContentHeight(qint16 table, qint16 row, quint8 cell);
    // The width a cell's paragraphs are broken to.
    int cellContentWidth(qint16 table, qint16 row, quint8 cell) const;
    // The box of a cell (see tcellbox).
    tcellbox cellBox(qint16 table, qint16 row, quint8 cell);
    // The content of a cell top to bottom: lines of its paragraphs and its nested tables (each
    // nested table once, as tall as its rows).
    void forEachCellItem(qint16 table, qint16 row, quint8 cell,
                         const std::function<void(const tcellitem&)>& visit);
    // The full height of a whole table (a nested table's height in its cell).
    int tableHeight(qint16 table);
    // The text range [first, end) of the covered cell (span 0) that holds position: the
    // outermost such cell when cells nest. nullopt when no cell around position is covered.
    // Covered cells are never drawn, so the caret must not stand in this range.
    std::optional<std::pair<qint32, qint32>> coveredCellRange(qint32 position) const;

    // ---- Display units ----

    static bool isNone(const tunitref& unit) { return unit.line.paragraph < 0 && unit.table < 0; }
    static bool isRow(const tunitref& unit) { return unit.table >= 0; }
    static bool sameUnit(const tunitref& a, const tunitref& b);
    // The unit that holds position: its line, or for a paragraph in a table the row of the
    // outermost table; none for positions before 1 (the leading space) or past the text.
    tunitref unitAt(qint32 position);
    tunitref firstUnit();
    tunitref lastUnit();
    tunitref nextUnit(const tunitref& unit);
    tunitref previousUnit(const tunitref& unit);
    int unitHeight(const tunitref& unit);
    // The position of a unit: its line's start, or for a row the start of its first cell with
    // span 1 (see the source for rows without such a cell).
    qint32 unitPosition(const tunitref& unit);
    // A unit made again from its position for the current keys (lines of an old width are
    // gone); none when it has no position.
    tunitref refresh(const tunitref& unit);

  private:
    void layParagraph(qint32 index);
    int paragraphWidth(const tparagraph& paragraph) const;
    qint32 cellEnd(qint16 table, qint16 row, quint8 cell) const;
    qint32 rowPosition(qint16 table, qint16 row) const;
    qint32 tableFirstPosition(qint16 table) const;
    qint16 childTableOf(qint16 table, qint32 paragraph) const;
    bool boldOf(const trun& run) const;
    void checkSuspect(trun& run);

    txzonerec* zone_;
    tlayoutdevice device_;
    int zoom_;
    int textWidth_;
    QString textFont_;
    tnovelsrule rule_;
    tlayouthooks hooks_;
    tfontcache fonts_;
    std::vector<tline> scratch_;
};

}  // namespace kodex::viewer
