// The self-check's steps, their run and its status.
#include "list/testrun.h"

#include "core/counters.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "core/statreport.h"
#include "core/termination.h"
#include "list/registers.h"

namespace kodex::list {

namespace {

// Makes the current progress silent for the life of the run and restores it afterwards.
class tsilentprogressscope {
  public:
    // Swaps a null progress in as the current one and keeps the previous one, so that work called
    // by the steps shows no progress of its own; the destructor restores it on every way out of
    // runSelfCheck, including the early returns from the catch blocks.
    tsilentprogressscope() : previous_(setCurrentProgress(nullptr)) {}
    ~tsilentprogressscope() { setCurrentProgress(previous_); }
    tsilentprogressscope(const tsilentprogressscope&) = delete;
    tsilentprogressscope& operator=(const tsilentprogressscope&) = delete;

  private:
    tprogress* previous_;
};

}  // namespace

// Without a progress hook nothing is shown and progressShown_ stays false, so advance() and
// endStep() leave the progress alone for that step.
void tselfcheckrun::beginItems(int count) {
    if (hooks_.progress == nullptr) return;
    hooks_.progress->show(count, stepName_);
    progressShown_ = true;
}

void tselfcheckrun::advance(int done) {
    if (progressShown_) hooks_.progress->set(done);
    // The stop hook is asked on every call, including the advance(0) the runner makes before each
    // step. A nonzero signal is thrown as tselfcheckstop, which a step's catch of std::exception
    // does not take.
    if (hooks_.stopRequested) {
        if (const int signal = hooks_.stopRequested(); signal != 0) throw tselfcheckstop{signal};
    }
}

// Hides only what beginItems() showed and clears the flag, so the next step starts with no
// progress shown.
void tselfcheckrun::endStep() {
    if (progressShown_) hooks_.progress->hide();
    progressShown_ = false;
}

tselfcheckresult runSelfCheck(const tselfchecksteps& steps, const tselfcheckcontext& context,
                              const tselfcheckhooks& hooks) {
    tsilentprogressscope silent;
    tprotocol& protocol = *context.protocol;
    tselfcheckrun run(context, hooks);
    bool findings = false;
    try {
        for (const tselfcheckstep& step : steps.steps()) {
            // The protocol's write count before the step: with 120 before and 120 after, a check
            // step found nothing; with 125 after, it wrote findings.
            const qint64 before = protocol.written();
            run.beginStep(step.name);
            try {
                // A stop requested between two steps ends the run before the next step does any
                // work.
                run.advance(0);
                step.work(run);
            } catch (const tselfcheckstop&) {
                // The step's progress is hidden first; the rethrow reaches the outer handler,
                // which ends the whole run.
                run.endStep();
                throw;
            } catch (...) {
                // Any other exception, std::exception or not, is written as an exception line and
                // counts as a finding; continue skips the write-count comparison below.
                run.endStep();
                protocol.exception(exceptionMessage(std::current_exception()));
                findings = true;
                continue;
            }
            run.endStep();
            // Report steps never set findings, however much they wrote.
            if (!step.report && protocol.written() != before) findings = true;
        }
    } catch (const tselfcheckstop& stop) {
        // The interruption line has its own try, so a protocol that fails here still yields notRun
        // together with the signal.
        try {
            writeInterruption(protocol, stop.signal);
        } catch (const std::exception&) {
            // The protocol itself failed; the status says enough.
        }
        return {tselfcheckstatus::notRun, stop.signal};
    } catch (const std::exception&) {
        // Only the protocol's own writes get here: what it says is incomplete.
        return {tselfcheckstatus::notRun, 0};
    }
    return {findings ? tselfcheckstatus::findings : tselfcheckstatus::passed, 0};
}

void writeInterruption(tprotocol& protocol, int signal) {
    protocol.line(QStringLiteral("*** PŘERUŠENO SIGNÁLEM %1 ***").arg(signalName(signal)));
    protocol.separator();
}

void registerUsageReports(tselfchecksteps& steps) {
    steps.addReport(QStringLiteral("Statistika využití"), [](tselfcheckrun& run) {
        const tselfcheckcontext& context = run.context();
        writeUsageReports(run.protocol(), *context.counters, *context.registers, context.today);
    });
}

void writeUsageReports(tprotocol& protocol, tusagecounters& counters, const tregisters& registers,
                       int today) {
    // A start of counting that was never set (0) falls back to today: with today 20000, both
    // reports cover 20000 to 20000.
    const int start = counters.startOfCounting() != 0 ? counters.startOfCounting() : today;
    const QString lineEnd = QStringLiteral("\n");
    protocol.text(reportText(usageReportLines(counters, start, today), lineEnd));
    protocol.separator();
    // Captures registers by reference; the lambda is used only inside this call.
    const auto label = [&registers](qint32 act) { return registers.acts.actLabel(act, true); };
    protocol.text(reportText(actsReportLines(counters, label, start, today), lineEnd));
    protocol.separator();
}

namespace {

struct tregisteredsteps {
    tselfcheckslot slot;
    QString key;
    std::function<void(tselfchecksteps&)> add;
};

std::vector<tregisteredsteps>& registeredSteps() {
    // A function-local static, created on first use, so registering code may run before any
    // self-check is put together.
    static std::vector<tregisteredsteps> steps;
    return steps;
}

}  // namespace

void registerSelfCheckSteps(tselfcheckslot slot, const QString& key,
                            std::function<void(tselfchecksteps&)> add) {
    // A linear search on slot and key; a match replaces add in place, so its position, and with it
    // the run order, stays that of the first registration.
    for (tregisteredsteps& r : registeredSteps()) {
        if (r.slot == slot && r.key == key) {
            r.add = std::move(add);
            return;
        }
    }
    registeredSteps().push_back({slot, key, std::move(add)});
}

void addRegisteredSteps(tselfcheckslot slot, tselfchecksteps& steps) {
    // Registrations of another slot or with an empty add are skipped.
    for (const tregisteredsteps& r : registeredSteps())
        if (r.slot == slot && r.add) r.add(steps);
}

}  // namespace kodex::list
