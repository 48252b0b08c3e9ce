// The print dialog.
#include "output/ui/tfprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "output/ui/partchoice.h"

namespace kodex::output::ui {

// The text of the PDF entry in the printer list; the entry's item data is an empty string, and
// that empty data, not this text, is what printsToPdf and cbtiskarnaChange test.
const QString kPdfPrinter = QStringLiteral("Soubor PDF");

namespace {

// Creates an empty label for a value that cbtiskarnaChange or sekopieChange fills in later, named
// so that findChild can reach it.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Three sheets of two copies, as they leave the printer: 1 2 3 1 2 3 collated, else 1 1 2 2
// 3 3 (shown as the first four).
QPixmap collationPicture(bool collated) {
    // Four sheets 22 pixels wide, 28 apart, start at x = 4, 32, 60 and 88, so the last one ends at
    // 110 and fits in the 120-pixel width.
    QPixmap pixmap(120, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Row 0 is the uncollated order and row 1 the collated one; the flag picks the row.
    const int order[2][4] = {{1, 1, 2, 2}, {1, 2, 3, 1}};
    for (int i = 0; i < 4; ++i) {
        const QRect sheet(4 + i * 28, 4, 22, 34);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.drawText(sheet, Qt::AlignCenter, QString::number(order[collated ? 1 : 0][i]));
    }
    return pixmap;
}

}  // namespace

// Built from kMinCopies and kMaxCopies, so the message follows any change to the limits.
QString Tfprint::copiesRangeError() {
    return QStringLiteral("Počet kopií musí být mezi %1 a %2").arg(kMinCopies).arg(kMaxCopies);
}

Tfprint::Tfprint(const tprintsetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setObjectName(QStringLiteral("Tfprint"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::print);
    setWindowTitle(QStringLiteral("Tisk"));
    setModal(true);

    // ---- Printer ----
    auto* printerBox = new QGroupBox(QStringLiteral(" Tiskárna "), this);
    printerBox->setObjectName(QStringLiteral("gbtiskarna"));
    cbtiskarna_ = new QComboBox(printerBox);
    cbtiskarna_->setObjectName(QStringLiteral("cbtiskarna"));
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.sort(Qt::CaseInsensitive);
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    int current = -1;
    for (const QString& name : names) {
        // The shown text may carry the default marker, but the item data keeps the bare name,
        // which is what cbtiskarnaChange passes to QPrinter.
        cbtiskarna_->addItem(name == defaultName ? name + QStringLiteral(" (Výchozí)") : name,
                             name);
        if (name == defaultName) current = cbtiskarna_->count() - 1;
    }
    cbtiskarna_->addItem(kPdfPrinter, QString());
    // With no default printer among the names, the PDF entry, added last, is selected.
    if (current < 0) current = cbtiskarna_->count() - 1;
    auto* properties = new QPushButton(QStringLiteral("Vlastnosti"), printerBox);
    properties->setObjectName(QStringLiteral("bvlastnosti"));
    lnazev_ = valueLabel("lnazev", printerBox);
    ltyp_ = valueLabel("ltyp", printerBox);
    lstav_ = valueLabel("lstav", printerBox);
    lumisteni_ = valueLabel("lumisteni", printerBox);
    lkomentar_ = valueLabel("lkomentar", printerBox);
    // Starts with the file name proposed by the caller; cbtiskarnaChange enables it only for the
    // PDF entry.
    esouborpdf_ = new QLineEdit(setup.pdfFileName, printerBox);
    esouborpdf_->setObjectName(QStringLiteral("esouborpdf"));
    auto* printerTop = new QHBoxLayout;
    printerTop->addWidget(cbtiskarna_, 1);
    printerTop->addWidget(properties);
    auto* printerForm = new QFormLayout;
    printerForm->addRow(QStringLiteral("Název:"), lnazev_);
    printerForm->addRow(QStringLiteral("Typ:"), ltyp_);
    printerForm->addRow(QStringLiteral("Stav:"), lstav_);
    printerForm->addRow(QStringLiteral("Umístění:"), lumisteni_);
    printerForm->addRow(QStringLiteral("Komentář:"), lkomentar_);
    printerForm->addRow(QStringLiteral("Soubor:"), esouborpdf_);
    auto* printerLayout = new QVBoxLayout(printerBox);
    printerLayout->addLayout(printerTop);
    printerLayout->addLayout(printerForm);

    // ---- Copies ----
    auto* copiesBox = new QGroupBox(QStringLiteral(" Kopie "), this);
    copiesBox->setObjectName(QStringLiteral("gbkopie"));
    // The box takes any number so that a wrong one gets its message on confirming.
    sekopie_ = new QSpinBox(copiesBox);
    sekopie_->setObjectName(QStringLiteral("sekopie"));
    sekopie_->setRange(0, 99999);
    sekopie_->setValue(1);
    chkompletovat_ = new QCheckBox(QStringLiteral("Kompletovat"), copiesBox);
    chkompletovat_->setObjectName(QStringLiteral("chkompletovat"));
    imkompletovat_ = valueLabel("imkompletovat", copiesBox);
    auto* copiesLayout = new QFormLayout(copiesBox);
    copiesLayout->addRow(QStringLiteral("Počet kopií:"), sekopie_);
    copiesLayout->addRow(chkompletovat_, imkompletovat_);

    // ---- What ----
    what_ = new tpartchoice(QStringLiteral(" Tisknout "), "gbtisknout", setup, true, this);

    // Its enabled state follows the printer's readiness, set in cbtiskarnaChange.
    btisk_ = new QPushButton(QStringLiteral("Tisk"), this);
    btisk_->setObjectName(QStringLiteral("btisk"));
    btisk_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bstorno"));
    connect(btisk_, &QPushButton::clicked, this, &Tfprint::accept);
    connect(cancel, &QPushButton::clicked, this, &Tfprint::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btisk_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addWidget(copiesBox);
    layout->addWidget(what_);
    layout->addLayout(buttons);

    connect(cbtiskarna_, &QComboBox::currentIndexChanged, this, &Tfprint::cbtiskarnaChange);
    connect(sekopie_, &QSpinBox::valueChanged, this, &Tfprint::sekopieChange);
    connect(chkompletovat_, &QCheckBox::toggled, this,
            [this](bool on) { imkompletovat_->setPixmap(collationPicture(on)); });
    connect(properties, &QPushButton::clicked, this, &Tfprint::bvlastnostiClick);
    // The first addItem already made index 0 current before the signal was connected, so this
    // emits only when current differs from 0.
    cbtiskarna_->setCurrentIndex(current);
    // Called directly so that the labels, the printer and the copies match the selection even when
    // setCurrentIndex emitted nothing.
    cbtiskarnaChange();
    QApplication::restoreOverrideCursor();
}

Tfprint::~Tfprint() = default;

// True for the PDF entry, the only item stored with empty data.
bool Tfprint::printsToPdf() const { return cbtiskarna_->currentData().toString().isEmpty(); }

void Tfprint::cbtiskarnaChange() {
    const QString name = cbtiskarna_->currentData().toString();
    // Each change of selection builds a new printer, so page settings made through Vlastnosti for
    // the previous entry are dropped.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool ready = true;
    if (name.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        lnazev_->setText(kPdfPrinter);
        ltyp_->setText(QStringLiteral("PDF"));
        lumisteni_->setText(QString());
        lkomentar_->setText(QStringLiteral("Tisk do souboru"));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        // A printer the system no longer knows, or one in the error state, counts as not ready and
        // disables Tisk.
        ready = !info.isNull() && info.state() != QPrinter::Error;
        printer_->setPrinterName(name);
        lnazev_->setText(name);
        ltyp_->setText(info.makeAndModel());
        lumisteni_->setText(info.location());
        lkomentar_->setText(info.description());
    }
    esouborpdf_->setEnabled(name.isEmpty());
    lstav_->setText(ready ? QStringLiteral("Připravena") : QStringLiteral("Není dostupná"));
    btisk_->setEnabled(ready);
    // Takes the copy count from the new printer but never below 1, the least the dialog accepts.
    sekopie_->setValue(std::max(1, printer_->copyCount()));
    chkompletovat_->setChecked(printer_->collateCopies());
    sekopieChange();
}

void Tfprint::sekopieChange() {
    // Collation means nothing for a single copy, so the box is enabled only from two copies up.
    chkompletovat_->setEnabled(sekopie_->value() > 1);
    imkompletovat_->setPixmap(collationPicture(chkompletovat_->isChecked()));
}

void Tfprint::bvlastnostiClick() {
    // The page setup dialog edits printer_ directly; accept later sets a full A4 portrait page
    // over whatever was chosen here.
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.exec();
}

tpart Tfprint::part() const { return what_->part(); }

int Tfprint::section() const { return what_->section(); }

// Leaves printer_ null; accept builds a new one through cbtiskarnaChange if it runs again.
std::unique_ptr<QPrinter> Tfprint::takePrinter() { return std::move(printer_); }

void Tfprint::accept() {
    const int copies = sekopie_->value();
    // For example, 0 or 1001 shows the message and keeps the dialog open with the value unchanged.
    if (copies < kMinCopies || copies > kMaxCopies) {
        currentInteraction().error(copiesRangeError());
        return;
    }
    // Asks only when the whole text is printed and it has at least kLongText characters (40001
    // asks, 40000 does not); the question defaults to no, and a no keeps the dialog open.
    if (part() == tpart::whole && setup_.textLength >= kLongText &&
        !currentInteraction().question(QStringLiteral("Text je příliš dlouhý, opravdu vytisknout?"),
                                       false))
        return;
    // A PDF needs a file name; with none, confirming does nothing and the dialog stays open.
    if (printsToPdf() && esouborpdf_->text().trimmed().isEmpty()) return;
    if (!printer_) cbtiskarnaChange();
    printer_->setCopyCount(copies);
    // One copy is never collated, even with the box checked.
    printer_->setCollateCopies(copies > 1 && chkompletovat_->isChecked());
    // The output file is set only for the PDF entry; system printers get no file name.
    if (printsToPdf()) printer_->setOutputFileName(esouborpdf_->text().trimmed());
    printer_->setFullPage(true);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
    QDialog::accept();
}

}  // namespace kodex::output::ui
