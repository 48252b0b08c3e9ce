// The list tab "Seznam předpisů": the working-date label above the list grid, the area editor's
// place at the right (opened by a later command), and the status bar below.
#pragma once

#include <QLabel>
#include <QWidget>

#include "list/filter.h"
#include "list/listview.h"

class QSplitter;

namespace kodex::list {
class Tdata;
}

namespace kodex::list::ui {

class tlistgrid;
class tliststatusbar;

// The working-date label: plain for the release text, blue with the hand cursor and clickable
// for another working date.
class tdatelabelwidget : public QLabel {
    Q_OBJECT

  public:
    explicit tdatelabelwidget(QWidget* parent = nullptr);
    void setLabel(const tdatelabel& label);
    bool clickable() const { return clickable_; }

  Q_SIGNALS:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool clickable_ = false;
};

// The list commands (filter, order, areas, go to act) reach the grid through tlistview.
class tlisttab : public QWidget, public tlistview {
    Q_OBJECT

  public:
    explicit tlisttab(QWidget* parent = nullptr);

    // The data module the tab shows; nullptr while there is none.
    void setData(Tdata* data);
    // The list object of the data module was (re)created: the grid shows it from its first row.
    void listCreated();
    // The list reread its rows (a new filter): the grid shows them, keeping the current act
    // when it is still shown.
    void rowsChanged() override;

    // tlistview: the current row as an index into the list, moving to a row, the status bar
    // and highlighting, and pausing the painting while a command walks the rows.
    int currentRow() const override;
    void setCurrentRow(int row) override;
    void statusChanged() override;
    void setPainting(bool on) override;
    // Follows an applied filter: the working-date label, the area in the status bar, the rows.
    void filterApplied(const tapplyresult& result);
    // Repaints the status bar from the registers.
    void updateStatus();
    // A click on the title of column: the order that click gives, the rows reread in it and the
    // current act kept. Returns false when the column does not sort.
    bool sortByColumn(int column);

    tlistgrid* grid() const { return grid_; }
    tliststatusbar* statusBar() const { return status_; }
    tdatelabelwidget* dateLabel() const { return date_; }
    QWidget* areaEditorPanel() const { return area_; }
    bool areaEditorOpen() const;
    // Acts found by the go-to-act search.
    int foundCount() const;

  Q_SIGNALS:
    // The working-date label was clicked while it shows another working date.
    void dateLabelClicked();

  private:
    Tdata* data_ = nullptr;
    tdatelabelwidget* date_;
    QSplitter* splitter_;
    tlistgrid* grid_;
    QWidget* area_;
    tliststatusbar* status_;
    QString areaShortName_;
};

}  // namespace kodex::list::ui
