// The wiring of the comparison of two versions.
#include "app/comparewiring.h"

#include "core/counters.h"
#include "history/comparecheck.h"
#include "history/ui/tfcompare.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"

namespace kodex::app {

void connectCompare(list::ui::Tfkodex& window, list::Tdata& data, tprotocol* protocol) {
    history::ui::tcomparecontext context;
    // Only the data module's tadata member is passed on, not the module itself; the registers and
    // counters are the program-wide ones.
    context.data = &data.tadata;
    context.registers = &list::registers();
    context.counters = &usageCounters();
    context.testLog = protocol;
    context.mainWindow = &window;
    history::ui::setCompareContext(context);
    // The check is registered only after the context has been set, and again on each call of this
    // function.
    history::registerVersionComparisonCheck();
}

}  // namespace kodex::app
