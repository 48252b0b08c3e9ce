// The introduction dialog `Tfintro` ("Úvod"): our introduction document, shown after start-up
// while the option "Intro" is true, with the check box that sets it.
#pragma once

#include <QDialog>

class QCheckBox;
class QTextEdit;

namespace kodex::dialogs::ui {

class Tfintro : public QDialog {
    Q_OBJECT

  public:
    explicit Tfintro(QWidget* parent = nullptr);

    // The resource the introduction is read from, an RTF document.
    static const char* const kResource;

    // Shows the dialog modally (the action "Úvod" counts activity 42 itself).
    static void execute(QWidget* parent);
    // Start-up: shows the dialog when the option "Intro" is true; returns whether it did.
    static bool showAtStart(QWidget* parent);

    // Closing in any way: "Intro" takes the state of the check box.
    void done(int result) override;

  private:
    QTextEdit* reintro_;
    QCheckBox* cbshow_;
};

}  // namespace kodex::dialogs::ui
