// The wiring of the viewer's dialogs.
#include "app/viewerwiring.h"

#include <QAction>

#include "core/config.h"
#include "core/interaction.h"
#include "list/ui/tfkodex.h"
#include "viewer/ui/dialogs/tffindsection.h"
#include "viewer/ui/dialogs/tfnovels.h"
#include "viewer/ui/dialogs/tfoptions.h"
#include "viewer/ui/dialogs/tfprovision.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using viewer::ui::tviewertabhost;
using viewer::ui::tviewkodex;
using viewer::ui::tviewtabsheet;

// In editorial mode: the provision information of the provision at the viewer's current
// position, or the error "Ustanovení nebylo nalezeno" when there is none.
void showProvisionInfo(list::ui::Tfkodex& window, tviewertabhost& host, tviewkodex& viewer) {
    const qint32 index = viewer.currentProvision();
    const viewer::txzonerec& zone = viewer.viewer().zone;
    if (index < 0 || size_t(index) >= zone.provisions.size()) {
        currentInteraction().error(QStringLiteral("Ustanovení nebylo nalezeno"));
        return;
    }
    const viewer::tviewercontext context = host.context();
    if (context.data == nullptr) return;
    const viewer::tprovision& provision = zone.provisions[size_t(index)];
    viewer::ui::Tfprovision::execute(&window, *context.data, provision.idh, provision.id,
                                     options().fontVariable);
}

void connectSheet(list::ui::Tfkodex& window, tviewertabhost& host, tviewtabsheet* sheet) {
    QObject::connect(
        sheet, &tviewtabsheet::navigate, &host,
        [&window, &host, sheet](viewer::ui::tnavigation request) {
            if (request != viewer::ui::tnavigation::provisionInfo || !window.editorial()) return;
            showProvisionInfo(window, host, *sheet->viewer());
        });
}

}  // namespace

void connectViewerDialogs(list::ui::Tfkodex& window, tviewertabhost& host) {
    QObject::connect(window.action(QStringLiteral("afindsection")), &QAction::triggered, &host,
                     [&window, &host] {
                         if (tviewtabsheet* sheet = host.activeSheet())
                             viewer::ui::Tffindsection::execute(&window, *sheet->viewer());
                     });
    QObject::connect(window.action(QStringLiteral("aoptions")), &QAction::triggered, &host,
                     [&window, &host] { viewer::ui::Tfoptions::execute(window, host); });
    // The bold rule is cached in every laid-out document, so every open viewer follows the new
    // choice, not only the active one.
    QObject::connect(window.action(QStringLiteral("adisplaynovels")), &QAction::triggered, &host,
                     [&window, &host] {
                         if (viewer::ui::Tfnovels::execute(&window)) host.relayoutAll();
                     });
    for (tviewtabsheet* sheet : host.sheets()) connectSheet(window, host, sheet);
    QObject::connect(&host, &tviewertabhost::sheetCreated, &host,
                     [&window, &host](tviewtabsheet* sheet) { connectSheet(window, host, sheet); });
}

}  // namespace kodex::app
