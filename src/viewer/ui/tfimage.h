// The picture window `Tfimage` ("Obrázek"): the pictures of the open act one by one, each sized
// to the screen, with buttons to save the stored JPEG bytes, print, copy to the clipboard, fit
// the picture to the window or show it at its own size, and step to the previous or next
// picture. The main window opens it modally for the active act tab.
//
// Pictures are loaded into the paragraphs that show them, as the text's layout does, so a
// picture is decoded once whichever of the two needs it first. The file choice and the print
// dialog are reached through replaceable functions, so that tests drive both without a
// desktop dialog or a real printer.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <vector>

#include "viewer/context.h"
#include "viewer/zone.h"

class QFileDialog;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::viewer::ui {

class timagebox;
class tviewertabhost;

class Tfimage : public QDialog {
    Q_OBJECT

  public:
    // The height of the toolbar and the size of its buttons, pixels.
    static constexpr int kToolbarHeight = 32;
    static constexpr int kButtonSize = 28;

    // A window over the pictures of zone's document in text order; a picture not loaded yet is
    // read through context.data when it is shown. zone (and context's transaction) must
    // outlive the window. The first picture is shown when the window is first shown.
    Tfimage(txzonerec& zone, const tviewercontext& context, QWidget* parent = nullptr);
    ~Tfimage() override;

    int pictureCount() const { return int(paragraphs_.size()); }
    // The index of the picture shown; -1 before the first is shown.
    int current() const { return current_; }
    // The paragraph of picture index.
    qint32 paragraphOf(int index) const { return paragraphs_.at(size_t(index)); }

    // Shows picture index (0 to pictureCount() - 1, else nothing happens): loads it when
    // needed, sizes and centres the window on the screen, fits the picture, sets the buttons
    // and the caption "Obrázek (i/n) - <path label with title>".
    void showPicture(int index);
    void previous();
    void next();
    // The picture stretched, in proportion, to the scroll box without scroll bars.
    void fitToWindow();
    // The picture at its own size, with scroll bars where it does not fit.
    void originalSize();
    bool fitted() const { return fitted_; }

    // The picture shown: null for an empty picture (one that is not a JPEG, or could not be
    // read) or when none is shown.
    QImage picture() const;
    // The stored JPEG bytes of the picture shown; empty when it has none.
    QByteArray jpeg() const;

    // Writes the JPEG bytes of the picture shown to fileName, replacing the file. Returns
    // false (after the error box) when it cannot be written, and false without a box when the
    // picture has no JPEG bytes.
    bool savePicture(const QString& fileName);
    // Puts the picture shown on the clipboard as a bitmap; nothing for an empty picture.
    void copyPicture();
    // Prints the picture shown on printer as a job titled with the window's caption: the path
    // label with title at the top left in the text font at 10 pt, the picture 1.5 lines below
    // the top, scaled from the screen's resolution to the printer's. Nothing for an empty
    // picture.
    void printPicture(QPrinter& printer);

    // The toolbar buttons by object name: "sbsave", "sbprint", "sbcopy", "sbfit",
    // "sboriginal", "sbprevious", "sbnext".
    QToolButton* button(const QString& objectName) const;
    QLabel* notDisplayableLabel() const { return label_; }
    QScrollArea* scrollBox() const { return scrollBox_; }

    // The save dialog of "Uložit obrázek do souboru": the filter "Obrázek ve formátu JPEG
    // (*.jpg)", the default extension "jpg", asking before an existing file is replaced. The
    // caller owns it.
    static QFileDialog* createSaveDialog(QWidget* parent);
    // Chooses the file a picture is saved to; empty when the user cancels. By default runs
    // createSaveDialog() modally. Tests replace it.
    static std::function<QString(QWidget* parent)>& chooseSaveFile();
    // Runs the print dialog for printer; true when the user confirms. By default QPrintDialog.
    // Tests replace it (and print to a PDF file).
    static std::function<bool(QPrinter& printer, QWidget* parent)>& choosePrinter();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildToolbar();
    void loadPicture(tparagraph& paragraph);
    void sizeWindow(QSize client);
    void sbsaveClick();
    void sbprintClick();
    const tparagraph* shownParagraph() const;

    txzonerec& zone_;
    tviewercontext context_;
    std::vector<qint32> paragraphs_;
    int current_ = -1;
    bool fitted_ = true;
    bool shownOnce_ = false;
    QWidget* toolbar_ = nullptr;
    std::vector<QToolButton*> buttons_;
    QScrollArea* scrollBox_ = nullptr;
    timagebox* image_ = nullptr;
    QLabel* label_ = nullptr;
};

// Opens the picture window modally for the active act tab whenever the main window's action
// "aimages" is triggered (its usage is counted by the action itself). host gives the engine's
// context of the moment; both must outlive the connection.
void connectPictureActions(list::ui::Tfkodex& window, tviewertabhost& host);

}  // namespace kodex::viewer::ui
