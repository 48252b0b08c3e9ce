// The list commands' view of the grid.
#include "list/ui/gridview.h"

#include "list/ui/listgrid.h"
#include "list/ui/listmodel.h"
#include "list/ui/listtab.h"

namespace kodex::list::ui {

int tgridview::currentRow() const {
    const QModelIndex index = tab_.grid()->currentIndex();
    // Returns -1 when the grid has no current index.
    return index.isValid() ? index.row() : -1;
}

void tgridview::setCurrentRow(int row) {
    tlistgrid* grid = tab_.grid();
    // Out-of-range rows are ignored, including the -1 used for an empty list. Otherwise the
    // current column is kept, or column 0 when there is none, and the row is scrolled into view.
    if (row < 0 || row >= grid->listModel()->rowCount()) return;
    grid->setCurrentIndex(
        grid->listModel()->index(row, std::max(0, grid->currentIndex().column())));
    grid->scrollTo(grid->currentIndex());
}

void tgridview::rowsChanged() { tab_.rowsChanged(); }

void tgridview::statusChanged() {
    tab_.updateStatus();
    tab_.grid()->viewport()->update();
}

// Turning updates off suppresses repainting until painting is turned on again.
void tgridview::setPainting(bool on) { tab_.grid()->setUpdatesEnabled(on); }

}  // namespace kodex::list::ui
