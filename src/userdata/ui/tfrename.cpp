// Renaming a bookmark.
#include "userdata/ui/tfrename.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/dialogbuttons.h"

namespace kodex::userdata::ui {

// The dialog's title carries the slot number, and the label is the line edit's buddy, so its
// mnemonic moves the focus to the edit.
Tfrename::Tfrename(int slot, const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfrename"));
    setWindowTitle(QStringLiteral("Přejmenovat záložku %1").arg(slot));
    auto* label = new QLabel(QStringLiteral("Nový název záložky:"), this);
    edit_ = new QLineEdit(text, this);
    edit_->setObjectName(QStringLiteral("enazev"));
    label->setBuddy(edit_);
    const kodex::ui::tdialogbuttons buttons = kodex::ui::okCancelButtons(this);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addLayout(row);
    setMinimumWidth(360);
    // The whole starting text is selected, so typing replaces it.
    edit_->selectAll();
}

tnameprompt renameDialogPrompt(QWidget* parent) {
    // Each call builds a new modal dialog. Any result other than Accepted, including closing the
    // window, gives nullopt.
    return [parent](int slot, const QString& text) -> std::optional<QString> {
        Tfrename dialog(slot, text, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.edit()->text();
    };
}

void renameBookmark(tbookmarks& bookmarks, int slot, const tnameprompt& prompt) {
    // An unassigned slot has nothing to rename, so no dialog is shown.
    if (!bookmarks.assigned(slot)) return;
    QString text = bookmarks.slot(slot).name;
    for (;;) {
        const std::optional<QString> typed = prompt(slot, text);
        if (!typed) return;
        // The next question starts from what the user typed, not from the stored name.
        text = *typed;
        const trenameoutcome outcome = bookmarks.rename(slot, text);
        // Every other result is a refusal: its message is shown and the loop asks again.
        if (outcome.result == trenameresult::unchanged || outcome.result == trenameresult::renamed)
            return;
        currentInteraction().error(outcome.message);
    }
}

}  // namespace kodex::userdata::ui
