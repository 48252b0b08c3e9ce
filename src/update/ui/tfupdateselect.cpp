// The source dialog of an update.
#include "update/ui/tfupdateselect.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"

namespace kodex::update::ui {

// online picks the radio button checked at start. editorial shows the test check box and adds the
// database filter.
Tfupdateselect::Tfupdateselect(QWidget* parent, bool online, QString folder, bool editorial)
    : QDialog(parent), folder_(std::move(folder)), editorial_(editorial) {
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::update);
    setWindowTitle(QStringLiteral("Aktualizace programu Kodex"));
    setObjectName(QStringLiteral("Tfupdateselect"));  // the name scripted tests find it by
    resize(400, 176);
    auto* group = new QGroupBox(QStringLiteral(" Odkud se má aktualizovat "), this);
    rbinternet = new QRadioButton(QStringLiteral("On-line aktualizace po internetu"), group);
    rbjiny = new QRadioButton(QStringLiteral("Jiný zdroj:"), group);
    ejiny = new QLineEdit(group);
    auto* bbrowse = new QPushButton(QStringLiteral("Nalistovat"), group);
    auto* other = new QHBoxLayout;
    other->addWidget(rbjiny);
    other->addWidget(ejiny, 1);
    other->addWidget(bbrowse);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbinternet);
    groupLayout->addLayout(other);
    cbtest = new QCheckBox(QStringLiteral("Testovací (zkušební) aktualizace"), this);
    // Hidden unless editorial. test also checks editorial_, so a hidden box never counts.
    cbtest->setVisible(editorial);
    auto* bok = new QPushButton(QStringLiteral("OK"), this);
    auto* bcancel = new QPushButton(QStringLiteral("Storno"), this);
    bok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbtest);
    buttons->addStretch(1);
    buttons->addWidget(bok);
    buttons->addWidget(bcancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    (online ? rbinternet : rbjiny)->setChecked(true);
    // Typing a path switches the choice to the other source.
    connect(ejiny, &QLineEdit::textEdited, this, [this] { rbjiny->setChecked(true); });
    connect(bbrowse, &QPushButton::clicked, this, [this] { bbrowseClick(); });
    // OK goes through the accept override, which checks the file name first.
    connect(bok, &QPushButton::clicked, this, &Tfupdateselect::accept);
    connect(bcancel, &QPushButton::clicked, this, &Tfupdateselect::reject);
}

bool Tfupdateselect::online() const { return rbinternet->isChecked(); }

// Trimmed, so a field holding only spaces counts as empty.
QString Tfupdateselect::fileName() const { return ejiny->text().trimmed(); }

bool Tfupdateselect::test() const { return editorial_ && cbtest->isChecked(); }

void Tfupdateselect::accept() {
    // Another source with no file keeps the dialog open after the error.
    if (rbjiny->isChecked() && fileName().isEmpty()) {
        currentInteraction().error(
            QStringLiteral("Zadejte soubor obsahující aktualizační balíček"));
        return;
    }
    QDialog::accept();
}

void Tfupdateselect::bbrowseClick() {
    QString filter = QStringLiteral("Aktualizační balíček (*.zip)");
    // Adds a second filter, "Firebird databáze (*.FDB)", after the archive filter.
    if (editorial_)
        filter +=
            QStringLiteral(";;Firebird databáze (*") + QStringLiteral(".FDB") + QStringLiteral(")");
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), folder_, filter);
    // Cancelling the file dialog leaves the field and the choice as they were.
    if (chosen.isEmpty()) return;
    ejiny->setText(chosen);
    // A chosen file also selects the other source, since setText does not emit textEdited.
    rbjiny->setChecked(true);
}

}  // namespace kodex::update::ui
