// The tips dialog `Tftiptricks` ("Tipy a triky"): the titles of the tips on the left, the
// chosen tip's bold description and its rich text on the right.
#pragma once

#include <QDialog>
#include <vector>

#include "dialogs/tips.h"

class QLabel;
class QListWidget;
class QTextEdit;

namespace kodex::db {
class Transaction;
}

namespace kodex::dialogs::ui {

class Tftiptricks : public QDialog {
    Q_OBJECT

  public:
    // The dialog over the data database's transaction; the tip list is loaded when needed and
    // the first tip shown.
    Tftiptricks(QWidget* parent, db::Transaction& data);

    // Shows the dialog modally.
    static void execute(QWidget* parent, db::Transaction& data);

    // Shows the tip of the selected line; both boxes are emptied when none is selected or its
    // row is missing.
    void lbtiptricksClick();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    db::Transaction& data_;
    std::vector<ttip> tips_;
    QListWidget* lbtiptricks_;
    QLabel* mpopis_;
    QTextEdit* retext_;
};

}  // namespace kodex::dialogs::ui
