// The provision information window `Tfprovision` ("Informace k ustanovení") of the editorial
// staff: the stored row of the provision at the viewer's caret and the listing of its format
// stream in a fixed-pitch, read-only text box, with a button that prints it. F12 in an act tab
// opens it in editorial mode.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPrinter;

namespace kodex::db {
class Transaction;
}

namespace kodex::viewer::ui {

class Tfprovision : public QDialog {
    Q_OBJECT

  public:
    // The empty window, 800 x 600, centred on parent.
    explicit Tfprovision(QWidget* parent = nullptr);

    // Asks whether every format command is listed (else only the table commands), reads the
    // row of USTANOVENI provisionId from data with the busy cursor and shows the window
    // modally with its text; levelId is the provision's level in the viewer and textFont the
    // name printed for font 0. A missing row gives the error "Ustanovení nebylo nalezeno" and no
    // window. Raises db::Error.
    static void execute(QWidget* parent, db::Transaction& data, qint32 levelId, qint32 provisionId,
                        const QString& textFont);

    // The text shown, lines ending in CR LF as the listing makes them.
    void setContent(const QString& text);
    QString content() const { return content_; }

    // "Tisk": the print dialog, then the text as plain lines in the text box's font, the job
    // titled "Kodex - Informace k ustanovení". A failure is shown as an error.
    void print();
    // Prints the text on printer (which is set up already); returns false when printing could
    // not begin.
    bool printOn(QPrinter& printer);

  private:
    QPlainTextEdit* mtext_;
    QString content_;
};

}  // namespace kodex::viewer::ui
