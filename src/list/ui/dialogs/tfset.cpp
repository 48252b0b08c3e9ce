// The area chooser's list and buttons.
#include "list/ui/dialogs/tfset.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "list/areas.h"
#include "list/tdata.h"

namespace kodex::list::ui {

QString Tfset::editorCaption() { return QStringLiteral("Definovat vlastní oblast práva"); }

Tfset::Tfset(QWidget* parent, Tdata& data, tlistview& view, std::function<void()> openEditor)
    : QDialog(parent), data_(data), view_(view), openEditor_(std::move(openEditor)) {
    setObjectName(QStringLiteral("Tfset"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::area);
    setWindowTitle(QStringLiteral("Oblast práva"));
    // The entries are read once. The list items are added in the same order, so a list row is also
    // an index into entries_.
    entries_ = readAreaEntries(data_);

    lbsety_ = new QListWidget(this);
    lbsety_->setObjectName(QStringLiteral("lbsety"));
    lbsety_->setMinimumSize(360, 280);
    for (const tareaentry& entry : entries_) lbsety_->addItem(entry.text);
    // The user-area flag is passed only for a non-zero set number, so set 0 is never looked up as
    // a user's own area.
    const int chosen =
        areaEntryIndex(entries_, data_.currentFilter.sada,
                       data_.currentFilter.sada != 0 && data_.currentFilter.sadauziv);
    lbsety_->setCurrentRow(chosen);
    // A double click goes straight to accept(), which takes the current row that the click has
    // set.
    connect(lbsety_, &QListWidget::itemDoubleClicked, this, &Tfset::accept);

    auto* define = new QPushButton(editorCaption(), this);
    define->setObjectName(QStringLiteral("bbdefine"));
    // Without auto-default, Enter in the dialog does not press this button and reaches the default
    // button instead.
    define->setAutoDefault(false);
    connect(define, &QPushButton::clicked, this, [this] {
        // The chooser is rejected first, so execute() returns false and the dialog is closed
        // before the editor opens. With an empty openEditor, the button only closes the dialog.
        reject();
        if (openEditor_) openEditor_();
    });
    const auto [ok, cancel] = kodex::ui::okCancelButtons(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(define);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbsety_);
    layout->addLayout(buttons);
}

bool Tfset::execute(QWidget* parent, Tdata& data, tlistview& view,
                    std::function<void()> openEditor) {
    Tfset dialog(parent, data, view, std::move(openEditor));
    return dialog.exec() == QDialog::Accepted;
}

void Tfset::accept() {
    // With no current row (-1, for example in an empty list), OK behaves like Cancel.
    const int row = lbsety_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        reject();
        return;
    }
    // The dialog is closed before chooseArea, which receives the entry by the same index as the
    // row.
    QDialog::accept();
    chooseArea(data_, entries_[static_cast<size_t>(row)], view_);
}

}  // namespace kodex::list::ui
