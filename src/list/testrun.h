// The self-check of test mode: the checks of the whole data database that message 1568 runs
// one after another, each writing its findings to the protocol.
//
// The checks of provision texts, pictures, version comparisons and loading every version
// belong to the viewer and the history engine and join the list below as those engines offer
// them; the usage statistics reports are written here. A check that raises is reported like
// any uncaught exception (counted, written to the protocol) and the run goes on with the next
// one, so that one broken act cannot keep a batch run from finishing.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <vector>

namespace kodex {
class tprotocol;
class tusagecounters;
}  // namespace kodex

namespace kodex::list {

class Tdata;
class tregisters;

struct tselfcheckhooks {
    // Shows what is being checked in the main window's caption.
    std::function<void(const QString&)> setCaption;
    // Reports an exception that ended a check.
    std::function<void(const std::exception_ptr&)> reportException;
};

using tselfcheckstep =
    std::function<void(Tdata& data, tprotocol& protocol, const tselfcheckhooks& hooks)>;

// The checks this build has, in their order.
std::vector<tselfcheckstep> selfCheckSteps();

// Runs the steps in order; a step that raises is passed to hooks.reportException and the next
// step runs.
void runSelfCheck(Tdata& data, tprotocol& protocol, const tselfcheckhooks& hooks,
                  const std::vector<tselfcheckstep>& steps = selfCheckSteps());

// The last check: the two usage statistics reports, each written with text() (every line
// ended by a line break) and followed by a separator. The start of counting is today when it
// was never set, as in test mode.
void writeUsageReports(tprotocol& protocol, tusagecounters& counters, const tregisters& registers,
                       int today);

}  // namespace kodex::list
