// The text window: events onto the view engine.
#include "viewer/ui/twintext.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "viewer/navigation.h"

namespace kodex::viewer::ui {

namespace {

// The vertical bar's page: a thumb of a useful size; its range is fixed.
constexpr int kVerticalPage = 1024;

}  // namespace

twintext::twintext(txzonerec& zone, const tviewsettings& settings, tlayouthooks hooks,
                   QWidget* parent)
    : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("twintext"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt neither erases nor fills the viewport before paintEvent, so any part of the update rect
    // that view_->paint leaves undrawn keeps its old pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::ArrowCursor);
    // With mouse tracking, mouseMoveEvent arrives without a button held, and showPointer() uses it
    // to update the cursor and hint.
    viewport()->setMouseTracking(true);
    view_ = std::make_unique<ttextview>(zone, tlayoutdevice::of(viewport(), true), settings,
                                        std::move(hooks));
    // The vertical bar keeps this fixed range; its value is the thumb position the view computes.
    // The horizontal bar is in units of zone().scrollX, and updateScrollBars() sets its range.
    verticalScrollBar()->setRange(kVerticalMinimum, kVerticalMaximum);
    verticalScrollBar()->setPageStep(kVerticalPage);
    horizontalScrollBar()->setSingleStep(kScrollColumn);
    // actionTriggered arrives before the slider applies its new value, so the handlers can scroll
    // the view in its own steps and then overwrite the slider position.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &twintext::verticalAction);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &twintext::horizontalAction);
}

twintext::~twintext() = default;

// The scroll state lives in the zone, so a new zone needs the bars replaced and a full repaint.
void twintext::setZone(txzonerec& zone, bool forgetCache) {
    view_->setZone(zone, forgetCache);
    updateScrollBars();
    viewport()->update();
}

void twintext::documentChanged() {
    // The view gets the current viewport size before it takes up the changed document.
    view_->setClientSize(viewport()->size());
    view_->documentChanged();
    updateScrollBars();
    viewport()->update();
}

// This setter and the two that follow share one pattern: change the view, then place the bars and
// repaint, since scroll limits follow the new line metrics.
void twintext::setZoom(int zoom) {
    view_->setZoom(zoom);
    updateScrollBars();
    viewport()->update();
}

void twintext::setTextFont(const QString& textFont) {
    view_->setTextFont(textFont);
    updateScrollBars();
    viewport()->update();
}

void twintext::setNovelsRule(const tnovelsrule& rule) {
    view_->setNovelsRule(rule);
    updateScrollBars();
    viewport()->update();
}

void twintext::updateScrollBars() {
    updatingBars_ = true;
    QScrollBar* vertical = verticalScrollBar();
    // Only the value is set here, because the vertical range never changes.
    vertical->setValue(view_->verticalThumb());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, view_->horizontalMaximum());
    // The page step is kept at 1 or more, even when the text area has no width.
    horizontal->setPageStep(std::max(1, view_->textAreaWidth()));
    horizontal->setValue(zone().scrollX);
    updatingBars_ = false;
}

// Setting bar values, including in updateScrollBars(), calls this. Because it is empty, those
// calls move nothing; only the action handlers scroll the view.
void twintext::scrollContentsBy(int, int) {
    // The window is repainted from the view's state, never shifted.
}

void twintext::afterScroll() {
    updateScrollBars();
    viewport()->update();
}

// Each slider action maps to one view scroll. SliderMove passes the dragged slider position as a
// thumb request. Any other action returns without a repaint.
void twintext::verticalAction(int action) {
    QScrollBar* bar = verticalScrollBar();
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            view_->scrollVertical(tvscroll::lineDown);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            view_->scrollVertical(tvscroll::lineUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            view_->scrollVertical(tvscroll::pageDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            view_->scrollVertical(tvscroll::pageUp);
            break;
        case QAbstractSlider::SliderToMinimum:
            view_->scrollVertical(tvscroll::top);
            break;
        case QAbstractSlider::SliderToMaximum:
            view_->scrollVertical(tvscroll::bottom);
            break;
        case QAbstractSlider::SliderMove:
            view_->scrollVertical(tvscroll::thumb, bar->sliderPosition());
            break;
        default:
            return;
    }
    // The slider takes the position set here instead of the one its action computed.
    bar->setSliderPosition(view_->verticalThumb());
    viewport()->update();
}

// The ends of the bar are thumb requests at 0 and at horizontalMaximum(). Afterwards the slider
// takes the view's scrollX, which may differ from what the action asked for.
void twintext::horizontalAction(int action) {
    QScrollBar* bar = horizontalScrollBar();
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            view_->scrollHorizontal(thscroll::lineRight);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            view_->scrollHorizontal(thscroll::lineLeft);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            view_->scrollHorizontal(thscroll::pageRight);
            break;
        case QAbstractSlider::SliderPageStepSub:
            view_->scrollHorizontal(thscroll::pageLeft);
            break;
        case QAbstractSlider::SliderToMinimum:
            view_->scrollHorizontal(thscroll::thumb, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            view_->scrollHorizontal(thscroll::thumb, view_->horizontalMaximum());
            break;
        case QAbstractSlider::SliderMove:
            view_->scrollHorizontal(thscroll::thumb, bar->sliderPosition());
            break;
        default:
            return;
    }
    bar->setSliderPosition(zone().scrollX);
    viewport()->update();
}

void twintext::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    view_->paint(painter, event->rect());
    // The caret is drawn only while the window has focus, as a black rectangle painted over the
    // text. The focus handlers repaint its rectangle so that it appears and disappears.
    if (hasFocus()) {
        const QRect caret = view_->caretRect();
        if (!caret.isEmpty()) painter.fillRect(caret, Qt::black);
    }
}

void twintext::resizeEvent(QResizeEvent* event) {
    // The base class goes first. The view then learns the new size before the bars are placed,
    // because the horizontal page step comes from the text area width.
    QAbstractScrollArea::resizeEvent(event);
    view_->setClientSize(viewport()->size());
    updateScrollBars();
}

void twintext::wheelEvent(QWheelEvent* event) {
    // A notch is 120 units of angle delta. Integer division drops smaller deltas without keeping
    // the remainder: 240 gives 2 notches, -120 gives -1, and 60 is ignored.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return;
    view_->wheel(notches);
    afterScroll();
    event->accept();
}

// ---- Caret and selection ----

bool twintext::hasSelection() const {
    // A selection end of -1 means no selection.
    return view_->zone().selectionStart >= 0 && view_->zone().selectionEnd >= 0;
}

// The end is inclusive and the caret position is not: anchor 5 with caret 9 selects 5..8, and
// anchor 9 with caret 5 selects 5..8 too. The signal fires only when the selection changes between
// present and absent.
void twintext::setSelection(qint32 anchor, qint32 caret) {
    txzonerec& z = zone();
    const bool had = hasSelection();
    if (anchor == caret || anchor < 0) {
        z.selectionStart = z.selectionEnd = -1;
    } else if (anchor < caret) {
        z.selectionStart = anchor;
        z.selectionEnd = caret - 1;
    } else {
        z.selectionStart = caret;
        z.selectionEnd = anchor - 1;
    }
    if (had != hasSelection()) Q_EMIT selectionPresenceChanged(hasSelection());
    viewport()->update();
}

void twintext::clearSelection() {
    // Without a selection this does nothing and emits no signal.
    if (!hasSelection()) return;
    zone().selectionStart = zone().selectionEnd = -1;
    Q_EMIT selectionPresenceChanged(false);
    viewport()->update();
}

qint32 twintext::lastPosition() const {
    // After the last character: the CR of the document's final paragraph break.
    return std::max(1, view_->zone().document.textLength() - 2);
}

void twintext::selectAll() {
    // A length of 1 or less leaves nothing to select.
    if (view_->zone().document.textLength() <= 1) return;
    const qint32 end = lastPosition();
    // The anchor is reset so that a Shift anchor from before does not carry over. The view's own
    // setCaretPosition is called here, not this class's, which would drop the selection.
    zone().selectionAnchor = -1;
    view_->setCaretPosition(end, true);
    setSelection(1, end);
    // The bars are placed again because moving the caret to the end may have scrolled the view.
    updateScrollBars();
    Q_EMIT caretMoved();
}

void twintext::putAtTop(qint32 position) {
    view_->placePositionAtTop(position);
    afterScroll();
}

// After a scroll the whole window repaints. Otherwise only the old and new caret lines are
// repainted; invalid lines and lines off the screen are skipped. caretMoved fires only when the
// position actually changed.
void twintext::caretChanged(qint32 previousPosition, const tlineref& previousLine, bool scrolled) {
    if (scrolled) {
        afterScroll();
    } else {
        // Only the two lines change: the old caret line and the new one.
        for (const tlineref& line : {previousLine, zone().caretLine}) {
            if (!view_->layout().validLine(line)) continue;
            if (const auto visible = view_->visibleLine(line))
                viewport()->update(QRect(0, visible->top, viewport()->width(), visible->height));
        }
    }
    if (previousPosition != view_->caretPosition()) Q_EMIT caretMoved();
}

bool twintext::setCaretPosition(qint32 position, bool scroll) {
    const tlineref previousLine = zone().caretLine;
    const qint32 previous = view_->caretPosition();
    // A position whose line has no paragraph is rejected before any state changes.
    if (view_->layout().lineAt(position).paragraph < 0) return false;
    bool scrolled = view_->setCaretPosition(position, scroll);
    // makeCaretVisible() stands first in the expression so it always runs, whatever the earlier
    // call returned.
    if (scroll) scrolled = view_->makeCaretVisible() || scrolled;
    clearSelection();
    caretChanged(previous, previousLine, scrolled);
    return true;
}

// Unlike setCaretPosition, no line check is made here. With keepAnchor and a set anchor, the
// selection runs from the anchor to the new caret; in every other case it is dropped.
void twintext::moveCaretTo(qint32 position, bool scroll, bool keepAnchor) {
    const tlineref previousLine = zone().caretLine;
    const qint32 previous = view_->caretPosition();
    bool scrolled = view_->setCaretPosition(position, scroll);
    if (scroll) scrolled = view_->makeCaretVisible() || scrolled;
    const qint32 anchor = zone().selectionAnchor;
    if (keepAnchor && anchor >= 0)
        setSelection(anchor, view_->caretPosition());
    else
        clearSelection();
    caretChanged(previous, previousLine, scrolled);
}

void twintext::moveCaretVertically(int direction) {
    const tlineref previousLine = zone().caretLine;
    const qint32 previous = view_->caretPosition();
    // The scroll state is recorded before the move; any change in the top unit, scrollY or scrollX
    // counts as a scroll, which decides between a full repaint and a repaint of two lines.
    const tunitref top = zone().topUnit;
    const int scrollY = zone().scrollY;
    const int scrollX = zone().scrollX;
    // If moveCaretLine() reports no move, nothing changes and no signal is sent.
    if (!view_->moveCaretLine(direction)) return;
    const bool scrolled = !tlayout::sameUnit(top, zone().topUnit) || scrollY != zone().scrollY ||
                          scrollX != zone().scrollX;
    const qint32 anchor = zone().selectionAnchor;
    // The anchor stays set only while Shift is held, because keyPressEvent clears it on every key
    // pressed without Shift. The selection therefore follows the caret only when Shift is down.
    if (anchor >= 0)
        setSelection(anchor, view_->caretPosition());
    else
        clearSelection();
    caretChanged(previous, previousLine, scrolled);
}

// The caret's screen place is taken before the page scroll, and the caret is then put at the same
// point in the new content. When the caret line was not visible, only the scroll happens.
void twintext::pageWithCaret(tvscroll request) {
    const std::optional<tvisibleline> before = view_->visibleLine(zone().caretLine);
    const QRect caret = view_->caretRect();
    view_->scrollVertical(request);
    if (before) {
        // An empty caret rectangle leaves the line's left edge plus zone().caretX as the x
        // coordinate.
        const int x = caret.isEmpty() ? before->left + zone().caretX : caret.left();
        const qint32 position =
            view_->positionAt(QPoint(x, std::clamp(before->top, 0, viewport()->height() - 1)));
        if (position >= 0) {
            // keepAnchor is true, so a selection made with Shift grows with the page.
            moveCaretTo(position, false, true);
        }
    }
    afterScroll();
}

void twintext::caretToVisibleEdge(bool top, bool keepAnchor) {
    const std::vector<tscrbuf>& strips = view_->strips();
    if (strips.empty()) return;
    // The first fully visible strip is the second one when the first is cut at the top.
    int index =
        top ? (zone().scrollY > 0 && strips.size() > 1 ? 1 : 0) : view_->lastFullyVisibleStrip();
    // A negative result from lastFullyVisibleStrip() falls back to the first strip.
    if (index < 0) index = 0;
    const tscrbuf& strip = strips[size_t(index)];
    const int stripTop = strip.y - zone().scrollY;
    // Strip y is converted to window coordinates by subtracting scrollY. The top edge uses the
    // strip's first pixel row, the bottom edge its last one.
    const int y = top ? stripTop : stripTop + strip.height - 1;
    const QRect caret = view_->caretRect();
    std::optional<tvisibleline> visible = view_->visibleLine(zone().caretLine);
    // The x coordinate is the caret rectangle's left edge if there is one, else the caret line's
    // left edge plus caretX, else the gutter width. It is then kept at the gutter width or more,
    // so the point falls in the text.
    const int x = !caret.isEmpty()      ? caret.left()
                  : visible.has_value() ? visible->left + zone().caretX
                                        : view_->gutterWidth();
    const qint32 position =
        view_->positionAt(QPoint(std::max(x, view_->gutterWidth()),
                                 std::clamp(y, 0, std::max(0, viewport()->height() - 1))));
    if (position >= 0) moveCaretTo(position, false, keepAnchor);
}

// ---- Mouse ----

void twintext::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Every button takes focus and resets pressPosition_, but only a left press in the text zone
    // starts a drag.
    pressPosition_ = -1;
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || view_->zoneAt(at.x()) != twindowzone::text) return;
    const qint32 position = view_->positionAt(at);
    if (position < 0) return;
    // Shift held keeps the anchor the Shift key set, so that a click extends the selection.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && zone().selectionAnchor >= 0;
    // Without an extension, the click position becomes the anchor, so a later drag selects from
    // here.
    if (!extend) zone().selectionAnchor = position;
    dragging_ = true;
    pressPosition_ = position;
    moveCaretTo(position, false, extend);
}

void twintext::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || zone().selectionAnchor < 0) {
        showPointer(event->position().toPoint(), event->globalPosition().toPoint());
        return;
    }
    viewport()->setCursor(Qt::ArrowCursor);
    QPoint at = event->position().toPoint();
    // Dragging above or below the window scrolls one line per move event. The scroll happens only
    // while the pointer keeps moving.
    if (at.y() < 0) {
        view_->scrollVertical(tvscroll::lineUp);
        afterScroll();
    } else if (at.y() >= viewport()->height()) {
        view_->scrollVertical(tvscroll::lineDown);
        afterScroll();
    }
    // The point is clamped into the window and to the right of the gutter, so a position can still
    // be found.
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    at.setX(std::max(at.x(), view_->gutterWidth()));
    const qint32 position = view_->positionAt(at);
    if (position >= 0) moveCaretTo(position, false, true);
}

void twintext::showPointer(const QPoint& point, const QPoint& global) {
    const tpointerinfo info = pointerInfo_ ? pointerInfo_(point) : tpointerinfo{};
    viewport()->setCursor(info.cursor);
    // The cursor is set on every move, but the tooltip is shown or hidden only when the hint
    // differs from the last one.
    if (info.hint == hint_) return;
    hint_ = info.hint;
    if (hint_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, hint_, viewport());
}

bool twintext::viewportEvent(QEvent* event) {
    // A hint left behind by the pointer is shown again when the pointer comes back.
    if (event->type() == QEvent::Leave) hint_.clear();
    return QAbstractScrollArea::viewportEvent(event);
}

void twintext::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const twindowzone where = view_->zoneAt(at.x());
    if (event->button() == Qt::LeftButton) {
        const bool wasDragging = dragging_;
        dragging_ = false;
        // Releasing the button drops the drag anchor, unless Shift is held, in which case the
        // Shift anchor stays.
        if (!(event->modifiers() & Qt::ShiftModifier)) zone().selectionAnchor = -1;
        if (where == twindowzone::gutter) {
            Q_EMIT gutterClicked(at);
        } else if (wasDragging && where == twindowzone::text) {
            const qint32 position = view_->positionAt(at);
            // textClicked fires only when the release hits the same position as the press, so a
            // drag that selects text does not count as a click.
            if (position >= 0 && position == pressPosition_)
                Q_EMIT textClicked(position, event->modifiers());
        }
        pressPosition_ = -1;
        return;
    }
    // A right click is handled only without an active anchor. Inside the selection it keeps the
    // selection; elsewhere it moves the caret, which drops the selection.
    if (event->button() == Qt::RightButton && where == twindowzone::text &&
        zone().selectionAnchor < 0) {
        const qint32 position = view_->positionAt(at);
        if (position < 0) return;
        const txzonerec& z = zone();
        const bool inSelection =
            hasSelection() && position >= z.selectionStart && position <= z.selectionEnd;
        if (!inSelection) moveCaretTo(position, false, false);
        Q_EMIT contextRequested(position, event->globalPosition().toPoint());
    }
}

// ---- Keys ----

bool twintext::focusNextPrevChild(bool) {
    // Tab and Shift+Tab walk the hits of the text, not the focus chain.
    return false;
}

void twintext::keyReleaseEvent(QKeyEvent* event) {
    // Releasing Shift drops the anchor, so the next Shift press starts again from the caret.
    if (event->key() == Qt::Key_Shift) zone().selectionAnchor = -1;
    QAbstractScrollArea::keyReleaseEvent(event);
}

void twintext::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Shift) {
        // Shift sets the anchor at the caret only when none is set, so a selection started with
        // the mouse and continued with Shift keeps its start.
        if (zone().selectionAnchor < 0) zone().selectionAnchor = view_->caretPosition();
        return;
    }
    // Any key pressed without Shift clears the anchor, so the moves below drop the selection.
    if (!shift) zone().selectionAnchor = -1;
    const qint32 caret = view_->caretPosition();
    switch (key) {
        case Qt::Key_Left: {
            const qint32 p = stepLeft(view_->layout(), caret, ctrl);
            // The caret moves only when the step changed the position, so at either end of the
            // text nothing repaints and no signal fires.
            if (p != caret) moveCaretTo(p, true, shift);
            return;
        }
        case Qt::Key_Right: {
            const qint32 p = stepRight(view_->layout(), caret, lastPosition(), ctrl);
            if (p != caret) moveCaretTo(p, true, shift);
            return;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (ctrl) {
                Q_EMIT keyForViewer(key, mods);
                return;
            }
            moveCaretVertically(key == Qt::Key_Up ? -1 : 1);
            return;
        case Qt::Key_Home:
            if (ctrl) {
                // Ctrl+Home scrolls to the top and to column 0 first, then puts the caret at 1
                // without a further scroll. afterScroll() then places the bars and repaints.
                view_->scrollVertical(tvscroll::top);
                zone().scrollX = 0;
                moveCaretTo(1, false, shift);
                afterScroll();
            } else if (view_->layout().validLine(zone().caretLine)) {
                moveCaretTo(view_->layout().line(zone().caretLine).start, true, shift);
            }
            return;
        case Qt::Key_End:
            if (ctrl) {
                view_->scrollVertical(tvscroll::bottom);
                moveCaretTo(lastPosition(), false, shift);
                afterScroll();
            } else if (view_->layout().validLine(zone().caretLine)) {
                // The caret goes just past the line's last character: a line spanning 10..14 puts
                // it at 15.
                moveCaretTo(view_->layout().line(zone().caretLine).end + 1, true, shift);
            }
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (ctrl)
                caretToVisibleEdge(key == Qt::Key_PageUp, shift);
            else
                pageWithCaret(key == Qt::Key_PageUp ? tvscroll::pageUp : tvscroll::pageDown);
            return;
        case Qt::Key_F2:
        case Qt::Key_F4:
        case Qt::Key_F12:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Back:
        case Qt::Key_Forward:
            Q_EMIT keyForViewer(key, mods);
            return;
        default:
            // Keys not handled above go to the base class, which handles the scrolling keys it
            // knows.
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void twintext::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Only the caret rectangle is repainted, since paintEvent draws the caret only while the
    // window has focus.
    viewport()->update(view_->caretRect());
}

void twintext::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Losing focus drops the Shift anchor and the drag, because the matching key or button release
    // may go to another widget.
    zone().selectionAnchor = -1;
    dragging_ = false;
    viewport()->update(view_->caretRect());
}

}  // namespace kodex::viewer::ui
