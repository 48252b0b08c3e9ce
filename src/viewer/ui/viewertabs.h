// The act tabs of the main window: the loader's tab host over the main window's tab control,
// and the wiring of what the main window asks of them (opening the act of the list at the
// working date, the zoom box, the tab change with the caption, select all, following the link
// at the caret, the viewer's context menu).
//
// The host keeps no list of its own: the act tabs are the pages of the tab control from the
// second on, so a tab the main window frees (message 1570, "Zavřít") is gone for the host too.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "viewer/loader.h"

namespace kodex {
class tprotocol;
}
namespace kodex::list {
class Tdata;
}
namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::viewer::ui {

class tviewtabsheet;

class tviewertabhost : public QObject, public tviewerhost {
    Q_OBJECT

  public:
    // Hosts act tabs in window, which must outlive the host; context gives the engine's context
    // at the moment of each opening (the working date follows the filter). Opens the list's
    // act on Enter and double click, relays out every viewer when the zoom changes, and
    // refreshes the caption when an act tab becomes active.
    tviewertabhost(list::ui::Tfkodex& window, std::function<tviewercontext()> context,
                   QObject* parent = nullptr);

    // The context of the data module: its data transaction, the registers, today and the
    // working date of its current filter, the process's usage counters, and in test mode the
    // protocol. data (and protocol) must outlive the function; without a ready data module the
    // context has no database.
    static std::function<tviewercontext()> contextOf(list::Tdata& data,
                                                     tprotocol* protocol = nullptr);

    tviewercontext context() const { return context_(); }

    // Opens act at the working date in a new ordinary tab, asking first when the act is not in
    // force then. Returns the tab, or nullptr when nothing was opened.
    tviewtabsheet* openAct(qint32 act);

    // The act tabs in page order, and the tab of a viewer.
    std::vector<tviewtabsheet*> sheets() const;
    tviewtabsheet* sheetOf(const tviewer* viewer) const;

    // Every viewer lays its text out again for the current options and repaints.
    void relayoutAll();

    // tviewerhost
    std::vector<tviewer*> viewers() override;
    tviewer* createTab(quint8 kind, quint8 subKind) override;
    tviewer* renewViewer(tviewer* viewer) override;
    tviewer* reuseTab(tviewer* viewer, quint8 subKind) override;
    void freeTab(tviewer* viewer) override;
    void activate(tviewer* viewer) override;
    void documentLoaded(tviewer& viewer) override;

    // The act tab shown now; nullptr on the list tab.
    tviewtabsheet* activeSheet() const;

  Q_SIGNALS:
    // A new act tab with its viewer exists (before it is shown): what the program wires to
    // every tab connects here.
    void sheetCreated(tviewtabsheet* sheet);

  private:
    void connectSheet(tviewtabsheet* sheet);
    void connectNavigationActions();
    void showContextMenu(const QPoint& global, bool link);
    void tabChanged();

    list::ui::Tfkodex& window_;
    std::function<tviewercontext()> context_;
};

}  // namespace kodex::viewer::ui
