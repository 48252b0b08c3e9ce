// The text window of a viewer (`twintext`): a thin widget over the view engine. It turns paint,
// resize, scroll bar, wheel, mouse and key events into calls of the view (strips, scrolling,
// painting), keeps the caret and the selection in the document state, and tells its viewer
// when they change.
//
// The window paints every pixel itself and never has its background erased. Its device is its
// viewport, kept for its whole life: the layout of a document is cached for that device.
#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

#include "viewer/textview.h"

namespace kodex::viewer::ui {

// What the pointer shows over a point of the window: its cursor and the hint (empty: none).
struct tpointerinfo {
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString hint;
};

class twintext : public QAbstractScrollArea {
    Q_OBJECT

  public:
    // A window over zone (which must outlive it, or be replaced with setZone).
    twintext(txzonerec& zone, const tviewsettings& settings, tlayouthooks hooks,
             QWidget* parent = nullptr);
    ~twintext() override;

    ttextview& view() { return *view_; }
    txzonerec& zone() { return view_->zone(); }

    // Another document state in the same window; forgetCache for one laid out elsewhere.
    void setZone(txzonerec& zone, bool forgetCache);
    // The document changed in place: the view is refreshed, the scroll bars placed and the
    // window repainted.
    void documentChanged();
    // New zoom, text font or amended-places rule: lines follow, the window repaints.
    void setZoom(int zoom);
    void setTextFont(const QString& textFont);
    void setNovelsRule(const tnovelsrule& rule);

    // Puts the caret at position (scrolling it into view when scroll is set), drops a
    // selection, repaints what changed. Returns false for a position without a line.
    bool setCaretPosition(qint32 position, bool scroll);
    qint32 caretPosition() { return view_->caretPosition(); }
    // The selection from the anchor to the caret: a = c none; a < c a..c-1; a > c c..a-1.
    void setSelection(qint32 anchor, qint32 caret);
    void clearSelection();
    bool hasSelection() const;
    // Selects from position 1 to the end and puts the caret after the last character.
    void selectAll();
    // Puts the unit that holds position at the top.
    void putAtTop(qint32 position);

    // Places the scroll bars from the view's state.
    void updateScrollBars();

    // Asked whenever the pointer moves without dragging: the cursor and hint at a window
    // point. Unset: the arrow and no hint.
    void setPointerInfo(std::function<tpointerinfo(const QPoint&)> info) {
        pointerInfo_ = std::move(info);
    }
    // The hint shown now; empty when none.
    QString currentHint() const { return hint_; }

  Q_SIGNALS:
    // The caret moved (the status line follows).
    void caretMoved();
    // The selection changed between empty and not empty.
    void selectionPresenceChanged(bool present);
    // Keys the viewer handles: F4, Esc, Tab (backwards with Shift), Enter, F2 with its
    // modifiers, browser back and forward.
    void keyForViewer(int key, Qt::KeyboardModifiers modifiers);
    // The left button went up in the text at the position where it went down.
    void textClicked(qint32 position, Qt::KeyboardModifiers modifiers);
    // The left button went up over the gutter at a window point.
    void gutterClicked(const QPoint& point);
    // The right button went up in the text without an anchor; the caret stands at position
    // unless position lies in the selection. global is the pointer on the screen.
    void contextRequested(qint32 position, const QPoint& global);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void verticalAction(int action);
    void horizontalAction(int action);
    void afterScroll();
    void caretChanged(qint32 previousPosition, const tlineref& previousLine, bool scrolled);
    void moveCaretTo(qint32 position, bool scroll, bool keepAnchor);
    void moveCaretVertically(int direction);
    void pageWithCaret(tvscroll request);
    // Ctrl+Page Up / Down: the caret to the first or last fully visible line, at its x.
    void caretToVisibleEdge(bool top, bool keepAnchor);
    qint32 lastPosition() const;

    void showPointer(const QPoint& point, const QPoint& global);

    std::unique_ptr<ttextview> view_;
    std::function<tpointerinfo(const QPoint&)> pointerInfo_;
    QString hint_;
    bool updatingBars_ = false;
    bool dragging_ = false;
    qint32 pressPosition_ = -1;
};

}  // namespace kodex::viewer::ui
