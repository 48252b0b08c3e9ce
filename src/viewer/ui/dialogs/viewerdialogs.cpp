// The wiring of the viewer's dialogs.
#include "viewer/ui/dialogs/viewerdialogs.h"

#include <QAction>
#include <QTabWidget>

#include "core/config.h"
#include "core/interaction.h"
#include "list/ui/tfkodex.h"
#include "viewer/ui/dialogs/tffindsection.h"
#include "viewer/ui/dialogs/tfnovels.h"
#include "viewer/ui/dialogs/tfoptions.h"
#include "viewer/ui/dialogs/tfprovision.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::viewer::ui {

namespace {

// Returns null when no tab is current or when the current tab is not an act sheet; qobject_cast
// gives null in both cases.
tviewtabsheet* activeSheet(list::ui::Tfkodex& window) {
    return qobject_cast<tviewtabsheet*>(window.tabs()->currentWidget());
}

void showProvisionInfo(list::ui::Tfkodex& window, tviewertabhost& host, tviewkodex& viewer) {
    const qint32 index = viewer.currentProvision();
    const txzonerec& zone = viewer.viewer().zone;
    // A negative index and an index beyond the zone's provisions both give the error.
    if (index < 0 || size_t(index) >= zone.provisions.size()) {
        currentInteraction().error(QStringLiteral("Ustanovení nebylo nalezeno"));
        return;
    }
    const tviewercontext context = host.context();
    // Without a database the command ends silently, with no error.
    if (context.data == nullptr) return;
    const tprovision& provision = zone.provisions[size_t(index)];
    // The provision's idh is passed as its level and its id as the row to read.
    Tfprovision::execute(&window, *context.data, provision.idh, provision.id,
                         options().fontVariable);
}

}  // namespace

void connectViewerDialogs(list::ui::Tfkodex& window, tviewertabhost& host) {
    // host is the context object, so these connections are removed when host is destroyed.
    QObject::connect(window.action(QStringLiteral("afindsection")), &QAction::triggered, &host,
                     [&window] {
                         // With no act sheet active, the action does nothing.
                         if (tviewtabsheet* sheet = activeSheet(window))
                             Tffindsection::execute(&window, *sheet->viewer());
                     });
    QObject::connect(window.action(QStringLiteral("aoptions")), &QAction::triggered, &host,
                     [&window, &host] { Tfoptions::execute(window, host); });
    // The bold rule is cached in every laid-out document, so every open viewer follows the new
    // choice, not only the active one.
    QObject::connect(window.action(QStringLiteral("adisplaynovels")), &QAction::triggered, &host,
                     [&window, &host] {
                         // Every viewer is laid out again only when the dialog closed with OK.
                         if (Tfnovels::execute(&window)) host.relayoutAll();
                     });
}

void connectSheetDialogs(list::ui::Tfkodex& window, tviewertabhost& host, tviewtabsheet* sheet) {
    // The connection ends when either sheet (the sender) or host (the context) is destroyed, so
    // the captured sheet pointer is never called after its tab is gone.
    QObject::connect(sheet, &tviewtabsheet::navigate, &host,
                     [&window, &host, sheet](tnavigation request) {
                         // Other navigation requests are ignored here, and outside editorial mode
                         // F12 does nothing.
                         if (request != tnavigation::provisionInfo || !window.editorial()) return;
                         showProvisionInfo(window, host, *sheet->viewer());
                     });
}

}  // namespace kodex::viewer::ui
