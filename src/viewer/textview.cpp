// Strips, scrolling, points and painting of a viewer's window.
#include "viewer/textview.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "viewer/navigation.h"

namespace kodex::viewer {

namespace {

// Capacity step for strips: the constructor reserves this many, and rebuildStrips adds this many
// whenever the vector is full.
constexpr qsizetype kStripStep = 128;

}  // namespace

// The view keeps a pointer to the zone and writes its top unit, scroll offsets and caret back into
// it.
ttextview::ttextview(txzonerec& zone, const tlayoutdevice& device, const tviewsettings& settings,
                     tlayouthooks hooks)
    : zone_(&zone),
      layout_(zone, device, settings.zoom, 0, settings.textFont, settings.rule, std::move(hooks)),
      renderer_(layout_) {
    renderer_.setGutterPictures(settings.gutter);
    strips_.reserve(kStripStep);
}

// A set marks function decides alone; otherwise only the two reference flags are filled, from the
// provision's idh level, and an index outside the provision list gets default marks.
tprovisionmarks ttextview::marksOf(qint32 provision) const {
    if (marks_) return marks_(provision);
    tprovisionmarks marks;
    if (provision >= 0 && provision < qint32(zone_->provisions.size())) {
        const qint32 level = zone_->provisions[size_t(provision)].idh;
        marks.referred = zone_->referred.contains(level);
        marks.caseReferred = zone_->caseReferred.contains(level);
    }
    return marks;
}

void ttextview::setZone(txzonerec& zone, bool forgetCache) {
    zone_ = &zone;
    layout_.setZone(zone, forgetCache);
    documentChanged();
}

void ttextview::documentChanged() {
    // Strips hold units of the layout as it was, so they go first; the caret is carried over as a
    // text position, and only while its line is still valid.
    strips_.clear();
    const bool hasCaret = layout_.validLine(zone_->caretLine);
    refreshUnits(hasCaret ? caretPosition() : -1);
}

int ttextview::textAreaWidth() const {
    return std::max(0, client_.width() - gutterWidth() - kTextMargin);
}

twindowzone ttextview::zoneAt(int x) const {
    const int g = gutterWidth();
    // With a gutter of 40, x below 37 is gutter, 37 to 39 is separator, and 40 on is text.
    if (x < g - 3) return twindowzone::gutter;
    if (x < g) return twindowzone::separator;
    return twindowzone::text;
}

void ttextview::setClientSize(const QSize& size) {
    // The layout's width is compared too, so a change of gutter width at the same size still
    // re-wraps the text.
    if (size == client_ && layout_.textWidth() == textAreaWidth()) return;
    // The caret is kept as a text position across the width change, and refreshUnits maps it back
    // to a line; scrollX is clamped only after setTextWidth, on which horizontalMaximum depends.
    const qint32 caret = layout_.validLine(zone_->caretLine) ? caretPosition() : -1;
    client_ = size;
    layout_.setTextWidth(textAreaWidth());
    zone_->scrollX = std::clamp(zone_->scrollX, 0, horizontalMaximum());
    refreshUnits(caret);
}

void ttextview::setZoom(int zoom) {
    // An unchanged zoom returns early; setTextFont and setNovelsRule refresh unconditionally, in
    // the same order as setClientSize.
    if (zoom == layout_.zoom()) return;
    const qint32 caret = layout_.validLine(zone_->caretLine) ? caretPosition() : -1;
    layout_.setZoom(zoom);
    refreshUnits(caret);
}

void ttextview::setTextFont(const QString& textFont) {
    const qint32 caret = layout_.validLine(zone_->caretLine) ? caretPosition() : -1;
    layout_.setTextFont(textFont);
    refreshUnits(caret);
}

void ttextview::setNovelsRule(const tnovelsrule& rule) {
    const qint32 caret = layout_.validLine(zone_->caretLine) ? caretPosition() : -1;
    layout_.setNovelsRule(rule);
    refreshUnits(caret);
}

void ttextview::refreshUnits(qint32 caret) {
    txzonerec& zone = *zone_;
    // When the layout cannot map the old top unit into its new units, the view restarts at the
    // first unit.
    zone.topUnit = layout_.refresh(zone.topUnit);
    if (tlayout::isNone(zone.topUnit)) {
        zone.topUnit = layout_.firstUnit();
        zone.scrollY = 0;
    }
    // scrollY stays inside the top unit: a unit 50 high with scrollY 70 gives 49.
    zone.scrollY = std::clamp(zone.scrollY, 0, std::max(0, layout_.unitHeight(zone.topUnit) - 1));
    // A caret position with no line leaves the caret as it was; without a position, a caret line
    // the layout no longer knows is cleared.
    if (caret >= 0) {
        const tlineref line = layout_.lineAt(caret);
        if (line.paragraph >= 0) {
            zone.caretLine = line;
            zone.caretX =
                layout_.line(line).indent + layout_.xOfPosition(layout_.line(line), caret);
        }
    } else if (!layout_.validLine(zone.caretLine)) {
        zone.caretLine = {};
    }
    computeScrollRange();
    rebuildStrips();
}

// ---- Strips and scrolling ----

void ttextview::rebuildStrips() {
    // Strip y counts from the top unit's top, so the strips must cover client height plus scrollY:
    // a client 600 high, scrollY 30 and units of 200 give strips at 0, 200, 400 and 600.
    strips_.clear();
    const txzonerec& zone = *zone_;
    tunitref unit = zone.topUnit;
    int y = 0;
    const int cover = client_.height() + zone.scrollY;
    while (!tlayout::isNone(unit) && y < cover) {
        if (strips_.size() == strips_.capacity()) strips_.reserve(strips_.capacity() + kStripStep);
        const int height = layout_.unitHeight(unit);
        strips_.push_back({y, height, unit});
        y += height;
        unit = layout_.nextUnit(unit);
    }
}

int ttextview::lastFullyVisibleStrip() const {
    // Only the last strip needs checking: rebuildStrips stops once a strip starts at or below the
    // window's bottom, so every earlier strip ends above it. The result is -1 when the only strip
    // overflows.
    if (strips_.empty()) return -1;
    const tscrbuf& last = strips_.back();
    const int index = int(strips_.size()) - 1;
    if (last.y + last.height - zone_->scrollY > client_.height()) return index - 1;
    return index;
}

void ttextview::computeScrollRange() {
    // lastTopPos is the highest unit from which the rest still fits, and reaching the full height
    // stops the walk; the last unit counts even if it is taller than the window. Ending in units
    // of 250, 200 and 300 with a client 600 high: 300 plus 200 fits, plus 250 gives 750, so it is
    // the unit of 200.
    txzonerec& zone = *zone_;
    tunitref unit = layout_.lastUnit();
    if (tlayout::isNone(unit)) {
        zone.lastTopPos = 1;
    } else {
        int sum = layout_.unitHeight(unit);
        while (true) {
            const tunitref previous = layout_.previousUnit(unit);
            if (tlayout::isNone(previous)) break;
            const int height = layout_.unitHeight(previous);
            if (sum + height >= client_.height()) break;
            sum += height;
            unit = previous;
        }
        zone.lastTopPos = unit.position;
    }
    // Positions per thumb step, so position 1 maps to thumb 1 and lastTopPos to kVerticalMaximum;
    // a factor of 0, from lastTopPos 1, becomes 1 so that verticalThumb never divides by zero.
    zone.scrollFactor = double(zone.lastTopPos - 1) / (kVerticalMaximum - 1);
    if (zone.scrollFactor == 0) zone.scrollFactor = 1;
}

int ttextview::verticalThumb() const {
    const txzonerec& zone = *zone_;
    if (tlayout::isNone(zone.topUnit)) return kVerticalMinimum;
    const double steps = double(zone.topUnit.position - 1) / zone.scrollFactor;
    return std::clamp(int(std::lround(steps)) + 1, kVerticalMinimum, kVerticalMaximum);
}

int ttextview::horizontalMaximum() const { return std::max(0, kHorizontalRange - textAreaWidth()); }

bool ttextview::isFirstUnit(const tunitref& unit) {
    return tlayout::isNone(layout_.previousUnit(unit));
}

bool ttextview::isLastUnit(const tunitref& unit) { return tlayout::isNone(layout_.nextUnit(unit)); }

void ttextview::placeTop(const tunitref& unit, int scrollY) {
    if (tlayout::isNone(unit)) return;
    zone_->topUnit = unit;
    zone_->scrollY = std::max(0, scrollY);
    rebuildStrips();
}

void ttextview::placeBottom(const tunitref& unit) {
    if (tlayout::isNone(unit)) return;
    // Adds previous units until they fill the window, then scrolls the surplus away so the unit's
    // bottom meets the window's: units of 200, 250 and 250 from the bottom with a client 600 high
    // sum to 700, giving scrollY 100. At the document's start a short sum gives 0.
    tunitref top = unit;
    int sum = layout_.unitHeight(unit);
    while (sum < client_.height()) {
        const tunitref previous = layout_.previousUnit(top);
        if (tlayout::isNone(previous)) break;
        top = previous;
        sum += layout_.unitHeight(top);
    }
    placeTop(top, std::max(0, sum - client_.height()));
}

void ttextview::placePositionAtTop(qint32 position) { placeTop(layout_.unitAt(position), 0); }

void ttextview::scrollVertical(tvscroll request, int thumb) {
    txzonerec& zone = *zone_;
    const tunitref top = zone.topUnit;
    if (tlayout::isNone(top)) return;
    const int clientHeight = client_.height();
    switch (request) {
        case tvscroll::lineUp: {
            // Moves within the top unit while more than a line of it is hidden; otherwise the
            // previous unit shows only its last kScrollLine pixels, which also drops any hidden
            // remainder of the old top.
            if (zone.scrollY > kScrollLine) {
                zone.scrollY -= kScrollLine;
            } else if (const tunitref previous = layout_.previousUnit(top);
                       !tlayout::isNone(previous)) {
                const int height = layout_.unitHeight(previous);
                zone.topUnit = previous;
                zone.scrollY = height > kScrollLine ? height - kScrollLine : 0;
            } else {
                // The first unit partly scrolled away: its top comes back.
                zone.scrollY = 0;
            }
            break;
        }
        case tvscroll::lineDown: {
            const int last = lastFullyVisibleStrip();
            if (last >= 0 && isLastUnit(strips_[size_t(last)].unit)) return;
            // With no more than a line of the top unit left, the next unit starts the window, so
            // the step can be shorter than kScrollLine.
            if (layout_.unitHeight(top) - zone.scrollY <= kScrollLine) {
                const tunitref next = layout_.nextUnit(top);
                if (tlayout::isNone(next)) return;
                zone.topUnit = next;
                zone.scrollY = 0;
            } else {
                zone.scrollY += kScrollLine;
            }
            break;
        }
        case tvscroll::pageUp: {
            if (isFirstUnit(top)) {
                zone.scrollY = 0;
                break;
            }
            // From the top unit's top, gathers previous units that fit in one window; if even the
            // first is taller, the fallback steps back one unit so that page up always moves.
            zone.scrollY = 0;
            tunitref unit = top;
            int sum = 0;
            while (true) {
                const tunitref previous = layout_.previousUnit(unit);
                if (tlayout::isNone(previous)) break;
                const int height = layout_.unitHeight(previous);
                if (sum + height > clientHeight) break;
                sum += height;
                unit = previous;
            }
            if (tlayout::sameUnit(unit, top)) unit = layout_.previousUnit(top);
            zone.topUnit = unit;
            break;
        }
        case tvscroll::pageDown: {
            // The last fully visible unit becomes the top, but no later than the unit at
            // lastTopPos; if that is none or the current top, as with a top unit taller than the
            // window, the next unit is taken.
            const int last = lastFullyVisibleStrip();
            if (last >= 0 && isLastUnit(strips_[size_t(last)].unit)) return;
            zone.scrollY = 0;
            tunitref unit = last >= 0 ? strips_[size_t(last)].unit : top;
            if (unit.position > zone.lastTopPos) unit = layout_.unitAt(zone.lastTopPos);
            if (tlayout::isNone(unit) || tlayout::sameUnit(unit, top)) {
                const tunitref next = layout_.nextUnit(top);
                unit = tlayout::isNone(next) ? top : next;
            }
            zone.topUnit = unit;
            break;
        }
        case tvscroll::top:
            zone.topUnit = layout_.firstUnit();
            zone.scrollY = 0;
            break;
        case tvscroll::bottom:
            placeBottom(layout_.lastUnit());
            return;
        case tvscroll::thumb: {
            // Reverses verticalThumb; a position past the end falls back to the last unit.
            const qint32 a = qint32(std::lround((thumb - 1) * zone.scrollFactor)) + 1;
            tunitref unit = layout_.unitAt(a);
            if (tlayout::isNone(unit)) unit = layout_.lastUnit();
            if (tlayout::isNone(unit)) return;
            zone.topUnit = unit;
            zone.scrollY = 0;
            const int height = layout_.unitHeight(unit);
            // In a tall unit, scrollY follows the position within the unit's text: a start of 100,
            // a next unit at 200, a height of 400 and position 150 give 200 pixels, kept below the
            // height. The last unit ends at the text length.
            if (height > kScrollLine) {
                const qint32 p = unit.position;
                const tunitref next = layout_.nextUnit(unit);
                const qint32 q = tlayout::isNone(next) ? zone.document.textLength() : next.position;
                if (q != p) {
                    const qint64 scrolled =
                        std::llround(double(height) * double(a - p) / double(q - p));
                    zone.scrollY = int(std::clamp<qint64>(scrolled, 0, height - 1));
                }
            }
            break;
        }
    }
    rebuildStrips();
}

void ttextview::scrollHorizontal(thscroll request, int thumb) {
    // Strips do not depend on horizontal scrolling, so none are rebuilt.
    int x = zone_->scrollX;
    switch (request) {
        case thscroll::lineLeft:
            x -= kScrollColumn;
            break;
        case thscroll::lineRight:
            x += kScrollColumn;
            break;
        case thscroll::pageLeft:
            x -= textAreaWidth();
            break;
        case thscroll::pageRight:
            x += textAreaWidth();
            break;
        case thscroll::thumb:
            x = thumb;
            break;
    }
    zone_->scrollX = std::clamp(x, 0, horizontalMaximum());
}

void ttextview::wheel(int notches) {
    for (int i = 0; i < std::abs(notches); ++i)
        scrollVertical(notches > 0 ? tvscroll::lineUp : tvscroll::lineDown);
}

// ---- Lines on the window, the caret and points ----

void ttextview::visitRowLines(qint16 table, qint16 row, int left, int top, bool atTop,
                              const std::function<void(const tvisibleline&)>& visit) {
    // The content origin adds the cell box offsets, the renderer's shift and the vertical
    // alignment. Lines go to visit; a nested table is walked row by row, each row placed
    // rowFullHeight below the last and visited with atTop false.
    for (const trenderer::tdrawncell& drawn : renderer_.drawnCells(table, row, atTop)) {
        const tcellbox box = layout_.cellBox(table, drawn.row, drawn.cell);
        const int contentLeft = left + box.contentLeft;
        const int contentTop = top + drawn.shift + box.contentTop + box.valignShift;
        layout_.forEachCellItem(table, drawn.row, drawn.cell, [&](const tcellitem& item) {
            if (item.line.paragraph >= 0) {
                visit({item.line, contentLeft, contentTop + item.y, item.height});
                return;
            }
            int y = contentTop + item.y;
            const qint16 rows = zone_->document.tables[size_t(item.table)].rowCount();
            for (qint16 r = 0; r < rows; ++r) {
                visitRowLines(item.table, r, contentLeft, y, false, visit);
                y += layout_.rowFullHeight(item.table, r);
            }
        });
    }
}

void ttextview::forEachVisibleLine(const std::function<void(const tvisibleline&)>& visit) {
    // visit gets window coordinates: x starts from the gutter's edge less scrollX, and each
    // strip's y is reduced by scrollY; only the first strip's row gets atTop.
    const int left = gutterWidth() - zone_->scrollX;
    for (size_t i = 0; i < strips_.size(); ++i) {
        const tscrbuf& strip = strips_[i];
        const int top = strip.y - zone_->scrollY;
        if (tlayout::isRow(strip.unit))
            visitRowLines(strip.unit.table, strip.unit.row, left, top, i == 0, visit);
        else
            visit({strip.unit.line, left, top, strip.height});
    }
}

std::optional<tvisibleline> ttextview::visibleLine(const tlineref& line) {
    std::optional<tvisibleline> found;
    forEachVisibleLine([&](const tvisibleline& visible) {
        if (!found && visible.line.paragraph == line.paragraph && visible.line.line == line.line)
            found = visible;
    });
    return found;
}

qint32 ttextview::positionAt(const QPoint& point, tlineref* lineOut) {
    // With cells starting at 40 and 300, x 350 picks 300 and x 100 picks 40, in whichever order
    // they come.
    std::optional<tvisibleline> best;
    std::optional<tvisibleline> first;
    std::optional<tvisibleline> last;
    forEachVisibleLine([&](const tvisibleline& visible) {
        if (!first) first = visible;
        last = visible;
        if (point.y() < visible.top || point.y() >= visible.top + visible.height) return;
        // Lines of several cells share a height: the cell whose content starts left of the
        // point and nearest to it.
        if (!best ||
            (visible.left <= point.x() && (best->left > point.x() || visible.left > best->left)))
            best = visible;
    });
    // A point above the first visible line takes that line, and any other uncovered point takes
    // the last one; -1 comes only when no line is visible.
    if (!best) {
        if (!first) return -1;
        best = point.y() < first->top ? first : last;
    }
    const tline& line = layout_.line(best->line);
    if (lineOut != nullptr) *lineOut = best->line;
    return layout_.positionAtX(line, point.x() - best->left - line.indent);
}

// caretX includes the indent, so it is removed before asking the layout for a position.
qint32 ttextview::caretPosition() {
    const txzonerec& zone = *zone_;
    if (!layout_.validLine(zone.caretLine)) return -1;
    const tline& line = layout_.line(zone.caretLine);
    return layout_.positionAtX(line, zone.caretX - line.indent);
}

tunitref ttextview::caretUnit() {
    if (!layout_.validLine(zone_->caretLine)) return {};
    return layout_.unitAt(layout_.line(zone_->caretLine).start);
}

bool ttextview::setCaretPosition(qint32 position, bool scroll) {
    const tlineref ref = layout_.lineAt(position);
    // A position without a line, or whose line starts at 0, is refused: false is returned and the
    // caret is unchanged.
    if (ref.paragraph < 0 || layout_.line(ref).start == 0) return false;
    bool scrolled = false;
    if (scroll) {
        const tunitref unit = layout_.unitAt(position);
        const int last = lastFullyVisibleStrip();
        const bool above = unit.position < zone_->topUnit.position;
        const bool below = last < 0 ? !tlayout::sameUnit(unit, zone_->topUnit)
                                    : unit.position > strips_[size_t(last)].unit.position;
        if (!tlayout::isNone(unit) && (above || below)) {
            // Previous units are added while they fit a quarter of the window: a client 800 high
            // gives 200, and units of 120 then 90 let only the first in.
            tunitref top = unit;
            int sum = 0;
            const int quarter = client_.height() / 4;
            while (true) {
                const tunitref previous = layout_.previousUnit(top);
                if (tlayout::isNone(previous)) break;
                const int height = layout_.unitHeight(previous);
                if (sum + height > quarter) break;
                sum += height;
                top = previous;
            }
            placeTop(top, 0);
            scrolled = true;
        }
    }
    zone_->caretLine = ref;
    const tline& line = layout_.line(ref);
    zone_->caretX = line.indent + layout_.xOfPosition(line, position);
    return scrolled;
}

void ttextview::setCaretAt(const tlineref& line, int windowX) {
    const std::optional<tvisibleline> visible = visibleLine(line);
    if (!visible) return;
    zone_->caretLine = line;
    // An off-screen line leaves the caret as it was; caretX is measured from the line's left, so
    // it includes the indent.
    zone_->caretX = windowX - visible->left;
}

bool ttextview::makeCaretVisible() {
    txzonerec& zone = *zone_;
    if (!layout_.validLine(zone.caretLine)) return false;
    bool scrolled = false;
    const tunitref unit = caretUnit();
    if (tlayout::isNone(unit)) return false;
    const int last = lastFullyVisibleStrip();
    // A unit above the top becomes the top, and one below the last fully visible strip becomes the
    // bottom; both rebuild the strips, so visibleLine below sees the new places.
    if (unit.position < zone.topUnit.position) {
        placeTop(unit, 0);
        scrolled = true;
    } else if (!tlayout::sameUnit(unit, zone.topUnit) &&
               (last < 0 || unit.position > strips_[size_t(last)].unit.position)) {
        placeBottom(unit);
        scrolled = true;
    }
    const int visibleWidth = client_.width() - gutterWidth();
    std::optional<tvisibleline> visible = visibleLine(zone.caretLine);
    if (visible) {
        // The caret's x in the scrolled text area.
        const int x = visible->left + zone.caretX - gutterWidth() + zone.scrollX;
        // A caret left of the view scrolls to it exactly; one right of it scrolls so the caret
        // stands kScrollColumn inside the edge, within the horizontal range.
        if (x < zone.scrollX) {
            zone.scrollX = std::clamp(x, 0, horizontalMaximum());
            scrolled = true;
        } else if (x > zone.scrollX + visibleWidth) {
            zone.scrollX = std::clamp(x - visibleWidth + kScrollColumn, 0, horizontalMaximum());
            scrolled = true;
        }
    }
    return scrolled;
}

bool ttextview::moveCaretLine(int direction) {
    txzonerec& zone = *zone_;
    if (!layout_.validLine(zone.caretLine)) return false;
    // Adding the paragraph's left makes x comparable across cells with different lefts; a target
    // starting at 0 is refused, as in setCaretPosition.
    const int x = paragraphLeft(layout_, zone.caretLine.paragraph) + zone.caretX;
    const tlineref target = verticalNeighbour(layout_, zone.caretLine, x, direction);
    if (!layout_.validLine(target) || layout_.line(target).start == 0) return false;
    const tline& line = layout_.line(target);
    zone.caretLine = target;
    // Kept inside the line's box, so that the caret never stands in another cell.
    zone.caretX = std::clamp(x - paragraphLeft(layout_, target.paragraph), 0,
                             std::max(0, line.indent + line.avail));
    zone.scrollY = 0;
    rebuildStrips();
    makeCaretVisible();
    // A unit taller than the window can leave the caret's line outside it.
    if (const std::optional<tvisibleline> visible = visibleLine(zone.caretLine)) {
        // Scrolling down stops at the line's top: a line at 580, 40 high, in a window 600 high
        // scrolls 20.
        const int bottom = visible->top + visible->height;
        if (visible->top < 0)
            scrollByPixels(visible->top);
        else if (bottom > client_.height())
            scrollByPixels(std::min(visible->top, bottom - client_.height()));
    }
    return true;
}

void ttextview::scrollByPixels(int dy) {
    txzonerec& zone = *zone_;
    if (tlayout::isNone(zone.topUnit) || dy == 0) return;
    // Crosses unit boundaries in both directions: scrollY 10, dy -30 and a previous unit 100 high
    // give that unit with 80. It stops at the first unit's top and at the last unit's last pixel.
    int y = zone.scrollY + dy;
    while (y < 0) {
        const tunitref previous = layout_.previousUnit(zone.topUnit);
        if (tlayout::isNone(previous)) {
            y = 0;
            break;
        }
        zone.topUnit = previous;
        y += layout_.unitHeight(previous);
    }
    while (y > 0 && y >= layout_.unitHeight(zone.topUnit)) {
        const tunitref next = layout_.nextUnit(zone.topUnit);
        if (tlayout::isNone(next)) {
            y = std::max(0, layout_.unitHeight(zone.topUnit) - 1);
            break;
        }
        y -= layout_.unitHeight(zone.topUnit);
        zone.topUnit = next;
    }
    zone.scrollY = y;
    rebuildStrips();
}

QRect ttextview::caretRect() {
    const txzonerec& zone = *zone_;
    // Empty without a valid caret, when its line is off screen, or when its x is under the gutter
    // or past the window.
    if (!layout_.validLine(zone.caretLine)) return {};
    const std::optional<tvisibleline> visible = visibleLine(zone.caretLine);
    if (!visible) return {};
    const tline& line = layout_.line(zone.caretLine);
    const int x = visible->left + zone.caretX;
    if (x < gutterWidth() || x >= client_.width()) return {};
    const int textHeight = layout_.textHeight(line);
    // Two pixels wide and as high as the text, ending where the space below begins: height 30, 6
    // below and text 18 give top + 6 to top + 24.
    return QRect(x, visible->top + line.height - line.spaceBelow - textHeight, 2, textHeight);
}

// ---- Painting ----

void ttextview::paint(QPainter& painter, const QRect& area) {
    const txzonerec& zone = *zone_;
    const int g = gutterWidth();
    const int width = client_.width();
    const int height = client_.height();
    const int left = g - zone.scrollX;
    // The text scrolls under the gutter, which stays: the strips are clipped to the text area
    // and the gutter is painted after them.
    painter.save();
    painter.setClipRect(QRect(g, 0, std::max(0, width - g), height));
    renderer_.setDeferGlyphs(true);
    int bottom = 0;
    for (size_t i = 0; i < strips_.size(); ++i) {
        const tscrbuf& strip = strips_[i];
        const int top = strip.y - zone.scrollY;
        bottom = top + strip.height;
        if (tlayout::isRow(strip.unit)) {
            renderer_.paintRow(painter, strip.unit.table, strip.unit.row, left, top, i == 0, width);
            continue;
        }
        // A row's spanning cells reach below it, so only lines are left out.
        if (!area.isEmpty() && (bottom <= area.top() || top > area.bottom())) continue;
        renderer_.paintLine(painter, strip.unit.line, left, top, true, width);
    }
    // bottom is the last strip's bottom, or 0 without strips; the rest gets the renderer's last
    // background.
    if (bottom < height)
        painter.fillRect(g, bottom, std::max(0, width - g), height - bottom,
                         renderer_.lastBackground());
    renderer_.flushGlyphs(painter);
    renderer_.setDeferGlyphs(false);
    painter.restore();

    // The gutter: empty down the whole window, then the marks beside the first lines of
    // provisions.
    renderer_.paintGutter(painter, 0, height, nullptr);
    for (const tscrbuf& strip : strips_) {
        if (tlayout::isRow(strip.unit)) continue;
        const tparagraph& paragraph = zone.document.paragraphs[size_t(strip.unit.line.paragraph)];
        const qint32 provision = paragraph.provision;
        // Marks stand only beside the first line of a paragraph that begins a known provision, and
        // only when one of them is set.
        if (strip.unit.line.line != 0 || provision < 0 ||
            provision >= qint32(zone.provisions.size()) ||
            zone.provisions[size_t(provision)].start != paragraph.start)
            continue;
        const tprovisionmarks marks = marksOf(provision);
        if (marks.bookmark >= 0 || marks.note || marks.referred || marks.caseReferred)
            renderer_.paintMarks(painter, strip.y - zone.scrollY, marks);
    }
}

QRect ttextview::paintLine(QPainter& painter, const tlineref& line) {
    // Returns the painted rectangle, which is empty when the line is off screen or wholly clipped.
    const std::optional<tvisibleline> visible = visibleLine(line);
    if (!visible) return {};
    const int g = gutterWidth();
    // A table line is clipped to its cell's right edge, its left plus indent plus available width,
    // and other lines to the window; both are then clipped to the text area, sparing the gutter.
    const bool inTable = zone_->document.paragraphs[size_t(line.paragraph)].outerTable >= 0;
    const tline& laid = layout_.line(line);
    const int right = inTable ? visible->left + laid.indent + laid.avail : client_.width();
    QRect rect(visible->left, visible->top, right - visible->left, visible->height);
    rect = rect.intersected(QRect(g, 0, std::max(0, client_.width() - g), client_.height()));
    if (rect.isEmpty()) return {};
    painter.save();
    painter.setClipRect(rect);
    renderer_.paintLine(painter, line, visible->left, visible->top, !inTable, client_.width());
    painter.restore();
    return rect;
}

}  // namespace kodex::viewer
