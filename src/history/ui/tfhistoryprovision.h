// `Tfhistoryprovision`, "Zobrazit historii ustanovení": the versions in which one provision got
// a new wording (upper grid) and, for the current one, what changed in its unit and how
// (lower grid), with the comparison view and the version after the amendment a button away.
// Modeless; its owner creates it anew for every call.
#pragma once

#include <QDialog>

#include "history/historynews.h"
#include "history/ui/tfhistorycommon.h"

class QLabel;
class QPushButton;

namespace kodex::history::ui {

class Tfhistoryprovision : public QDialog {
    Q_OBJECT
  public:
    // Shows the tables HHLADINY and HZMENY as they are now; pathLabel goes after "Čím bylo
    // změněno ustanovení:". The last upper row is current.
    Tfhistoryprovision(const thistoryservices& services, const QString& pathLabel,
                       QWidget* mainWindow);

    thistorygrid* levelsGrid() const { return levels_; }
    thistorygrid* changesGrid() const { return changes_; }
    const std::vector<tlevelrow>& levelRows() const { return levelRows_; }
    const std::vector<tchangerow>& changeRows() const { return changeRows_; }
    // Whether the column "Část" is shown.
    bool partShown() const;
    void showAgain();

    void bbcelypredpisClick();
    void bbustanoveniClick();
    void bbponoveleClick();

  Q_SIGNALS:
    // The comparison view; levels -1 for the whole act, positionIdh -1 for no position.
    void compareRequested(int idnOld, int idnNew, int levelOld, int levelNew, int positionIdh);

  private:
    void upperRowChanged();
    void refreshButtons();
    const tlevelrow* upper() const;
    const tchangerow* lower() const;

    thistoryservices services_;
    std::vector<tlevelrow> levelRows_;
    std::vector<tchangerow> changeRows_;
    thistorygrid* levels_;
    thistorygrid* changes_;
    QPushButton* bbcelypredpis_;
    QPushButton* bbustanoveni_;
    QPushButton* bbponovele_;
};

}  // namespace kodex::history::ui
