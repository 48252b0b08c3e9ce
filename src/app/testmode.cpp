// The self-check of a test run in the program.
#include "app/testmode.h"

#include "core/counters.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"
#include "viewer/selfcheck.h"

namespace kodex::app {

// The check runs inside the slot rather than here: each selfCheckRequested of window starts it,
// and window is the connection's context, so this object must stay alive for as long as window can
// emit.
ttestmoderun::ttestmoderun(list::ui::Tfkodex& window, list::Tdata& data, tprotocol& protocol,
                           tprogress& progress, std::function<int()> stopRequested)
    : protocol_(protocol) {
    QObject::connect(&window, &list::ui::Tfkodex::selfCheckRequested, &window,
                     [this, &window, &data, &protocol, &progress, stop = std::move(stopRequested)] {
                         list::tselfcheckcontext context;
                         context.data = &data.tadata;
                         context.registers = &list::registers();
                         context.today = data.today;
                         context.protocol = &protocol;
                         context.counters = &usageCounters();
                         list::tselfcheckhooks hooks;
                         hooks.setCaption = [&window](const QString& caption) {
                             window.setWindowTitle(caption);
                         };
                         hooks.progress = &progress;
                         hooks.stopRequested = stop;
                         // ran_ is set only after runSelfCheck returns. A run ended early by
                         // stopRequested therefore still counts as ran, and result_ describes how
                         // it ended.
                         result_ = list::runSelfCheck(viewer::selfCheckSteps(), context, hooks);
                         ran_ = true;
                     });
}

// Example: the message loop ends on signal 15 before the check started; the interruption goes to
// the protocol, result_.signal becomes 15, and the default status of result_ is returned.
int ttestmoderun::finish(int signal) {
    if (!ran_ && signal != 0) {
        // Stopped before it could start is stopped all the same: the caller says so as well.
        list::writeInterruption(protocol_, signal);
        result_.signal = signal;
    }
    return int(result_.status);
}

}  // namespace kodex::app
