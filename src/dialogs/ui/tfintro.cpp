// The introduction dialog.
#include "dialogs/ui/tfintro.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/config.h"
#include "platform/rtf.h"

namespace kodex::dialogs::ui {

// A path into the application's Qt resources, opened through QFile like any file.
const char* const Tfintro::kResource = ":/RTF/INTRO";

Tfintro::Tfintro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfintro"));
    setWindowTitle(QStringLiteral("Úvod"));
    reintro_ = new QTextEdit(this);
    reintro_->setObjectName(QStringLiteral("reintro"));
    reintro_->setReadOnly(true);
    reintro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        // Cream, the colour of the sorted column of the list.
        QPalette p = reintro_->palette();
        p.setColor(QPalette::Base, QColor(0xFF, 0xFB, 0xF0));
        reintro_->setPalette(p);
    }
    cbshow_ = new QCheckBox(QStringLiteral("Zobrazovat při spuštění"), this);
    cbshow_->setObjectName(QStringLiteral("cbshow"));
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bbcancel"));
    connect(cancel, &QPushButton::clicked, this, &Tfintro::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbshow_);
    bottom->addStretch(1);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reintro_, 1);
    layout->addLayout(bottom);
    // The fixed size keeps the dialog from being resized.
    setFixedSize(560, 424);

    // FormShow.
    QFile file(QString::fromLatin1(kResource));
    // A resource that is missing or does not read as RTF leaves the edit empty rather than showing
    // a partial document.
    if (!file.open(QIODevice::ReadOnly) || !readRtf(file.readAll(), *reintro_->document()))
        reintro_->clear();
    // Reading leaves the edit's cursor at the end; the text is read from its beginning.
    reintro_->moveCursor(QTextCursor::Start);
    // The box starts from the stored option, and done() writes it back.
    cbshow_->setChecked(options().intro);
}

void Tfintro::execute(QWidget* parent) {
    Tfintro dialog(parent);
    dialog.exec();
}

bool Tfintro::showAtStart(QWidget* parent) {
    // Returns whether the dialog was shown, so a caller can tell a skipped introduction from a
    // shown one.
    if (!options().intro) return false;
    execute(parent);
    return true;
}

void Tfintro::done(int result) {
    // Every way of closing the dialog, including Storno, Esc and the window's close button, passes
    // through done(), so the choice is saved however the dialog ends.
    options().intro = cbshow_->isChecked();
    QDialog::done(result);
}

}  // namespace kodex::dialogs::ui
