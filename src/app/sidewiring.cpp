// The wiring of the side windows.
#include "app/sidewiring.h"

#include <QAction>
#include <QPointer>

#include "core/counters.h"
#include "core/interaction.h"
#include "core/messages.h"
#include "core/protocol.h"
#include "db/firebird.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "sidewin/statistics.h"
#include "sidewin/ui/busycursor.h"
#include "sidewin/ui/tfdigest.h"
#include "sidewin/ui/tfinfo.h"
#include "sidewin/ui/tfreferences.h"
#include "sidewin/ui/tfstatistics.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using sidewin::tinfoopening;
using viewer::ui::tviewertabhost;
using viewer::ui::tviewtabsheet;

// idn -1 means no version could be found; date 0 means no date.
struct tinput {
    qint32 idn = -1;
    qint32 date = 0;
};

qint32 workingDate(const list::Tdata& data) {
    return list::workingDay(data.currentFilter, data.today);
}

// The version and date the active tab offers.
tinput currentInput(list::ui::Tfkodex& window, tviewertabhost& host) {
    // A viewer tab offers the version at its current position and the tab's date. The act list
    // offers the version of its current act valid on the filter's working day.
    tinput input;
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return input;
    if (tviewtabsheet* sheet = host.activeSheet()) {
        viewer::ui::tviewkodex& view = *sheet->viewer();
        const qint32 index = view.currentProvision();
        const viewer::txzonerec& zone = view.zone();
        if (index >= 0 && size_t(index) < zone.provisions.size()) {
            input.idn = zone.provisions[size_t(index)].versionId;
            input.date = zone.date;
        }
        // An active viewer tab never falls back to the act list, even when it has no valid
        // position and idn stays -1.
        return input;
    }
    const qint32 act = window.listTab()->grid()->currentAct();
    input.date = workingDate(*data);
    const list::tversionref version = list::registers().versionOnDate(act, input.date, false);
    if (version.found) input.idn = version.changeEvent;
    return input;
}

// Opens what a row of the act information asks for in a new act tab.
bool openFromInfo(tviewertabhost& host, const tinfoopening& o) {
    // A copy, so changing its working date does not affect the host's context.
    viewer::tviewercontext context = host.context();
    // Returns false, opening nothing, while the host has no data module.
    if (context.data == nullptr) return false;
    try {
        // The act is opened as of the date the row gives, and that date also becomes the tab's
        // working date.
        if (o.how == tinfoopening::actAskingDate) {
            context.workingDate = o.date;
            viewer::tloader loader(context, host);
            return loader.openActAtDate(o.act, viewer::kTabAct, 0, o.date) != nullptr;
        }
        viewer::tloader loader(context, host);
        // A correction is no version of its own in the register: the act is opened at the
        // correction's date instead.
        if (o.how == tinfoopening::version && context.registers->versions.versionIndex(o.idn) >= 0)
            return loader.openVersion(o.idn, -1, viewer::kTabAct, 0, o.date) != nullptr;
        return loader.openActVersionAtDate(o.act, viewer::kTabAct, 0, o.date) != nullptr;
    } catch (const db::Error& e) {
        // The error is reported and false returned, as for a tab that did not open.
        currentInteraction().error(e.message());
    }
    return false;
}

void showInfo(list::ui::Tfkodex& window, tviewertabhost& host, int page) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    const tinput input = currentInput(window, host);
    try {
        // Two callbacks: rows of the information open through openFromInfo, and the references
        // request triggers "areferences", which ends in showReferences.
        sidewin::ui::Tfinfo::execute(
            &window, data->tadata, list::registers(), input.idn, page, input.date,
            workingDate(*data), [&host](const tinfoopening& o) { return openFromInfo(host, o); },
            [&window] { window.action(QStringLiteral("areferences"))->trigger(); });
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

void showReferences(list::ui::Tfkodex& window, tviewertabhost& host) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    const tinput input = currentInput(window, host);
    try {
        const qint32 act =
            sidewin::ui::Tfreferences::execute(&window, data->tadata, list::registers(), input.idn);
        // 0 means the dialog closed without choosing an act.
        if (act == 0) return;
        // An open act-information dialog is closed first, before the chosen act is opened.
        if (sidewin::ui::Tfinfo* info = sidewin::ui::Tfinfo::current()) info->reject();
        viewer::tviewercontext context = host.context();
        context.workingDate = input.date;
        viewer::tloader loader(context, host);
        loader.openActAtDate(act, viewer::kTabAct, 0, input.date);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

void showCitations(list::ui::Tfkodex& window, tviewertabhost& host, tviewtabsheet* sheet,
                   qint32 provision, bool caseLaw) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    // Returns early if the provision index is outside the zone. The provision's idh is the level
    // the citation dialog lists.
    const viewer::txzonerec& zone = sheet->viewer()->zone();
    if (provision < 0 || size_t(provision) >= zone.provisions.size()) return;
    const qint32 level = zone.provisions[size_t(provision)].idh;
    // The callback checks this guard and returns false once the sheet has been deleted while the
    // dialog is open.
    QPointer<tviewtabsheet> target(sheet);
    const auto show = [&host, target](const sidewin::tcitationrow& row) {
        if (target.isNull()) return false;
        const viewer::tviewercontext context = host.context();
        if (context.data == nullptr) return false;
        viewer::tviewer& viewer = target->viewer()->viewer();
        const list::tregisters& regs = *context.registers;
        const qint32 index = regs.versions.versionIndex(viewer.zone.versionId);
        // A version missing from the register gives 0 for both the first and the last level.
        const qint32 first = index >= 0 ? regs.versions.at(index).firstLevel : 0;
        const qint32 last = index >= 0 ? regs.versions.at(index).lastLevel : 0;
        const sidewin::tcitationtarget t = sidewin::citationTarget(
            *context.data, regs, row, viewer.zone.versionId, first, last, viewer.zone.date);
        // An unresolved citation opens nothing. In a test run it is also written to the protocol.
        if (!t.found) {
            if (context.testMode())
                context.protocol->line(QStringLiteral("Odkaz se nepodařilo vybavit"));
            return false;
        }
        viewer::tloader loader(context, host);
        sidewin::openCitation(loader, viewer, t);
        return true;
    };
    try {
        sidewin::ui::Tfcitation::execute(&window, data->tadata, list::registers(), level, caseLaw,
                                         show);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// The periodicals window lives as long as the tab host, created on first use.
class tdigestholder : public QObject {
  public:
    // A child of the tab host, so the periodicals window's pointer lives as long as the host.
    explicit tdigestholder(QObject* parent) : QObject(parent) {}
    // QPointer becomes null when the window is deleted, so the next action creates a new one.
    QPointer<sidewin::ui::Tfdigest> window;
};

tdigestholder* digestHolder(tviewertabhost& host) {
    // Reuses the holder among the host's direct children and creates one only when none exists
    // yet.
    auto* holder = host.findChild<tdigestholder*>(QString(), Qt::FindDirectChildrenOnly);
    return holder ? holder : new tdigestholder(&host);
}

void showDigest(list::ui::Tfkodex& window, tviewertabhost& host, bool byAction) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    tdigestholder* holder = digestHolder(host);
    // On the action, every tab of periodicals kind is freed before the window is shown.
    if (byAction) {
        for (tviewtabsheet* sheet : host.sheets())
            if (sheet->viewer()->viewer().kind() == viewer::kTabPeriodicals)
                host.freeTab(&sheet->viewer()->viewer());
    }
    // An existing window is shown again; whether it came from the action is passed on.
    if (holder->window) {
        holder->window->showAgain(byAction);
        return;
    }
    // A reopen request without an existing window does nothing; only the action builds one.
    if (!byAction) return;
    try {
        std::vector<sidewin::tdigestnode> tree;
        {
            // The busy cursor covers only the building of the tree, not the creation of the
            // window.
            sidewin::ui::tbusycursor busy;
            tree = sidewin::buildDigest(data->tadata);
        }
        // The callback reads the data module on each call and returns false if it is gone. It
        // opens the act in a periodicals tab as of the current working day.
        holder->window = new sidewin::ui::Tfdigest(&window, tree, [&window, &host](qint32 act) {
            list::Tdata* d = window.data();
            if (d == nullptr) return false;
            viewer::tviewercontext context = host.context();
            if (context.data == nullptr) return false;
            try {
                viewer::tloader loader(context, host);
                return loader.openActAtDate(act, viewer::kTabPeriodicals, 0, workingDate(*d)) !=
                       nullptr;
            } catch (const db::Error& e) {
                currentInteraction().error(e.message());
            }
            return false;
        });
        holder->window->showAgain(false);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

void showStatistics(list::ui::Tfkodex& window) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    // The process-wide usage counters; the reset callback clears them through the user's profile
    // data.
    tusagecounters& counters = usageCounters();
    const auto label = [](qint32 act) { return list::registers().acts.actLabel(act, true); };
    const auto reset = [data, &counters] {
        sidewin::resetStatistics(data->taprofile, data->uid, counters, data->today);
    };
    sidewin::ui::Tfstatistics dialog(&window, counters, label, data->today, reset,
                                     sidewin::statisticsUrl());
    dialog.exec();
}

// The host is the context and the sheet pointer is captured, so each sheet's citation request
// reaches showCitations for that sheet.
void connectSheet(list::ui::Tfkodex& window, tviewertabhost& host, tviewtabsheet* sheet) {
    QObject::connect(sheet, &tviewtabsheet::referencesRequested, &host,
                     [&window, &host, sheet](qint32 provision, bool caseLaw) {
                         showCitations(window, host, sheet, provision, caseLaw);
                     });
}

}  // namespace

void connectSideWindows(list::ui::Tfkodex& window, tviewertabhost& host) {
    // Each of the three information actions opens the same dialog on its own page.
    const struct {
        const char* action;
        int page;
    } infoActions[] = {{"ainfo", sidewin::kInfoGeneral},
                       {"anovely", sidewin::kInfoAmendedBy},
                       {"aprovadecky", sidewin::kInfoImplementedBy}};
    for (const auto& a : infoActions) {
        const int page = a.page;
        QObject::connect(window.action(QLatin1String(a.action)), &QAction::triggered, &host,
                         [&window, &host, page] { showInfo(window, host, page); });
    }
    QObject::connect(window.action(QStringLiteral("areferences")), &QAction::triggered, &host,
                     [&window, &host] { showReferences(window, host); });
    QObject::connect(window.action(QStringLiteral("adigest")), &QAction::triggered, &host,
                     [&window, &host] { showDigest(window, host, true); });
    // Only the showPeriodicals message is handled: it shows an existing periodicals window again.
    QObject::connect(&window, &list::ui::Tfkodex::reopenRequested, &host,
                     [&window, &host](int message) {
                         if (message == int(tkodexmessage::showPeriodicals))
                             showDigest(window, host, false);
                     });
    QObject::connect(window.action(QStringLiteral("astatistics")), &QAction::triggered, &host,
                     [&window] { showStatistics(window); });
    // Sheets that exist now are connected here; later ones are connected through sheetCreated.
    for (tviewtabsheet* sheet : host.sheets()) connectSheet(window, host, sheet);
    QObject::connect(&host, &tviewertabhost::sheetCreated, &host,
                     [&window, &host](tviewtabsheet* sheet) { connectSheet(window, host, sheet); });
}

}  // namespace kodex::app
