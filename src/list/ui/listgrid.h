// The list grid `dbglist`: the act list drawn row by row on the working date, with the marking
// keys, Enter and double click to open an act, and the column titles that choose the order.
#pragma once

#include <QTableView>

namespace kodex::list {
class Tdata;
}

namespace kodex::list::ui {

class tlistmodel;

class tlistgrid : public QTableView {
    Q_OBJECT

  public:
    explicit tlistgrid(QWidget* parent = nullptr);

    // The data module whose list, order, filter date and options the grid draws by; nullptr
    // while there is none. The grid shows the rows of its own model, which the caller keeps in
    // step with the list.
    void setData(Tdata* data);
    Tdata* data() const { return data_; }
    tlistmodel* listModel() const { return model_; }

    // The act of the current row, 0 when there is none.
    qint32 currentAct() const;
    // Makes the row of the act current (the first row when the act is not shown).
    void goToAct(qint32 act);

  Q_SIGNALS:
    // The marks of some acts changed (Insert, numeric +, - and *).
    void marksChanged();
    // Enter or a double click on a data row: open the act at the working date.
    void openActRequested(qint32 act);
    // Esc: ends the go-to-act search.
    void escapePressed();
    // A column title was clicked.
    void titleClicked(int column);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab step through the acts the go-to-act search found, while it found some.
    bool focusNextPrevChild(bool next) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void toggleCurrentMark();

    Tdata* data_ = nullptr;
    tlistmodel* model_;
};

}  // namespace kodex::list::ui
