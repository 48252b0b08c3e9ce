// The confirm and cancel buttons of dialogs.
#include "core/ui/dialogbuttons.h"

#include <QDialog>
#include <QPushButton>

namespace kodex::ui {

tdialogbuttons okCancelButtons(QDialog* dialog, const QString& cancelText) {
    tdialogbuttons buttons;
    buttons.ok = new QPushButton(QStringLiteral("OK"), dialog);
    buttons.ok->setObjectName(QStringLiteral("bbok"));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(cancelText, dialog);
    buttons.cancel->setObjectName(QStringLiteral("bbcancel"));
    buttons.cancel->setAutoDefault(false);
    // accept and reject are virtual: a dialog's own override runs.
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace kodex::ui
