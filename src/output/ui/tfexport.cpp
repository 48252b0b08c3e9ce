// The export dialog.
#include "output/ui/tfexport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "output/ui/partchoice.h"

namespace kodex::output::ui {

// The checks run in priority order: the list tab, then the contents, then an editorial export,
// then a selection. Example: a selection during an editorial export still starts with the whole
// text. A caret that is not deep, or a text without sections, also gives the whole text.
tpart Tfexport::initialPart(const texportsetup& s) {
    if (s.listTab) return tpart::list;
    if (s.tocShown) return tpart::toc;
    if (s.editorial) return tpart::whole;
    if (s.selection) return tpart::selection;
    if (!s.caretDeep || s.sections.isEmpty()) return tpart::whole;
    return tpart::section;
}

Tfexport::Tfexport(const texportsetup& setup, QWidget* parent)
    : QDialog(parent), documents_(setup.documentsFolder) {
    setObjectName(QStringLiteral("Tfexport"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::exportText);
    setWindowTitle(QStringLiteral("Export do textového souboru"));
    setModal(true);

    // Export offers no screen choice.
    what_ = new tpartchoice(QStringLiteral(" Exportovat "), "gbexportovat", setup, false, this);

    auto* file = new QGroupBox(QStringLiteral(" Výstupní soubor "), this);
    file->setObjectName(QStringLiteral("gbsoubor"));
    esoubor_ = new QLineEdit(setup.fileName, file);
    esoubor_->setObjectName(QStringLiteral("esoubor"));
    auto* browse = new QPushButton(QStringLiteral("Nalistovat"), file);
    browse->setObjectName(QStringLiteral("bnalistovat"));
    connect(browse, &QPushButton::clicked, this, &Tfexport::bnalistovatClick);
    auto* fileLayout = new QHBoxLayout(file);
    fileLayout->addWidget(esoubor_, 1);
    fileLayout->addWidget(browse);

    bexport_ = new QPushButton(QStringLiteral("Export"), this);
    bexport_->setObjectName(QStringLiteral("bexport"));
    // Enter triggers the export.
    bexport_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bstorno"));
    connect(bexport_, &QPushButton::clicked, this, &Tfexport::accept);
    connect(cancel, &QPushButton::clicked, this, &Tfexport::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bexport_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what_);
    layout->addWidget(file);
    layout->addLayout(buttons);
    bexport_->setFocus();
}

tpart Tfexport::part() const { return what_->part(); }

int Tfexport::section() const { return what_->section(); }

// Surrounding spaces are dropped, so a name of spaces alone counts as empty.
QString Tfexport::fileName() const { return esoubor_->text().trimmed(); }

void Tfexport::bnalistovatClick() {
    const QString current = fileName();
    // Browsing starts at the typed name, or at the documents folder when none is typed.
    const QString start = current.isEmpty() ? documents_ : current;
    QFileDialog dialog(this, QStringLiteral("Export do textového souboru"), start,
                       QStringLiteral("Textové soubory (*.txt);;Všechny soubory (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The file dialog does not ask about overwriting, because accept asks once for typed and
    // browsed names alike.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        esoubor_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void Tfexport::accept() {
    const QString name = fileName();
    // An empty name keeps the dialog open without a message.
    if (name.isEmpty()) return;
    // An existing file needs a yes, and declining keeps the dialog open so the user can choose
    // another name.
    if (QFileInfo::exists(name) &&
        !currentInteraction().question(QStringLiteral("Soubor již existuje\r\nPřepsat?"), true))
        return;
    QDialog::accept();
}

}  // namespace kodex::output::ui
