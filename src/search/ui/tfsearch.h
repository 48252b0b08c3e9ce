// The search dialog `Tfsearch` ("Hledání slov"): up to three word groups, each with an input
// history of its own, the grammar and the scope of the search with the counts of acts each scope
// covers, and the options for footnotes, editorial comments, amendments and all versions.
//
// The dialog checks what was entered and builds the engine's scope before it closes with OK, so
// that a search never starts over nothing; the caller then runs the search window.
#pragma once

#include <QDialog>
#include <array>

#include "search/engine.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kodex {
class TRegComboBox;
}

namespace kodex::search::ui {

// What the main window tells the dialog when it opens.
struct tsearchdialogstate {
    QString firstQuery;    // the selection of the active viewer, else the last first query
    QString actTitle;      // the act "V jednom předpisu:" refers to
    QString versionLabel;  // the label of its version
    int markedCount = 0;   // marked acts among the filtered ones
    int filteredCount = 0;
    int allCount = 0;
    qint32 workingDate = 0;  // the filter's working date; 0 shows no date
    bool foundTextExists = false;
};

// The history names of the three word fields in the user's settings.
extern const std::array<QString, 3> kSearchHistories;

class Tfsearch : public QDialog {
    Q_OBJECT

  public:
    // The dialog over engine, whose queries and options it shows and, on OK, replaces; context
    // chooses the acts of the scope. All three must outlive the dialog.
    Tfsearch(QWidget* parent, tsearchengine& engine, const tsearchdialogstate& state,
             const tscopecontext& context);

    // Shows the dialog modally, centred on parent. True when it closed with OK: the engine then
    // holds the new queries and options and a scope of at least one interval.
    static bool execute(QWidget* parent, tsearchengine& engine, const tsearchdialogstate& state,
                        const tscopecontext& context);

    int helpContext() const { return 102; }

    // OK: refuses no word at all and an empty scope (the dialog stays open), else stores the
    // histories, hands queries and options to the engine and builds the scope.
    void accept() override;

    // The fonts, states and colours that follow the radio buttons and the all-versions box.
    void refreshStates();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    tsearchoptions chosenOptions() const;

    tsearchengine& engine_;
    const tscopecontext& context_;
    std::array<TRegComboBox*, 3> words_{};
    QRadioButton* allForms_;
    QRadioButton* typedForm_;
    std::array<QRadioButton*, 5> scopes_{};
    QCheckBox* footnotes_;
    QCheckBox* comments_;
    QCheckBox* skipAmendments_;
    QCheckBox* allVersions_;
    QLabel* exclamation_;
    QLabel* lcjeden_;
    QLabel* ldjeden_;
    QLabel* lcoznacene_;
    QLabel* lcodfiltrovane_;
    QLabel* lcvsechny_;
    QLabel* ldoznacene_;
    QLabel* ldodfiltrovane_;
    QLabel* ldvsechny_;
    QPushButton* ok_;
};

}  // namespace kodex::search::ui
