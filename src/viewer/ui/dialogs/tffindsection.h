// The go-to-paragraph dialog `Tffindsection` ("Jdi na paragraf"): the user types a provision's
// name, such as "§ 5a", and the active act tab moves to the first provision of that name, in
// its text or in its table of contents, whichever it shows.
#pragma once

#include <QDialog>

class QLineEdit;

namespace kodex::viewer::ui {

class tviewkodex;

class Tffindsection : public QDialog {
    Q_OBJECT

  public:
    // The dialog, 264 x 72, centred on parent, its edit holding "§ " with the caret after it.
    explicit Tffindsection(QWidget* parent = nullptr);

    int helpContext() const { return 111; }
    // The typed name as it stands in the edit.
    QString input() const;

    // Shows the dialog modally over parent; on OK goes to the typed name in viewer (see
    // goToSection). Returns whether the dialog closed with OK.
    static bool execute(QWidget* parent, tviewkodex& viewer);

  private:
    QLineEdit* enazev_;
};

// Goes to the first provision named input (compared as viewer/findsection.h says) in viewer:
// while the text is shown the caret goes to the provision's first position and is scrolled
// into view; while the table of contents is shown the first row of that provision is selected.
// When there is none, the information "Ustanovení  \"<name>\"  nenalezeno  " is given with the
// name's blanks normalised. Returns whether a provision was found.
bool goToSection(tviewkodex& viewer, const QString& input);

}  // namespace kodex::viewer::ui
