// The export dialog "Export do textového souboru": what to export (a section, the selection,
// the whole text, the table of contents or the act list, as the active tab allows), the
// target file with a browse button, and the overwrite question. It only chooses; the caller
// writes the file and reports the outcome.
#pragma once

#include <QDialog>
#include <QStringList>

#include "output/export.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kodex::output::ui {

class tpartchoice;

// What the active tab offers, as the dialog is opened.
struct texportsetup {
    bool listTab = false;
    bool tocShown = false;    // act tab showing its table of contents
    bool selection = false;   // act tab with a selection
    bool editorial = false;   // editorial export of the whole text
    bool caretDeep = false;   // the caret's provision has depth 6 or more
    QStringList sections;     // names of the sections, in text order
    int preselected = -1;     // the section of the caret
    QString fileName;         // the proposed file name
    QString documentsFolder;  // where browsing starts without a current name
};

class Tfexport : public QDialog {
    Q_OBJECT
  public:
    Tfexport(const texportsetup& setup, QWidget* parent = nullptr);

    // The choice and the file after the dialog was accepted.
    tpart part() const;
    int section() const;  // index into setup.sections; -1 none
    QString fileName() const;

    // The choice the dialog starts with for setup: list or contents when that is all there is;
    // else the whole text for an editorial export, the selection when there is one, the
    // whole text when the caret's provision is above depth 6, else the section.
    static tpart initialPart(const texportsetup& setup);

  public:
    void accept() override;

  private:
    void bnalistovatClick();

    tpartchoice* what_;
    QLineEdit* esoubor_;
    QPushButton* bexport_;
    QString documents_;
};

}  // namespace kodex::output::ui
