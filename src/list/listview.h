// The act list's grid as the list commands (filter, order, areas, go to act) see it: which row
// is current, moving to a row, and being told that the list reread its rows.
//
// The commands live in the engine and never see a widget; the main window implements this over
// its grid, tests over a plain row number.
#pragma once

namespace kodex::list {

class tlistview {
  public:
    virtual ~tlistview() = default;
    // The current row as an index into the data module's list; -1 when there is none.
    virtual int currentRow() const = 0;
    // Makes row current (and visible); -1 or a row out of range leaves no row current.
    virtual void setCurrentRow(int row) = 0;
    // The list reread its rows (filter, order, found acts): the grid shows the new rows and the
    // status bar its new counts. The current row is set afterwards with setCurrentRow.
    virtual void rowsChanged() = 0;
    // The rows are the same but what the status bar counts or the grid highlights changed (the
    // go-to-act search).
    virtual void statusChanged() {}
    // Stops (false) and resumes (true) repainting while a command walks the rows.
    virtual void setPainting(bool /*on*/) {}
};

// A view without a window: a row number that follows the calls (kodex-cli, tests).
class trowview : public tlistview {
  public:
    int currentRow() const override { return row_; }
    void setCurrentRow(int row) override { row_ = row; }
    void rowsChanged() override { ++refreshes_; }
    int refreshes() const { return refreshes_; }

  private:
    int row_ = -1;
    int refreshes_ = 0;
};

}  // namespace kodex::list
