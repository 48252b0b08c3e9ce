// The go-to-act dialog `Tffind` ("Jdi na předpis"): title words, number and year with their
// input histories, a periodical, and whether the list shows only the acts found. The search is
// the engine's (list/findact.h).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kodex {
class TRegComboBox;
}

namespace kodex::list {
class Tdata;
class tlistview;
}  // namespace kodex::list

namespace kodex::list::ui {

class Tffind : public QDialog {
    Q_OBJECT

  public:
    // The dialog, placed 2 pixels right of parent's left edge and centred on it vertically.
    Tffind(QWidget* parent, Tdata& data, tlistview& view);

    // Shows the dialog modally; OK searches. Returns whether the dialog closed with OK.
    static bool execute(QWidget* parent, Tdata& data, tlistview& view);

    int helpContext() const { return 111; }

    // "Vynulovat": empties the three fields and chooses no periodical.
    void clearFields();
    // OK: the shift of number and year, the histories, then the search.
    void accept() override;

  private:
    Tdata& data_;
    tlistview& view_;
    TRegComboBox* cbnazev_;
    TRegComboBox* cbcislo_;
    TRegComboBox* cbrok_;
    QComboBox* cbperiodikum_;
    QCheckBox* cbfilterfound_;
};

}  // namespace kodex::list::ui
