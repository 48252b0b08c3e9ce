// The viewer's steps of the self-check.
#include "viewer/selfcheck.h"

#include <memory>

#include "core/helpers.h"
#include "core/protocol.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "viewer/checker.h"
#include "viewer/loader.h"
#include "viewer/statements.h"

namespace kodex::viewer {

namespace {

// Builds the viewer's context from the self-check's, sharing its data, registers, protocol and
// counters; today serves as both the current date and the working date.
tviewercontext viewerContext(const list::tselfcheckcontext& context) {
    tviewercontext viewer;
    viewer.data = context.data;
    viewer.registers = context.registers;
    viewer.today = context.today;
    viewer.workingDate = context.today;
    viewer.protocol = context.protocol;
    viewer.counters = context.counters;
    return viewer;
}

// The checker of the provisions, which the report of shared pictures reads afterwards.
struct tprovisioncheck {
    // The checker reports through log, which is bound to the run's protocol. log is declared
    // before checker, so it is constructed before it is handed to the checker.
    explicit tprovisioncheck(const list::tselfcheckcontext& context)
        : log(*context.protocol), checker(log, databasePictureProbe(*context.data)) {}
    tprotocolchecklog log;
    tprovisionchecker checker;
};

// The number of provisions sizes the step's progress. It is 0 when the query yields no row.
int provisionCount(db::Transaction& data) {
    db::Statement st(data);
    st.execute(QStringLiteral("select count(*) from USTANOVENI"));
    return st.next() ? static_cast<int>(st.getInt(0)) : 0;
}

// Walks all provisions in ID order. Before each one, progress advances by the count already done,
// and the provision's text and format blobs go to the checker under a header that identifies it.
void checkProvisions(list::tselfcheckrun& run, tprovisioncheck& check) {
    tprotocol& protocol = run.protocol();
    const list::tregisters& regs = *run.context().registers;
    db::Transaction& data = *run.context().data;
    run.beginItems(provisionCount(data));
    db::Statement st(data);
    st.execute(QStringLiteral(
        "select ID, KODEX, NAZEV, CESTA, DRUHTEXTU, TEXT, FORMAT from USTANOVENI order by ID"));
    int done = 0;
    while (st.next()) {
        run.advance(done++);
        const auto id = static_cast<qint32>(st.getInt(0));
        const auto act = static_cast<qint32>(st.getInt(1));
        const QString name = st.getString(2);
        const QString path = st.getString(3);
        const QString kind = st.getString(4);
        run.setCaption(path);
        // One pass over the placeholders: names and paths are the publisher's text and may
        // themselves hold "%1".
        const QString header =
            QStringLiteral("IDU  : %1     Druh textu: %2\r\nPředpis: %3\r\nNázev: %4\r\nCesta: %5")
                .arg(QString::number(id), kind, regs.acts.actLabel(act, true), name, path);
        // Kind "O" may have no name. For any other kind, a blank name is written to the protocol
        // with the header, before the checker sees the provision.
        if (kind != QStringLiteral("O") && trimBlanks(name).isEmpty()) {
            protocol.line(header);
            protocol.line(QStringLiteral("Chyba: Chybí název ustanovení"));
            protocol.separator();
        }
        check.checker.check(header, id, st.getBlob(5), st.getBlob(6));
    }
}

// Opens every version with a usable level range in a throwaway tab host, through one loader and
// one statement cache. Each failure is logged and the loop goes on.
void openVersions(list::tselfcheckrun& run) {
    tprotocol& protocol = run.protocol();
    const list::tregisters& regs = *run.context().registers;
    // The engine's own tab host: a freed viewer is gone at once, and no window lays out a
    // document that nobody looks at. Every version runs the same few statements.
    tviewertabs tabs;
    tstatementcache statements(*run.context().data);
    tviewercontext context = viewerContext(run.context());
    context.statements = &statements;
    tloader loader(context, tabs);
    const qint32 count = regs.versions.count();
    run.beginItems(count);
    for (qint32 i = 0; i < count; ++i) {
        run.advance(i);
        const list::tversion& version = regs.versions.at(i);
        // Versions whose first or last level is not positive are skipped, though they still count
        // toward progress.
        if (version.firstLevel <= 0 || version.lastLevel <= 0) continue;
        const list::tregulation& act = regs.acts.at(version.act);
        const QString actLabel = regs.acts.actLabel(act.id, true);
        // The index is zero-based against count - 1; with 5 versions the first caption reads
        // "(0/4)".
        run.setCaption(QStringLiteral("(%1/%2)   %3").arg(i).arg(count - 1).arg(actLabel));
        const QString idn = QString::number(version.changeEvent);
        const QString amendingLabel = regs.acts.actLabel(version.causingAct, false);
        try {
            tviewer* viewer =
                loader.openVersion(version.changeEvent, -1, kTabAct, 0, version.effectiveFrom);
            // A null viewer means the version could not be opened. An opened viewer is freed at
            // once, so tabs never pile up across thousands of versions.
            if (viewer == nullptr) {
                protocol.line(QStringLiteral("Nemohu otevřít předpis"));
                protocol.text(QStringLiteral("IDN     : "));
                protocol.line(idn);
                protocol.text(QStringLiteral("Předpis : "));
                protocol.line(actLabel);
                protocol.text(QStringLiteral("Ve znění: "));
                protocol.line(amendingLabel);
                protocol.separator();
            } else {
                tabs.freeTab(viewer);
            }
        } catch (const std::exception& e) {
            // An exception from opening is logged with the same fields plus its message, and the
            // next version is tried.
            protocol.text(QStringLiteral("IDN      : "));
            protocol.line(idn);
            protocol.text(QStringLiteral("Předpis  : "));
            protocol.line(actLabel);
            protocol.text(QStringLiteral("Ve znění : "));
            protocol.line(amendingLabel);
            protocol.text(QStringLiteral("Exception: "));
            protocol.line(exceptionMessage(e));
            protocol.separator();
        }
    }
}

}  // namespace

void registerProvisionChecks(list::tselfchecksteps& steps) {
    // Both steps share one holder. The first step makes a fresh checker on each run, and the
    // second reports the images that checker collected and then drops it. When the first step has
    // not run, the second does nothing.
    auto check = std::make_shared<std::unique_ptr<tprovisioncheck>>();
    steps.addCheck(QStringLiteral("Kontrola ustanovení"), [check](list::tselfcheckrun& run) {
        *check = std::make_unique<tprovisioncheck>(run.context());
        checkProvisions(run, **check);
    });
    steps.addCheck(QStringLiteral("Obrázky použité vícekrát"), [check](list::tselfcheckrun&) {
        // The uses were collected by the check of the provisions, even when it ended early.
        if (!*check) return;
        (*check)->checker.reportSharedImages();
        check->reset();
    });
}

void registerVersionOpening(list::tselfchecksteps& steps) {
    steps.addCheck(QStringLiteral("Otevření všech znění"), openVersions);
}

// Steps run in this order: provision checks and their shared-image report, the steps registered
// for the slot before version opening, opening every version, then the usage reports.
list::tselfchecksteps selfCheckSteps() {
    list::tselfchecksteps steps;
    registerProvisionChecks(steps);
    list::addRegisteredSteps(list::tselfcheckslot::beforeVersionOpening, steps);
    registerVersionOpening(steps);
    list::registerUsageReports(steps);
    return steps;
}

}  // namespace kodex::viewer
