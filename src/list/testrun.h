// The self-check of the data database that test mode and `kodex-cli check` run: an ordered
// list of named steps, each writing what it finds to the protocol, and the status a batch job
// acts on.
//
// Every subsystem that has checks of its own registers its steps (viewer/selfcheck.h puts the
// list of this build together); the program and kodex-cli run the same list and differ only
// in how they show progress and how a termination request reaches the run. A step that
// raises is written to the protocol like any uncaught exception (counted) and the next step
// runs, so that one broken act cannot keep a batch run from finishing; a termination request
// ends the run between two items of work.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace kodex {
class tprogress;
class tprotocol;
class tusagecounters;
namespace db {
class Transaction;
}
}  // namespace kodex

namespace kodex::list {

class tregisters;

// The outcome of a self-check, which is also the exit status of test mode and of
// `kodex-cli check`.
enum class tselfcheckstatus : int {
    passed = 0,    // the data passed every check
    findings = 1,  // the checks wrote findings to the protocol
    notRun = 2,    // the check could not run, or a termination request cut it short
};

// What the steps check and where they write. Every member must be set and outlive the run.
struct tselfcheckcontext {
    db::Transaction* data = nullptr;
    const tregisters* registers = nullptr;
    // The system date at start-up.
    int today = 0;
    tprotocol* protocol = nullptr;
    // The counters of this run: loading a version counts its act, and the usage reports show
    // them.
    tusagecounters* counters = nullptr;
};

// How the run shows itself and learns that it must stop; every member is optional.
struct tselfcheckhooks {
    // Shows what is being checked (the main window's caption).
    std::function<void(const QString&)> setCaption;
    // Shows each step's progress, with the step's name as its text.
    tprogress* progress = nullptr;
    // Asked before every item of work: the number of the signal that asks the run to stop,
    // 0 to go on.
    std::function<int()> stopRequested;
};

// Thrown by tselfcheckrun::advance when a stop is requested. It is no std::exception, so a
// step that reports the failures of single items passes it on.
struct tselfcheckstop {
    int signal = 0;
};

// What a step is given.
class tselfcheckrun {
  public:
    tselfcheckrun(const tselfcheckcontext& context, const tselfcheckhooks& hooks)
        : context_(context), hooks_(hooks) {}

    const tselfcheckcontext& context() const { return context_; }
    tprotocol& protocol() const { return *context_.protocol; }
    void setCaption(const QString& caption) const {
        if (hooks_.setCaption) hooks_.setCaption(caption);
    }
    // The step will do count items of work.
    void beginItems(int count);
    // Called before each item, done being the number of items finished: moves the progress
    // and throws tselfcheckstop when a stop has been requested.
    void advance(int done);

    // For the runner: the step about to run, and its end.
    void beginStep(const QString& name) { stepName_ = name; }
    void endStep();

  private:
    tselfcheckcontext context_;
    tselfcheckhooks hooks_;
    QString stepName_;
    bool progressShown_ = false;
};

using tselfcheckwork = std::function<void(tselfcheckrun& run)>;

struct tselfcheckstep {
    // What the step does, as the progress shows it ("Kontrola ustanovení").
    QString name;
    // A report (the usage statistics) writes no findings, whatever it writes.
    bool report = false;
    tselfcheckwork work;
};

// The steps of a self-check in the order they run.
class tselfchecksteps {
  public:
    // Appends a step whose protocol lines are findings.
    void addCheck(const QString& name, tselfcheckwork work) {
        steps_.push_back({name, false, std::move(work)});
    }
    // Appends a step that writes a report: its lines are no findings.
    void addReport(const QString& name, tselfcheckwork work) {
        steps_.push_back({name, true, std::move(work)});
    }
    const std::vector<tselfcheckstep>& steps() const { return steps_; }

  private:
    std::vector<tselfcheckstep> steps_;
};

struct tselfcheckresult {
    tselfcheckstatus status = tselfcheckstatus::notRun;
    // The signal that stopped the run; 0 when it ran to its end.
    int signal = 0;
};

// Where a registered step goes in the self-check of this build.
enum class tselfcheckslot {
    // After the checks of the provisions and their pictures, before every version is opened.
    beforeVersionOpening,
};

// Subsystems that build on the viewer, which puts the self-check of this build together, cannot
// be called by it; they register their steps here instead, once per process, and the assembly
// takes them in at their slot (addRegisteredSteps). Registering the same key again replaces the
// earlier registration, so that a program may call its registrations more than once.
void registerSelfCheckSteps(tselfcheckslot slot, const QString& key,
                            std::function<void(tselfchecksteps&)> add);

// Appends the steps registered for slot, in the order of their first registration.
void addRegisteredSteps(tselfcheckslot slot, tselfchecksteps& steps);

// Runs the steps in order. The current progress (core/progress.h) is silent meanwhile, so
// that the work the steps call into shows no progress of its own; hooks.progress shows the
// steps'. A step that raises is written with protocol.exception() and the run goes on. A stop
// request ends the run with the line of writeInterruption() and the status notRun. Otherwise
// the status is findings when a check step (or an exception) wrote anything to the protocol,
// passed when nothing was written. A protocol that cannot be written ends the run with notRun.
tselfcheckresult runSelfCheck(const tselfchecksteps& steps, const tselfcheckcontext& context,
                              const tselfcheckhooks& hooks = {});

// The line that says a run was cut short by signal, and a separator; the closing block of
// the protocol follows it.
void writeInterruption(tprotocol& protocol, int signal);

// Registers the report of the usage statistics: the two usage reports of
// writeUsageReports(), from the counters of the run.
void registerUsageReports(tselfchecksteps& steps);

// The two usage statistics reports, each written with text() (every line ended by a line
// break) and followed by a separator. The start of counting is today when it was never set,
// as in test mode.
void writeUsageReports(tprotocol& protocol, tusagecounters& counters, const tregisters& registers,
                       int today);

}  // namespace kodex::list
