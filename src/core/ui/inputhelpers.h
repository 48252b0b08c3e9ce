// The state of the modifier keys and where the mouse pointer is over a grid, asked at the
// moment of the question rather than taken from an event.
#pragma once

#include <QPoint>

class QTableView;

namespace kodex::ui {

bool shiftDown();
bool ctrlDown();
bool altDown();
// None of Shift, Ctrl and Alt is down.
bool noModifier();

// True when the grid has rows and the mouse pointer is over one of them (below the title row).
// Grids open their record on a double click only then.
bool pointerOverDataRow(const QTableView* grid);
// The (column, row) of the cell under the mouse pointer; -1 for a coordinate outside the cells.
QPoint pointerCell(const QTableView* grid);

}  // namespace kodex::ui
