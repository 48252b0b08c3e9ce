// Filter benchmark: the time of applying a filter interactively (evaluation over SEZNAM, the
// area's order numbers, the reread list and the current act found again) on a synthetic
// collection, for the filters the user applies most: the default one, show all, title words,
// another working date, an area of law (in the list's usual order and in the area's own), and
// back from the area to all acts. Each case starts from the state a user comes from (the default
// filter, or the area for the way back), so that every run really changes the shown acts and
// their order numbers. Wall time and processor time (of every thread, the embedded engine's
// too; a busy machine blurs it far less) are given as median and worst of the runs.
//
//   bench_filter [--acts=25000] [--seed=1] [--data=FOLDER] [--runs=7]
//
// FOLDER holds PREDPISY.FDB (generated there when missing); it is copied into a temporary
// folder first, so the benchmark never writes the given collection or its profile.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/synthetic.h"
#include "db/firebird.h"
#include "list/filterform.h"
#include "list/listview.h"
#include "list/registers.h"
#include "list/tdata.h"

using namespace kodex;

namespace {

struct tcase {
    const char* name;
    std::function<void(list::Tdata&)> change;
    std::function<void(list::Tdata&)> from = {};  // the state before; the default filter
    const char* order = "IROKD";
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(app.arguments().mid(1), QStringLiteral("acts"),
                                                  25000, 7, {}, QStringLiteral("%1"));
    const QString folder = o.folder;
    const int runs = o.runs;
    try {
        const QString source = bench::syntheticCollection(folder, o.count, o.seed);
        QTemporaryDir work;
        if (!work.isValid() ||
            !QFile::copy(source, work.filePath(QStringLiteral("PREDPISY.FDB")))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return 1;
        }
        tscriptedinteraction interaction(false);
        list::tdatasettings settings;
        settings.saveAtExit = false;
        settings.countUsage = false;
        list::Tdata data(tstartup::compute({QStringLiteral("-d=") + work.path()}), interaction,
                         nullptr, settings);
        if (!data.create()) {
            std::fprintf(stderr, "%s\n", qPrintable(data.failure()));
            return 1;
        }
        list::trowview view;
        const auto defaultFilter = [](list::Tdata& d) {
            d.currentFilter = d.defaultFilterRec;
            d.currentFilter.ucinnost = d.today;
            d.areaName = list::kAllActsArea;
        };
        const auto areaOfLaw = [](list::Tdata& d) {
            d.currentFilter = d.defaultFilterRec;
            d.currentFilter.ucinnost = d.today;
            d.currentFilter.sada = 1;
            d.areaName = QStringLiteral("Oblast 1");
        };
        const std::vector<tcase> cases{
            {"default filter",
             [](list::Tdata& d) {
                 d.currentFilter = d.defaultFilterRec;
                 d.currentFilter.ucinnost = d.today;
             }},
            {"show all",
             [](list::Tdata& d) {
                 d.currentFilter = d.showAllFilterRec;
                 d.currentFilter.ucinnost = d.today;
             }},
            {"title words",
             [](list::Tdata& d) {
                 d.currentFilter = d.defaultFilterRec;
                 d.currentFilter.ucinnost = d.today;
                 d.currentFilter.nazev = QStringLiteral("zákon o");
             }},
            {"working date 1.1.2000",
             [](list::Tdata& d) {
                 d.currentFilter = d.defaultFilterRec;
                 d.currentFilter.ucinnost = 36526;
             }},
            {"area of law 1", areaOfLaw},
            {"area of law 1, area order", areaOfLaw, {}, "IPORADI"},
            {"back to all acts", defaultFilter, areaOfLaw},
        };
        std::printf("%d acts listed\n", list::registers().listed.count());
        std::printf("%-26s %9s %9s %9s %9s\n", "", "median ms", "max ms", "cpu ms", "cpu max");
        double worst = 0, worstArea = 0;
        for (const tcase& c : cases) {
            std::vector<double> times, cpu;
            int shown = 0;
            for (int i = 0; i < runs; ++i) {
                (c.from ? c.from : defaultFilter)(data);
                list::applyFilterInteractive(data, data.areaName, view);
                data.setOrder(QLatin1String(c.order));
                view.setCurrentRow(data.list->rowCount() / 2);
                c.change(data);
                QElapsedTimer timer;
                const double cpuBefore = bench::cpuMilliseconds();
                timer.start();
                list::applyFilterInteractive(data, data.areaName, view);
                times.push_back(timer.nsecsElapsed() / 1e6);
                cpu.push_back(bench::cpuMilliseconds() - cpuBefore);
                shown = data.list->rowCount();
            }
            std::sort(times.begin(), times.end());
            std::sort(cpu.begin(), cpu.end());
            const double median = times[times.size() / 2];
            worst = std::max(worst, median);
            if (c.from || QByteArray(c.name).startsWith("area"))
                worstArea = std::max(worstArea, times.back());
            std::printf("%-26s %9.1f %9.1f %9.1f %9.1f  (%d shown)\n", c.name, median, times.back(),
                        cpu[cpu.size() / 2], cpu.back(), shown);
            bench::figure((QByteArray("filter: ") + c.name).constData(), median, "ms");
        }
        std::printf("slowest median: %.1f ms (goal < 300 ms)\n", worst);
        std::printf("area switch at worst: %.1f ms (goal < 150 ms)\n", worstArea);
        bench::figure("filter: area switch, worst run", worstArea, "ms");
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
