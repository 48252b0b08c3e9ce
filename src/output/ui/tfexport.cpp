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

namespace kodex::output::ui {

namespace {

QRadioButton* radio(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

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
    setWindowTitle(QStringLiteral("Export do textového souboru"));
    setModal(true);

    auto* what = new QGroupBox(QStringLiteral(" Exportovat "), this);
    what->setObjectName(QStringLiteral("gbexportovat"));
    rbparagraf_ = radio("rbparagraf", QStringLiteral("Paragraf"), what);
    cbparagraf_ = new QComboBox(what);
    cbparagraf_->setObjectName(QStringLiteral("cbparagraf"));
    cbparagraf_->addItems(setup.sections);
    if (setup.preselected >= 0) cbparagraf_->setCurrentIndex(setup.preselected);
    rbvybrany_ = radio("rbvybrany", QStringLiteral("Vybraný text"), what);
    rbcely_ = radio("rbcely", QStringLiteral("Celý text"), what);
    rbobsah_ = radio("rbobsah", QStringLiteral("Obsah předpisu"), what);
    rbseznam_ = radio("rbseznam", QStringLiteral("Seznam předpisů"), what);
    auto* section = new QHBoxLayout;
    section->addWidget(rbparagraf_);
    section->addWidget(cbparagraf_, 1);
    auto* whatLayout = new QVBoxLayout(what);
    whatLayout->addLayout(section);
    for (QRadioButton* b : {rbvybrany_, rbcely_, rbobsah_, rbseznam_}) whatLayout->addWidget(b);

    const bool text = !setup.listTab && !setup.tocShown;
    rbparagraf_->setEnabled(text && !setup.sections.isEmpty());
    cbparagraf_->setEnabled(text && !setup.sections.isEmpty());
    rbvybrany_->setEnabled(text && setup.selection);
    rbcely_->setEnabled(text);
    rbobsah_->setEnabled(!setup.listTab && setup.tocShown);
    rbseznam_->setEnabled(setup.listTab);
    switch (initialPart(setup)) {
        case tpart::list:
            rbseznam_->setChecked(true);
            break;
        case tpart::toc:
            rbobsah_->setChecked(true);
            break;
        case tpart::selection:
            rbvybrany_->setChecked(true);
            break;
        case tpart::section:
            rbparagraf_->setChecked(true);
            break;
        default:
            rbcely_->setChecked(true);
            break;
    }
    connect(cbparagraf_, &QComboBox::activated, this, [this] {
        if (rbparagraf_->isEnabled()) rbparagraf_->setChecked(true);
    });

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
    layout->addWidget(what);
    layout->addWidget(file);
    layout->addLayout(buttons);
    bexport_->setFocus();
}

tpart Tfexport::part() const {
    if (rbseznam_->isChecked()) return tpart::list;
    if (rbobsah_->isChecked()) return tpart::toc;
    if (rbvybrany_->isChecked()) return tpart::selection;
    if (rbparagraf_->isChecked()) return tpart::section;
    return tpart::whole;
}

int Tfexport::section() const {
    return cbparagraf_->count() > 0 ? cbparagraf_->currentIndex() : -1;
}

QString Tfexport::fileName() const { return esoubor_->text().trimmed(); }

void Tfexport::bnalistovatClick() {
    const QString current = fileName();
    const QString start = current.isEmpty() ? documents_ : current;
    QFileDialog dialog(this, QStringLiteral("Export do textového souboru"), start,
                       QStringLiteral("Textové soubory (*.txt);;Všechny soubory (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        esoubor_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void Tfexport::accept() {
    const QString name = fileName();
    if (name.isEmpty()) return;
    if (QFileInfo::exists(name) &&
        !currentInteraction().question(QStringLiteral("Soubor již existuje\r\nPřepsat?"), true))
        return;
    QDialog::accept();
}

}  // namespace kodex::output::ui
