// Test mode in the program: the self-check of the data database runs when the main window
// asks for it (message 1568 with the data module ready), with the window's caption and the
// progress window showing how far it is and a termination request stopping it between two
// items of work, since the message loop does not run meanwhile.
//
// The check is the one `kodex-cli check` runs (viewer/selfcheck.h); it opens every version
// without a window, so nothing waits for the message loop to be freed.
#pragma once

#include <functional>

#include "list/testrun.h"

namespace kodex {
class tprogress;
class tprotocol;
}  // namespace kodex
namespace kodex::list {
class Tdata;
}
namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::app {

class ttestmoderun {
  public:
    // Runs the self-check over data when window asks for it, writing to protocol; progress
    // shows each step and stopRequested (list::tselfcheckhooks) may stop it. Everything given
    // must outlive this object.
    ttestmoderun(list::ui::Tfkodex& window, list::Tdata& data, tprotocol& protocol,
                 tprogress& progress, std::function<int()> stopRequested);

    // Whether the check ran (to its end or until it was stopped), and how it ended.
    bool ran() const { return ran_; }
    const list::tselfcheckresult& result() const { return result_; }

    // After the message loop: when a termination request (signal, 0 for none) ended the run
    // before the check could start, the protocol says so and result() names the signal.
    // Returns the exit status of the run: the check's status, or "not run" when it never ran.
    int finish(int signal);

  private:
    tprotocol& protocol_;
    bool ran_ = false;
    list::tselfcheckresult result_;
};

}  // namespace kodex::app
