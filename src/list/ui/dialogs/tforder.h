// The order dialog `Tforder` ("Pořadí předpisů"): one of eight criteria and a direction, shown
// for the list's current order and turned into an index name on OK (list/listorder.h).
#pragma once

#include <QDialog>
#include <vector>

class QRadioButton;

namespace kodex::list {
class Tdata;
class tlistview;
}  // namespace kodex::list

namespace kodex::list::ui {

class Tforder : public QDialog {
    Q_OBJECT

  public:
    Tforder(QWidget* parent, Tdata& data, tlistview& view);

    // Shows the dialog modally; on OK the list takes the chosen order, keeping its current act.
    // Returns whether the dialog closed with OK.
    static bool execute(QWidget* parent, Tdata& data, tlistview& view);

    // OK: sets the order (the option "Order" follows) and rereads the list.
    void accept() override;

  private:
    Tdata& data_;
    tlistview& view_;
    std::vector<QRadioButton*> criteria_;
    QRadioButton* rbvzestupne_;
    QRadioButton* rbsestupne_;
};

}  // namespace kodex::list::ui
