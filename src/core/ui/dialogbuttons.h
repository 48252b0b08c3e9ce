// The confirm and cancel buttons every dialog of the program has: "OK" as the default button
// (Enter), the cancel button never taking Enter, connected to the dialog's accept and reject.
#pragma once

#include <QString>

class QDialog;
class QPushButton;

namespace kodex::ui {

struct tdialogbuttons {
    QPushButton* ok = nullptr;      // objectName "bbok"
    QPushButton* cancel = nullptr;  // objectName "bbcancel"
};

// Creates the two buttons as children of dialog (the caller places them in its layout); ok
// calls the dialog's accept() and cancel its reject(), overrides included.
tdialogbuttons okCancelButtons(QDialog* dialog,
                               const QString& cancelText = QStringLiteral("Storno"));

}  // namespace kodex::ui
