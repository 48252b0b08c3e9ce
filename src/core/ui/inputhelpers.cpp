// Modifier keys and the pointer over grids.
#include "core/ui/inputhelpers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTableView>

namespace kodex::ui {
namespace {

// queryKeyboardModifiers asks the system at the moment of the call, not the state recorded from
// the last input event.
Qt::KeyboardModifiers modifiers() { return QGuiApplication::queryKeyboardModifiers(); }

}  // namespace

bool shiftDown() { return modifiers() & Qt::ShiftModifier; }
bool ctrlDown() { return modifiers() & Qt::ControlModifier; }
bool altDown() { return modifiers() & Qt::AltModifier; }
bool noModifier() {
    // Any one of the three keys makes this false. Other modifiers are not looked at.
    return !(modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

QPoint pointerCell(const QTableView* grid) {
    const QWidget* viewport = grid->viewport();
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    // A pointer outside the viewport, over the headers included, gives (-1, -1).
    if (!viewport->rect().contains(at)) return {-1, -1};
    // columnAt and rowAt give -1 past the last column or row.
    return {grid->columnAt(at.x()), grid->rowAt(at.y())};
}

bool pointerOverDataRow(const QTableView* grid) {
    if (grid->model() == nullptr || grid->model()->rowCount() == 0) return false;
    // Only the row coordinate counts, so a pointer right of the last column but over a row still
    // passes.
    return pointerCell(grid).y() >= 0;
}

}  // namespace kodex::ui
