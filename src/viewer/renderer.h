// The renderer: paints laid-out lines, table rows and the gutter with a QPainter, for the
// screen and for the printer alike. It knows nothing of scroll bars, strips or events; the
// caller says where a line or a row goes.
//
// On a screen every pixel of a line's box is painted (the backgrounds are part of the text),
// so a window never needs its background erased: the current line is silver, the selection
// navy, hit marks black on 0x807CFF, links blue and underlined. On a printer nothing but the
// text, pictures and borders is drawn.
#pragma once

#include <QColor>
#include <QImage>
#include <QtGlobal>
#include <array>
#include <functional>

#include "viewer/layout.h"

class QPainter;

namespace kodex::viewer {

// The fixed colours of the viewer.
namespace viewercolors {
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(0xC0, 0xC0, 0xC0);  // current line, gutter
const QColor kNavy(0, 0, 0x80);          // selection
const QColor kHit(0xFF, 0x7C, 0x80);     // hit marks and the group band (COLORREF 0x807CFF)
const QColor kLink(0, 0, 0xFF);          // links (COLORREF 0xFF0000)
}  // namespace viewercolors

// The marks the gutter shows beside the first line of a provision.
struct tprovisionmarks {
    qint8 bookmark = -1;  // 0 to 9; -1 none
    bool note = false;
    bool referred = false;
    bool caseReferred = false;
};

// The gutter pictures: w pixels wide slots; bookmark digits 0 to 9, the note, references and
// case-law references marks.
struct tgutterpictures {
    int width = 12;
    std::array<QImage, 10> bookmarks;
    QImage note;
    QImage references;
    QImage caseLaw;
};

// What a screen shows besides the document: the caret's line and the selection come from the
// zone; this says whether to show them.
struct tpaintoptions {
    bool currentLine = true;  // paint the caret's line silver
    bool selection = true;
    bool hits = true;
};

class trenderer {
  public:
    explicit trenderer(tlayout& layout);

    tlayout& layout() { return *layout_; }
    void setOptions(const tpaintoptions& options) { options_ = options; }
    const tpaintoptions& options() const { return options_; }

    // The colour of a provision's background (the first background colour for -1).
    QColor provisionBackground(qint32 provision) const;
    // The background of the last provision of the document (the first colour without one).
    QColor lastBackground() const;

    // While deferred, the glyphs of the lines painted are gathered by font and colour and
    // drawn only by flushGlyphs: a window of lines is drawn in a few calls instead of one a
    // line, and a glyph reaching out of its line is not cut by the next line's background.
    // Otherwise each line draws its glyphs when it is painted.
    void setDeferGlyphs(bool defer) { deferGlyphs_ = defer; }
    void flushGlyphs(QPainter& painter);

    // Paints a laid-out line with its box's top-left corner at (x, y). On a screen the line's
    // whole box is painted, from x to the right limit, and on to rightEdge when fillToRight.
    void paintLine(QPainter& painter, const tlineref& ref, int x, int y, bool fillToRight,
                   int rightEdge);

    // Paints row of table with the row's top at top and the table's container left edge at
    // left. atTop: the row stands at the top of the window, so cells covered by a cell of a
    // row above it make that cell draw itself, shifted up. rightEdge is where a screen's fill
    // right of an outermost table's last cell ends.
    void paintRow(QPainter& painter, qint16 table, qint16 row, int left, int top, bool atTop,
                  int rightEdge);

    // The cell of row that draws itself when row is at the top (its own cells with a span,
    // and the origins of its covered cells shifted up by the rows between); shift is added to
    // top.
    struct tdrawncell {
        qint16 row = 0;
        quint8 cell = 0;
        int shift = 0;
    };
    std::vector<tdrawncell> drawnCells(qint16 table, qint16 row, bool atTop);

    // The gutter: a silver area of four slots of w pixels, then three 1-pixel columns (first
    // background colour, silver, first background colour); marks right-aligned in their slots
    // at the top of the area when given.
    int gutterWidth() const { return 4 * pictures_.width + 3; }
    void setGutterPictures(const tgutterpictures& pictures) { pictures_ = pictures; }
    const tgutterpictures& gutterPictures() const { return pictures_; }
    void paintGutter(QPainter& painter, int y, int height, const tprovisionmarks* marks);
    // Only the marks, right-aligned in their slots from y down.
    void paintMarks(QPainter& painter, int y, const tprovisionmarks& marks);
    // The slot (0 to 3) each mark stands in; -1 for marks not shown.
    struct tslots {
        int bookmark = -1, note = -1, references = -1, caseLaw = -1;
    };
    static tslots markSlots(const tprovisionmarks& marks);

  private:
    void paintCell(QPainter& painter, qint16 table, qint16 row, quint8 cell, int left, int top);
    void paintPiece(QPainter& painter, const tlinepiece& piece, int x0, int textTop, int bottom,
                    int baseline);
    bool selected(qint32 position) const;

    tlayout* layout_;
    tpaintoptions options_;
    tgutterpictures pictures_;
    // Scratch space reused from line to line.
    struct tsegment {
        qint32 start = 0;
        qint32 end = 0;
        bool hit = false;
        bool selected = false;
    };
    std::vector<tsegment> segments_;
    // Glyphs waiting to be drawn, by font and colour.
    std::vector<tglyphbatch> batches_;
    // Words drawn from their images (on raster devices without scaling), waiting like the
    // glyphs.
    struct tplacedword {
        QImage image;
        QPoint at;
    };
    std::vector<tplacedword> words_;
    bool wordImages_ = false;  // the painter of the line being painted can take word images
    bool deferGlyphs_ = false;
    tglyphbatch& batchFor(trunfont& font, const QColor& colour);
};

}  // namespace kodex::viewer
