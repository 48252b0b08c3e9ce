// The main window `Tfkodex`: the menu bar, the toolbar with the zoom box, and the tab control
// whose first tab holds the act list and whose further tabs each hold one open act.
//
// Every command is one of its actions; the window enables them by the command rules whenever
// the tab or the data module's findings change, counts usage, and hands the work to the part
// of the program that does it. Keys that the window sees before any control are counted here,
// and the messages 1568 to 1576 arrive here as custom events.
#pragma once

#include <QMainWindow>
#include <memory>

#include "core/startup.h"
#include "list/commands.h"
#include "list/filter.h"
#include "list/tdata.h"
#include "list/ui/kodexmenus.h"

class QComboBox;
class QLabel;
class QTabWidget;

namespace kodex::list::ui {

class tacttab;
class tareapanel;
class tgridview;
class tkodexactions;
class tlisttab;

class Tfkodex : public QMainWindow {
    Q_OBJECT

  public:
    // Creates the window (not shown): actions, menus, toolbar, the list tab, the placement of
    // the last run, and the root of the editorial export from the machine settings.
    explicit Tfkodex(const tstartup& startup, QWidget* parent = nullptr);
    // Writes the window placement.
    ~Tfkodex() override;

    // The data module the window works with, given before it is created so that its creation
    // can already report to the window; nullptr detaches it (before it is destroyed).
    void attachData(Tdata* data);
    // The data module's creation has ended (ready or not): the list, the caption, the actions.
    void dataCreated();
    Tdata* data() const { return data_; }

    // Reports of the data module while it is created.
    void setDataFinding(tdataaction finding, bool value);
    void fillZoomBox(int zoom);
    void filterApplied(const tapplyresult& result);

    // Adds an act tab after the others and makes it active; returns its index.
    int addActTab(QWidget* page, const QString& title);
    // Frees the act tab, activates the tab that took its place and runs the tab change.
    void freeActTab(QWidget* page);
    // The active act tab's state changed (text or contents shown, selection): the commands
    // follow as on a tab change.
    void actTabChanged() { tabChanged(); }

    QAction* action(const QString& name) const;
    tlisttab* listTab() const { return listTab_; }
    // The area editor panel at the right edge of the list tab, made on first use; nullptr
    // while there is no data module.
    tareapanel* areaPanel();
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* zoomBox() const { return zoom_; }
    // The editorial mode of the start-up values the window was made with.
    bool editorial() const { return startup_.editorial; }
    const tkodexmenus& menus() const { return menus_; }
    const tcommandcontext& commandContext() const { return context_; }
    // "Kodex <version><category>" shown while the list tab is active.
    QString listCaption() const;
    // The help topic of the current place; 0 where there is none.
    int currentHelpTopic() const;
    // The root folder of the editorial bulk export ("Sbirka"), empty when not set.
    QString exportRoot() const { return exportRoot_; }

  public Q_SLOTS:
    // The colours of the act list changed (the options): the list is painted again.
    void repaintList();

  Q_SIGNALS:
    // The window was closed: the message loop ends.
    void closed();
    // Enter or a double click in the list: open the act at the working date.
    void openActRequested(qint32 act);
    // The working-date label was clicked while it shows another working date.
    void workingDateClicked();
    // After start-up, outside test mode, when the option "Intro" asks for it.
    void introductionRequested();
    // Message 1568 in test mode with the data module ready: the self-check runs in the
    // connected slot, and the window closes itself when it returns.
    void selfCheckRequested();
    // 1573 to 1576: show again the modeless window an act tab was opened from.
    void reopenRequested(int message);
    // A new zoom was chosen: act tabs lay out again.
    void zoomChanged(int zoom);

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void tabChanged();
    void refreshActions();
    void refreshHistoryCaptions();
    void firstShown();
    void comeToFront();
    void showHelp();
    void showAbout();
    void openBulletin();
    void zoomSelected(int index);
    bool tabBarMouse(QEvent* event);
    bool previewKey(QObject* watched, QEvent* event);
    tacttab* activeActTab() const;
    bool actTextMode() const;
    // The act list's commands: filter, order, areas, go to act, the editorial look, tips and
    // the introduction.
    void connectListCommands();
    void showListTab();
    // Saves the edited area and closes the editor; db::Error passes on.
    void closeAreaEditor();

    tstartup startup_;
    Tdata* data_ = nullptr;
    tkodexactions* actions_;
    tkodexmenus menus_;
    QTabWidget* tabs_;
    tlisttab* listTab_;
    QLabel* zoomLabel_;
    QComboBox* zoom_;
    tcommandcontext context_;
    QString exportRoot_;
    bool shownOnce_ = false;
    std::unique_ptr<tgridview> gridView_;
    tareapanel* areaPanel_ = nullptr;
};

}  // namespace kodex::list::ui
