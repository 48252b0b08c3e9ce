// The print dialog "Tisk": the printer (the system's printers, sorted, the default marked, and
// a PDF file, which is there with no printer installed), its properties and state, copies and
// collation, and what to print as the active tab allows. Confirming checks the copies, asks
// before a very long whole text, and sets the printer up; the caller prints.
#pragma once

#include <QDialog>
#include <memory>

#include "output/ui/tfexport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kodex::output::ui {

class tpartchoice;

// The least and most copies.
constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 1000;
// A whole text this long (characters) or longer is printed only after a question.
constexpr qint32 kLongText = 40001;

// The printer entry that writes a PDF file.
extern const QString kPdfPrinter;  // "Soubor PDF"

struct tprintsetup : texportsetup {
    qint32 textLength = 0;  // the document's length, for the question before the whole text
    QString pdfFileName;    // the file the PDF printer writes to, as proposed
};

class Tfprint : public QDialog {
    Q_OBJECT
  public:
    Tfprint(const tprintsetup& setup, QWidget* parent = nullptr);
    ~Tfprint() override;

    tpart part() const;
    int section() const;
    // The printer, set up for the job after the dialog was accepted (copies, collation, the
    // PDF file, a full A4 page); the dialog keeps it until it is taken.
    std::unique_ptr<QPrinter> takePrinter();
    bool printsToPdf() const;

    // "Počet kopií musí být mezi 1 a 1000".
    static QString copiesRangeError();

  public:
    void accept() override;

  private:
    void cbtiskarnaChange();
    void sekopieChange();
    void bvlastnostiClick();

    tprintsetup setup_;
    std::unique_ptr<QPrinter> printer_;
    QComboBox* cbtiskarna_;
    QLabel* lnazev_;
    QLabel* ltyp_;
    QLabel* lstav_;
    QLabel* lumisteni_;
    QLabel* lkomentar_;
    QLineEdit* esouborpdf_;
    QSpinBox* sekopie_;
    QCheckBox* chkompletovat_;
    QLabel* imkompletovat_;
    tpartchoice* what_;
    QPushButton* btisk_;
};

}  // namespace kodex::output::ui
