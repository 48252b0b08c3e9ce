// The table-of-contents grid of a viewer: one row per table-of-contents row of the document,
// 16 pixels high, whole-row selection with horizontal lines and a vertical scroll bar. Single
// acts have two columns (the provision's gutter marks and its first text line); the found-text
// view has six (marks, number, year, periodical, text, hits).
//
// The grid reads the document state it is given and paints every cell itself; the viewer
// rebuilds the rows and tells the grid. Keys and clicks become signals for the viewer.
#pragma once

#include <QTableView>
#include <functional>

#include "viewer/renderer.h"
#include "viewer/zone.h"

namespace kodex::viewer::ui {

class ttocmodel;

class ttocgrid : public QTableView {
    Q_OBJECT

  public:
    explicit ttocgrid(QWidget* parent = nullptr);

    // The document state shown (it must outlive the grid or be replaced), the gutter's
    // pictures and the marks of a provision.
    void setZone(txzonerec* zone);
    void setGutter(const tgutterpictures& pictures,
                   std::function<tprovisionmarks(qint32 provision)> marks);
    txzonerec* zone() const;
    // The rows were rebuilt: the row count follows.
    void rowsChanged();
    // Column widths for the kind of document: the gutter, then the text filling the rest (and
    // the found-text view's number, year, periodical and hit columns).
    void arrangeColumns();
    // Whether the document is a search over all versions (its act headings are shown with the
    // version that was searched).
    bool allVersions() const;

    // The selected row; -1 without rows.
    int selectedRow() const;
    int topRow() const;
    // Selects row and scrolls so that top is the first row shown (as far as possible).
    void selectRow(int row, int top);

  Q_SIGNALS:
    // Enter or F4 on a row, or a double click on it.
    void rowActivated(int row, bool byKey);
    // Esc or the browser-back key: back to the text.
    void returnRequested();
    // F2 (more detail) or Shift+F2 (less).
    void detailRequested(bool more);
    // The selection moved to row.
    void rowSelected(int row);
    // A click in the marks column of row, x pixels from the column's left edge.
    void marksClicked(int row, int x);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    ttocmodel* model_;
};

}  // namespace kodex::viewer::ui
