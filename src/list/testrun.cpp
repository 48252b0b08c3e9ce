// The test-mode self-check.
#include "list/testrun.h"

#include "core/counters.h"
#include "core/protocol.h"
#include "core/statreport.h"
#include "list/registers.h"
#include "list/tdata.h"

namespace kodex::list {

std::vector<tselfcheckstep> selfCheckSteps() {
    return {
        [](Tdata& data, tprotocol& protocol, const tselfcheckhooks&) {
            writeUsageReports(protocol, usageCounters(), registers(), data.today);
        },
    };
}

void runSelfCheck(Tdata& data, tprotocol& protocol, const tselfcheckhooks& hooks,
                  const std::vector<tselfcheckstep>& steps) {
    for (const tselfcheckstep& step : steps) {
        try {
            step(data, protocol, hooks);
        } catch (...) {
            if (hooks.reportException) hooks.reportException(std::current_exception());
        }
    }
}

void writeUsageReports(tprotocol& protocol, tusagecounters& counters, const tregisters& registers,
                       int today) {
    const int start = counters.startOfCounting() != 0 ? counters.startOfCounting() : today;
    const QString lineEnd = QStringLiteral("\n");
    protocol.text(reportText(usageReportLines(counters, start, today), lineEnd));
    protocol.separator();
    const auto label = [&registers](qint32 act) { return registers.acts.actLabel(act, true); };
    protocol.text(reportText(actsReportLines(counters, label, start, today), lineEnd));
    protocol.separator();
}

}  // namespace kodex::list
