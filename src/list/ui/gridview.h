// The list tab's grid as the list commands see it (list/listview.h): the dialogs of the act
// list move its current row and tell it when the list reread its rows.
#pragma once

#include "list/listview.h"

namespace kodex::list::ui {

class tlisttab;

class tgridview : public tlistview {
  public:
    explicit tgridview(tlisttab& tab) : tab_(tab) {}

    int currentRow() const override;
    void setCurrentRow(int row) override;
    // The grid shows the new rows and the status bar its counts.
    void rowsChanged() override;
    // The status bar counts again and the grid repaints its highlighting.
    void statusChanged() override;
    void setPainting(bool on) override;

  private:
    tlisttab& tab_;
};

}  // namespace kodex::list::ui
