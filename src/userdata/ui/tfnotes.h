// The list of the user's notes `Tfnotes`: name, time of creation and of the last change of
// every note of the current user, sorted by a click on a heading (a second click on the same
// heading reverses the order), with buttons to open and to delete the current note.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "userdata/notes.h"

class QPushButton;
class QTableWidget;

namespace kodex::userdata::ui {

class Tfnotes : public QDialog {
    Q_OBJECT

  public:
    // open shows a note (the editor, with the created flag false). The order lives in order,
    // which the caller keeps for the rest of the run.
    Tfnotes(tnotes& notes, tnoteorder& order, std::function<void(const tnotekey&)> open,
            QWidget* parent = nullptr);

    // The list as the main window opens it, modally.
    static void execute(QWidget* parent, tnotes& notes, tnoteorder& order,
                        std::function<void(const tnotekey&)> open);

    QTableWidget* grid() const { return grid_; }
    const std::vector<tnoterow>& rows() const { return rows_; }

    // Reads the rows anew in the current order, keeping the current row's key when it is
    // still there.
    void refresh();
    void dbgpoznamkyTitleClick(int column);
    void bbshowClick();
    void bbdeleteClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    tnotes& notes_;
    tnoteorder& order_;
    std::function<void(const tnotekey&)> open_;
    QTableWidget* grid_;
    std::vector<tnoterow> rows_;
};

}  // namespace kodex::userdata::ui
