// The data check of consecutive versions.
#include "history/comparecheck.h"

#include "core/helpers.h"
#include "core/protocol.h"
#include "history/compareview.h"
#include "list/registers.h"

namespace kodex::history {

namespace {

// One comparison object is reused for every version, and each open starts it over. The run is
// advanced once for each version index, so its count matches the number of version records.
void compareConsecutiveVersions(list::tselfcheckrun& run) {
    tprotocol& protocol = run.protocol();
    const list::tregisters& regs = *run.context().registers;
    db::Transaction& data = *run.context().data;
    const qint32 count = regs.versions.count();
    run.beginItems(count);
    tcomparison comparison;
    // Index 0 is skipped because a version record needs one before it to be compared with.
    for (qint32 i = 1; i < count; ++i) {
        run.advance(i);
        const list::tversion& version = regs.versions.at(i);
        if (version.kind != QLatin1Char('N')) continue;
        // The version before it that has text; a change event without levels is passed over.
        qint32 previous = i - 1;
        // For example, if i is 5, records 4 and 3 belong to the same act with firstLevel 0, and
        // record 2 has firstLevel 10, then previous ends at 2. The walk stops at index 0 without
        // testing it, and the check below then rejects a record of another act or one without
        // levels.
        while (previous > 0 && regs.versions.at(previous).act == version.act &&
               regs.versions.at(previous).firstLevel == 0)
            --previous;
        const list::tversion& before = regs.versions.at(previous);
        if (before.act != version.act || before.firstLevel <= 0) continue;
        const QString actLabel = regs.acts.actLabel(regs.acts.at(version.act).id, true);
        run.setCaption(QStringLiteral("(%1/%2)   %3").arg(i).arg(count - 1).arg(actLabel));
        // A failure is caught for each version, so an act whose comparison raises is written to
        // the protocol and the run goes on with the next version.
        try {
            tcompareparams params;
            params.oldIdn = before.changeEvent;
            params.newIdn = version.changeEvent;
            // Only the numbers of the comparison are needed, so no progress is shown for each act.
            params.computeOnly = true;
            comparison.open(data, regs, params, &protocol);
        } catch (const std::exception& e) {
            protocol.line(QStringLiteral("Kvirodif"));
            protocol.text(QStringLiteral("Předpis : "));
            protocol.line(actLabel);
            protocol.text(QStringLiteral("Ve znění: "));
            protocol.line(regs.acts.actLabel(version.causingAct, false));
            protocol.text(QStringLiteral("Chyba   : "));
            protocol.line(exceptionMessage(e));
            protocol.separator();
        }
    }
}

}  // namespace

void addVersionComparisonCheck(list::tselfchecksteps& steps) {
    steps.addCheck(QStringLiteral("Porovnání po sobě jdoucích znění"), compareConsecutiveVersions);
}

void registerVersionComparisonCheck() {
    list::registerSelfCheckSteps(list::tselfcheckslot::beforeVersionOpening,
                                 QStringLiteral("history.versioncomparison"),
                                 addVersionComparisonCheck);
}

}  // namespace kodex::history
