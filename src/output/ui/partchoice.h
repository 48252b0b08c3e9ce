// The group of radio buttons both the export and the print dialog open with: which part of the
// active tab goes out (a section chosen in its box, the selection, the screen for printing,
// the whole text, the table of contents or the act list), enabled and preselected from what
// the tab offers.
#pragma once

#include <QGroupBox>

#include "output/export.h"

class QComboBox;
class QRadioButton;

namespace kodex::output::ui {

struct texportsetup;

class tpartchoice : public QGroupBox {
    Q_OBJECT
  public:
    // A group titled title named name; withScreen adds "Obrazovku" (printing only).
    tpartchoice(const QString& title, const char* name, const texportsetup& setup, bool withScreen,
                QWidget* parent);

    // The checked part.
    tpart part() const;
    // The index of the section chosen in the box, -1 without sections.
    int section() const;

  private:
    QRadioButton* rbparagraf_;
    QRadioButton* rbvybrany_;
    QRadioButton* rbobrazovku_ = nullptr;
    QRadioButton* rbcely_;
    QRadioButton* rbobsah_;
    QRadioButton* rbseznam_;
    QComboBox* cbparagraf_;
};

}  // namespace kodex::output::ui
