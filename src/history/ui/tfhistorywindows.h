// The owner of the three history windows: each exists at most once, on top of the main window
// and centred on it. Every entry (latest changes, what is new, provision history) first closes
// the act tabs of the history kind, then makes or shows its window; the main window asks it
// to show a window again when a tab opened from that window is closed.
//
// What the windows cannot do themselves (the comparison view and printing amended sections)
// is passed on as signals, which the program connects.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

#include "history/ui/tfhistorycommon.h"
#include "history/ui/tfhistorynews.h"
#include "history/ui/tfhistorynewsall.h"
#include "history/ui/tfhistoryprovision.h"

namespace kodex::history::ui {

class thistorywindows : public QObject {
    Q_OBJECT
  public:
    // mainWindow is the windows' parent; services must stay valid.
    thistorywindows(const thistoryservices& services, QWidget* mainWindow);
    ~thistorywindows() override;

    // The latest changes of version idn: "Novela nebyla nalezena" for a version the register
    // does not know, "Předpis nebyl novelizován ..." for one that is not an amendment or has no
    // earlier version; otherwise a new window replaces the old one and is shown once its first
    // comparison succeeds.
    void latestChanges(qint32 idn, bool fromWhatsNew);
    // What is new over all acts or the shown ones: the same window again when it is of that
    // mode and was hidden less than three whole minutes ago, else a new one.
    void whatsNew(bool allActs);
    // The history of the provision at level: "Ustanovení nebylo nalezeno" when the level has
    // no provision text, else a new window over the refilled tables.
    void provisionHistory(qint32 level);
    // Shows again the window of sub-kind 1 (latest changes), 2 (what is new) or 3 (provision
    // history), when it exists.
    void showAgain(int subKind);

    Tfhistorynews* news() const { return news_; }
    Tfhistorynewsall* newsAll() const { return newsAll_; }
    Tfhistoryprovision* provision() const { return provision_; }

    // The clock of the three-minute rule; tests move it.
    static std::function<QDateTime()>& clock();

  Q_SIGNALS:
    void compareRequested(int idnOld, int idnNew, int levelOld, int levelNew, int positionIdh);
    void printAmendedRequested(kodex::viewer::tviewer* viewer, bool first);
    void printAmendedFinished();

  private:
    void closeHistoryTabs();

    thistoryservices services_;
    QWidget* mainWindow_;
    QPointer<Tfhistorynews> news_;
    QPointer<Tfhistorynewsall> newsAll_;
    QPointer<Tfhistoryprovision> provision_;
};

}  // namespace kodex::history::ui
