// The wiring of the history windows.
#include "app/historywiring.h"

#include <QAction>
#include <QPrinter>
#include <memory>
#include <stdexcept>

#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "history/ui/tfcompare.h"
#include "history/ui/tfhistorycommon.h"
#include "history/ui/tfhistorywindows.h"
#include "list/filter.h"
#include "output/printjob.h"
#include "output/ui/printerjob.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using viewer::ui::tviewertabhost;

// The provision of the active act tab: at the caret, or the selected row of the contents.
const viewer::tprovision* currentProvision(tviewertabhost& host) {
    // With no act tab active there is no provision, so callers on the list tab get null.
    viewer::ui::tviewtabsheet* sheet = host.activeSheet();
    if (sheet == nullptr) return nullptr;
    viewer::ui::tviewkodex& view = *sheet->viewer();
    // A negative index, or one past the zone's provisions, means there is no current provision and
    // also gives null.
    const qint32 index = view.currentProvision();
    const viewer::txzonerec& zone = view.zone();
    if (index < 0 || size_t(index) >= zone.provisions.size()) return nullptr;
    return &zone.provisions[size_t(index)];
}

void latestChanges(list::ui::Tfkodex& window, tviewertabhost& host,
                   history::ui::thistorywindows& windows) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    qint32 idn = 0;
    if (host.activeSheet() == nullptr) {
        const qint32 act = window.listTab()->grid()->currentAct();
        // This is the version of the grid's current act in force on the working day derived from
        // the current filter and today.
        const list::tversionref version = list::registers().versionOnDate(
            act, list::workingDay(data->currentFilter, data->today), true);
        // If there is no such version, an error is shown and no window opens.
        if (!version.found) {
            currentInteraction().error(viewer::kActNotFound);
            return;
        }
        // On the list tab, that version's change event is passed on as the id.
        idn = version.changeEvent;
    } else if (const viewer::tprovision* p = currentProvision(host)) {
        // On an act tab, the provision's own versionId is used instead, with no look-up by date.
        idn = p->versionId;
    } else {
        return;
    }
    windows.latestChanges(idn, false);
}

void provisionHistory(list::ui::Tfkodex& window, tviewertabhost& host,
                      history::ui::thistorywindows& windows) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    // Only the provision's idh is passed on; on the list tab currentProvision gives null and the
    // action does nothing.
    if (const viewer::tprovision* p = currentProvision(host)) windows.provisionHistory(p->idh);
}

}  // namespace

history::ui::thistorywindows* connectHistory(list::ui::Tfkodex& window, tviewertabhost& host) {
    history::ui::thistoryservices services;
    services.data = window.data();
    services.host = &host;
    // The context is asked of the host each time the windows need it, not taken once here.
    services.context = [&host] { return host.context(); };
    auto* windows = new history::ui::thistorywindows(services, &window);
    // Deletion of the windows is deferred to the event loop once the host is destroyed.
    QObject::connect(&host, &QObject::destroyed, windows, &QObject::deleteLater);
    // Each connection uses windows as its context object, so Qt drops the connection when the
    // windows are deleted and no lambda runs against them afterwards.
    QObject::connect(window.action(QStringLiteral("ahistorynews")), &QAction::triggered, windows,
                     [&window, &host, windows] { latestChanges(window, host, *windows); });
    QObject::connect(window.action(QStringLiteral("ahistorynewsall")), &QAction::triggered, windows,
                     [windows] { windows->whatsNew(true); });
    QObject::connect(window.action(QStringLiteral("ahistorynewsfiltered")), &QAction::triggered,
                     windows, [windows] { windows->whatsNew(false); });
    QObject::connect(window.action(QStringLiteral("ahistoryprovision")), &QAction::triggered,
                     windows,
                     [&window, &host, windows] { provisionHistory(window, host, *windows); });
    // showHistory1 becomes 1, and each message above it one more, up to showHistory3; any other
    // message is ignored.
    QObject::connect(&window, &list::ui::Tfkodex::reopenRequested, windows, [windows](int message) {
        const int first = int(tkodexmessage::showHistory1);
        if (message >= first && message <= int(tkodexmessage::showHistory3))
            windows->showAgain(message - first + 1);
    });
    QObject::connect(
        windows, &history::ui::thistorywindows::compareRequested, windows,
        [&window, &host](int idnOld, int idnNew, int levelOld, int levelNew, int position) {
            openHistoryComparison(window, host, idnOld, idnNew, levelOld, levelNew, position);
        });
    QObject::connect(windows, &history::ui::thistorywindows::printAmendedRequested, windows,
                     [&window](viewer::tviewer* viewer, bool first) {
                         if (viewer != nullptr) printHistoryAmended(window, *viewer, first);
                     });
    QObject::connect(windows, &history::ui::thistorywindows::printAmendedFinished, windows,
                     [&window] { finishHistoryAmended(window); });
    return windows;
}

// The comparison window of the two versions, shown over the history window that asked for it.
void openHistoryComparison(list::ui::Tfkodex& /*window*/, tviewertabhost& /*host*/, int idnOld,
                           int idnNew, int levelOld, int levelNew, int positionIdh) {
    history::ui::tcompareopen request;
    request.oldIdn = idnOld;
    request.newIdn = idnNew;
    request.oldLevel = levelOld;
    request.newLevel = levelNew;
    request.showLevel = positionIdh;
    // Only database errors are caught and reported here; any other exception leaves this function.
    try {
        history::ui::openCompare(request);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// One print job for the amended sections of every act the what's-new window prints in a row:
// started at the first act, a new page before each later one, ended when the window says so.
struct tamendedprint {
    // job is declared after printer, so it is destroyed first; the resets below keep the same
    // order.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<output::ui::tprinterjob> job;
    bool refused = false;  // no printer: the later acts of the row are not tried again
};

// A single function-local static, so one job lives across the separate calls of a row until
// finishHistoryAmended.
tamendedprint& amendedPrint() {
    static tamendedprint print;
    return print;
}

void printHistoryAmended(list::ui::Tfkodex& window, viewer::tviewer& viewer, bool first) {
    tamendedprint& print = amendedPrint();
    // After a refusal, every further act of the row is skipped silently until finishHistoryAmended
    // clears the flag.
    if (print.refused) return;
    try {
        // A job is started whenever none exists, whatever first says; first only matters while a
        // job is open.
        if (!print.job) {
            print.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            // The printer is chosen by the callable that historyPrinter() returns; a false answer
            // refuses the whole row.
            if (!history::ui::historyPrinter()(*print.printer, &window)) {
                print.refused = true;
                currentInteraction().error(QStringLiteral("Není k dispozici žádná tiskárna."));
                return;
            }
            print.job = std::make_unique<output::ui::tprinterjob>(
                *print.printer, QStringLiteral("Změněné paragrafy"));
            // An inactive job throws, so the catch below aborts it and refuses the rest of the
            // row.
            if (!print.job->active())
                throw std::runtime_error(QStringLiteral("Tiskárnu nelze použít\r\n\r\n%1")
                                             .arg(print.job->error())
                                             .toStdString());
            if (list::Tdata* data = window.data())
                print.job->job().setLayoutHooks(output::tprintjob::pictureHooks(data->tadata));
        } else if (!first) {
            // A later act starts on a new page; an act marked first while a job is already open
            // does not.
            print.job->job().newPage();
        }
        // The printer lays the text out for itself; a copy keeps the tab's lines.
        viewer::txzonerec copy;
        copy.copyForViewer(viewer.zone);
        print.job->job().printAmendedSections(copy);
    } catch (const std::exception& e) {
        if (print.job) print.job->abort();
        print.job.reset();
        print.printer.reset();
        print.refused = true;
        currentInteraction().error(exceptionMessage(e));
    }
}

void finishHistoryAmended(list::ui::Tfkodex& /*window*/) {
    tamendedprint& print = amendedPrint();
    // A job that fails to end reports its error; either way the job and printer are freed, and
    // refused is cleared for the next row.
    if (print.job && !print.job->end()) currentInteraction().error(print.job->error());
    print.job.reset();
    print.printer.reset();
    print.refused = false;
}

}  // namespace kodex::app
