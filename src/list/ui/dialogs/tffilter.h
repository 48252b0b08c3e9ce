// The filter dialog `Tffilter` ("Filtr") and its date-only variant, opened from the main
// window's working-date label, which shows only the group " Účinnost ke dni ".
//
// The dialog maps its controls to a tfilterform and back; what the values mean, when OK is
// refused, what it counts and how the filter is applied is decided in list/filterform.h.
#pragma once

#include <QDialog>

#include "list/filterform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kodex::list {
class Tdata;
class tlistview;
}  // namespace kodex::list

namespace kodex::list::ui {

class Tffilter : public QDialog {
    Q_OBJECT

  public:
    // The dialog over the data module's current filter; dateOnly makes the date-only variant.
    // view is the list the applied filter is shown in.
    Tffilter(QWidget* parent, Tdata& data, tlistview& view, bool dateOnly);

    // Shows the dialog modally. On OK the current filter takes the dialog's values (the
    // date-only variant changes only the date) and is applied interactively; returns whether
    // the dialog closed with OK.
    static bool execute(QWidget* parent, Tdata& data, tlistview& view, bool dateOnly);

    // The help topic: 103, or 109 for the date-only variant.
    int helpContext() const { return dateOnly_ ? 109 : 103; }

    // OK: refuses (the error box, the dialog stays) or counts, sets and applies the filter.
    void accept() override;

  private:
    void build();
    void layOutWhole();
    void layOutDateOnly();
    void showForm(const tfilterform& form);
    tfilterform readForm() const;
    void dateKindChanged(bool textDate);
    void refreshDate();
    void loadFilter(const tfilterrec& filter, int activity);

    Tdata& data_;
    tlistview& view_;
    bool dateOnly_;
    tfiltercontext context_;

    QGroupBox* gbpredpis_ = nullptr;
    QGroupBox* gbucinnost_ = nullptr;
    QGroupBox* gbplatne_ = nullptr;
    QGroupBox* gbzobrazit_ = nullptr;
    QGroupBox* gbperiodikum_ = nullptr;
    QLineEdit* ecislood_ = nullptr;
    QLineEdit* ecislodo_ = nullptr;
    QLineEdit* erokod_ = nullptr;
    QLineEdit* erokdo_ = nullptr;
    QLineEdit* enazev_ = nullptr;
    QComboBox* cbset_ = nullptr;
    QRadioButton* rbdatum_ = nullptr;
    QRadioButton* rbtext_ = nullptr;
    QSpinBox* eden_ = nullptr;
    QSpinBox* emesic_ = nullptr;
    QSpinBox* erok_ = nullptr;
    QPushButton* bbtoday_ = nullptr;
    QComboBox* cbtext_ = nullptr;
    QCheckBox* cbplatne_ = nullptr;
    QCheckBox* cbplatnepred_ = nullptr;
    QCheckBox* cbplatnepo_ = nullptr;
    QCheckBox* cboznacene_ = nullptr;
    QCheckBox* cbnovely_ = nullptr;
    QCheckBox* cbprovadecky_ = nullptr;
    QListWidget* clbperiodika_ = nullptr;
    QPushButton* bbdefault_ = nullptr;
    QPushButton* bbshowall_ = nullptr;
    QPushButton* bbok_ = nullptr;
    QPushButton* bbcancel_ = nullptr;
    bool showing_ = false;     // controls are being filled: their signals change nothing
    qint32 keptTextDate_ = 0;  // the shown filter's text date that the list does not offer
};

}  // namespace kodex::list::ui
