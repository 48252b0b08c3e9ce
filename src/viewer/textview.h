// The screen side of a viewer's text without a window: the strips of display units that fill
// the window, the scroll range and every scroll request, the gutter, the caret's place, the
// mapping of points to text positions, and painting the whole window through the renderer.
//
// The widget that shows it only turns its events into these calls; everything a test wants
// to know about scrolling and painting can be asked here with a QImage as the device.
//
// The scroll state lives in the document state (txzonerec): the unit at the top, the pixels
// of it scrolled away, the horizontal position, the last position that may stand at the top
// and the positions per step of the scroll bar; a state taken back from the history brings
// its own.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "viewer/layout.h"
#include "viewer/renderer.h"

class QPainter;

namespace kodex::viewer {

// Scrolling steps and ranges, pixels and scroll bar units.
constexpr int kScrollLine = 32;
constexpr int kScrollColumn = 8;
constexpr int kHorizontalRange = 2048;
constexpr int kVerticalMinimum = 1;
constexpr int kVerticalMaximum = 32767;
// The space between the gutter and the right edge that layout leaves unused, pixels.
constexpr int kTextMargin = 8;

// A screen strip: y of its top from the top of the top unit, its height and its unit.
struct tscrbuf {
    int y = 0;
    int height = 0;
    tunitref unit;
};

enum class tvscroll { lineUp, lineDown, pageUp, pageDown, top, bottom, thumb };
enum class thscroll { lineLeft, lineRight, pageLeft, pageRight, thumb };

// A line as it stands on the window: left is the x the line is painted at (its indent comes
// on top), top its box's top, both in window pixels.
struct tvisibleline {
    tlineref line;
    int left = 0;
    int top = 0;
    int height = 0;
};

// Where a point of the window lies.
enum class twindowzone { gutter, separator, text };

// How the view is made: zoom, the typeface of font number 0, the amended-places rule, the
// gutter pictures.
struct tviewsettings {
    int zoom = 100;
    QString textFont = QStringLiteral("Times New Roman");
    tnovelsrule rule;
    tgutterpictures gutter;
};

class ttextview {
  public:
    // A view of zone on device (a screen: the layout uses it as its cache key and resolution).
    // zone must outlive the view or be replaced with setZone first.
    ttextview(txzonerec& zone, const tlayoutdevice& device, const tviewsettings& settings,
              tlayouthooks hooks = {});

    tlayout& layout() { return layout_; }
    trenderer& renderer() { return renderer_; }
    txzonerec& zone() { return *zone_; }

    // The marks beside a provision's first line. Unset: the reference marks of the zone's
    // referred sets, nothing else.
    void setMarks(std::function<tprovisionmarks(qint32 provision)> marks) {
        marks_ = std::move(marks);
    }
    tprovisionmarks marksOf(qint32 provision) const;

    // Another document state; its scroll state is applied (a missing top unit becomes the
    // first unit). forgetCache: its lines were made by another view or device.
    void setZone(txzonerec& zone, bool forgetCache);
    // The document changed in place (loaded): the top and the caret are taken anew, the scroll
    // range computed and the strips rebuilt.
    void documentChanged();

    // The window's client area; the text is laid out to textAreaWidth().
    void setClientSize(const QSize& size);
    QSize clientSize() const { return client_; }
    // A new zoom, text font or amended-places rule: the lines follow, the top unit and the
    // caret keep their text positions.
    void setZoom(int zoom);
    void setTextFont(const QString& textFont);
    void setNovelsRule(const tnovelsrule& rule);

    int gutterWidth() const { return renderer_.gutterWidth(); }
    int textAreaWidth() const;
    // Gutter below G - 3, the separator from G - 3 to G, the text from G on.
    twindowzone zoneAt(int x) const;

    // ---- Strips and scrolling ----

    const std::vector<tscrbuf>& strips() const { return strips_; }
    // Rebuilds the strips from the top unit down until they cover the client height plus the
    // pixels scrolled away.
    void rebuildStrips();
    // The index of the last strip that is wholly inside the window; -1 when none is.
    int lastFullyVisibleStrip() const;
    // lastTopPos and scrollFactor from the document's last unit.
    void computeScrollRange();
    int verticalThumb() const;
    int horizontalMaximum() const;
    // The requests of the scroll bars and keys; each rebuilds the strips.
    void scrollVertical(tvscroll request, int thumb = 0);
    void scrollHorizontal(thscroll request, int thumb = 0);
    // Positive notches scroll up, negative down, one line each.
    void wheel(int notches);
    // Puts unit at the top with scrollY pixels of it scrolled away.
    void placeTop(const tunitref& unit, int scrollY = 0);
    // Puts unit at the bottom of the window (the units above it fill the window).
    void placeBottom(const tunitref& unit);
    // Puts the unit that holds position at the top.
    void placePositionAtTop(qint32 position);

    // ---- Lines on the window, the caret and points ----

    // The lines on the window top to bottom: lines outside tables, then those of the cells of
    // each row (cells covered at the top drawn by their origin, shifted up).
    void forEachVisibleLine(const std::function<void(const tvisibleline&)>& visit);
    std::optional<tvisibleline> visibleLine(const tlineref& line);
    // The text position under a window point, and its line; -1 without a document.
    qint32 positionAt(const QPoint& point, tlineref* line = nullptr);
    // The caret's text position: the character at caretX in the caret's line; -1 none.
    qint32 caretPosition();
    // Puts the caret at position; with scroll, first brings the position's unit onto the
    // window (about a quarter of the window below the top) when it lies outside. Ignored for a
    // position in no line or in the line of the leading space. Returns whether the view
    // scrolled.
    bool setCaretPosition(qint32 position, bool scroll);
    // Puts the caret at x (window pixels) in a line.
    void setCaretAt(const tlineref& line, int windowX);
    // Brings the caret's line and x into the window; returns whether the view scrolled.
    bool makeCaretVisible();
    // Up (direction < 0) and Down (direction > 0): the caret goes to the line above or below
    // at the caret's x (see verticalNeighbour; the x is kept within the new line's box), the
    // pixels of the top unit scrolled away are dropped (scrollY 0), and the caret's line is
    // brought wholly onto the window, inside a unit taller than the window too. Returns false,
    // changing nothing, when there is no such line.
    bool moveCaretLine(int direction);
    // The caret's rectangle on the window (2 pixels wide, as high as the line's text); empty
    // when it is not on the window.
    QRect caretRect();
    // The caret's unit (the row for a line in a table).
    tunitref caretUnit();

    // ---- Painting ----

    // Paints the client area: every strip, the gutter beside it, and below the last strip the
    // last provision's background with an empty gutter. Strips wholly outside area (when it
    // is not empty) are left out.
    void paint(QPainter& painter, const QRect& area = QRect());
    // Paints only line (when it is on the window and not in a covered cell) over what is
    // there; returns the rectangle painted, empty when nothing was.
    QRect paintLine(QPainter& painter, const tlineref& line);

  private:
    void refreshUnits(qint32 caret);
    bool isFirstUnit(const tunitref& unit);
    bool isLastUnit(const tunitref& unit);
    // Moves the window's contents by dy pixels (positive: the text goes up), unit by unit,
    // never before the first unit's top nor past the last unit.
    void scrollByPixels(int dy);
    void visitRowLines(qint16 table, qint16 row, int left, int top, bool atTop,
                       const std::function<void(const tvisibleline&)>& visit);

    txzonerec* zone_;
    tlayout layout_;
    trenderer renderer_;
    QSize client_;
    std::vector<tscrbuf> strips_;
    std::function<tprovisionmarks(qint32)> marks_;
};

}  // namespace kodex::viewer
