// Self-check benchmark: the self-check that test mode and kodex-cli check run, over a synthetic
// collection, step by step: wall and processor time, and the resident size after each step
// beside the peak. Opening every version frees each document at once, so the resident size
// after that step must not grow with the number of versions.
//
//   bench_selfcheck [--acts=2000] [--seed=1] [--data=FOLDER]
//
// The collection is generated once into FOLDER (default bench-data/synthetic-<acts> under the
// current folder) and reused. The protocol goes to a temporary file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <cstdio>

#include "benchsupport.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/protocol.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/testrun.h"
#include "viewer/selfcheck.h"
#include "viewerbench.h"

using namespace kodex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(app.arguments().mid(1), QStringLiteral("acts"),
                                                  2000, 1, {}, QStringLiteral("synthetic-%1"));
    try {
        bench::syntheticCollection(o.folder, o.count, o.seed);
        bench::tviewerdata viewerData(o.folder);
        if (!viewerData.create()) return 1;
        list::Tdata& data = viewerData.data();
        QTemporaryFile file;
        if (!file.open()) return 1;
        tprotocol protocol(file.fileName(), now());
        tusagecounters counters;
        list::tselfcheckcontext context;
        context.data = &data.tadata;
        context.registers = &list::registers();
        context.today = data.today;
        context.protocol = &protocol;
        context.counters = &counters;

        std::printf("%d acts, %d versions; resident after start-up %ld KiB\n", o.count,
                    list::registers().versions.count(), bench::statusKilobytes("VmRSS:"));
        // Each step runs as a list of its own, so that it can be timed.
        const list::tselfchecksteps all = viewer::selfCheckSteps();
        const double allCpu = bench::cpuMilliseconds();
        for (const list::tselfcheckstep& step : all.steps()) {
            list::tselfchecksteps one;
            if (step.report)
                one.addReport(step.name, step.work);
            else
                one.addCheck(step.name, step.work);
            const double cpu = bench::cpuMilliseconds();
            QElapsedTimer timer;
            timer.start();
            list::runSelfCheck(one, context);
            std::printf("%s %8.1f s wall %8.1f s cpu   resident %7ld KiB  peak %7ld KiB\n",
                        qPrintable(step.name.leftJustified(26)), double(timer.elapsed()) / 1000,
                        (bench::cpuMilliseconds() - cpu) / 1000, bench::statusKilobytes("VmRSS:"),
                        bench::statusKilobytes("VmHWM:"));
        }
        std::printf("protocol: %lld bytes\n", static_cast<long long>(protocol.written()));
        bench::figure("self-check, every step", (bench::cpuMilliseconds() - allCpu) / 1000,
                      "s cpu");
        bench::figure("self-check: peak memory", bench::statusKilobytes("VmHWM:") / 1024.0, "MiB");
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
