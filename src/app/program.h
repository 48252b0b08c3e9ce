// The process frame of the program: the start-up sequence from the editorial flag to the
// message loop, the one action after it, and the clean exit.
#pragma once

#include <QString>
#include <QStringList>

#include "core/process.h"

namespace kodex {
class tprotocol;
struct tstartup;
}  // namespace kodex

namespace kodex::app {

// True when a window system can be reached: QT_QPA_PLATFORM names a platform, or DISPLAY or
// WAYLAND_DISPLAY is set.
bool displayAvailable();
// What the program says when there is no display: how to run the same command line under a
// virtual X server with xvfb-run.
QString noDisplayMessage(const QString& program, const QStringList& arguments);

// After the message loop (the windows and the data module are gone): the post-run action
// (power-off after a test run, restart, the updater) started through launcher, then the
// temporary files and the work folder removed and, in a test run, the protocol's closing
// block written. Returns the action taken.
tpostrunaction finishRun(const tstartup& startup, tprotocol* protocol,
                         const tlauncher& launcher = detachedLauncher());

// The whole program; returns the process's exit status. A test run returns the status of its
// self-check (list::tselfcheckstatus: 0 the data passed, 1 findings, 2 the check could not run
// or a termination signal cut it short).
int runKodex(int argc, char** argv);

}  // namespace kodex::app
