// Filter benchmark: the time of applying a filter interactively (evaluation over SEZNAM, the
// rewritten PORADI, the reread list and the current act found again) on a synthetic
// collection, for the filters the user applies most: the default one, show all, title words,
// another working date and an area of law.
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
            {"area of law 1",
             [](list::Tdata& d) {
                 d.currentFilter = d.defaultFilterRec;
                 d.currentFilter.ucinnost = d.today;
                 d.currentFilter.sada = 1;
             }},
        };
        std::printf("%d acts listed\n", list::registers().listed.count());
        double worst = 0;
        for (const tcase& c : cases) {
            std::vector<double> times;
            int shown = 0;
            for (int i = 0; i < runs; ++i) {
                // Alternate with the default filter so that every run really changes PORADI
                // and the list, as a user's change of filter does.
                tcase{"", cases.front().change}.change(data);
                list::applyFilterInteractive(data, data.areaName, view);
                view.setCurrentRow(data.list->rowCount() / 2);
                c.change(data);
                QElapsedTimer timer;
                timer.start();
                list::applyFilterInteractive(data, data.areaName, view);
                times.push_back(timer.nsecsElapsed() / 1e6);
                shown = data.list->rowCount();
            }
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            worst = std::max(worst, median);
            std::printf("%-24s %8.1f ms median, %8.1f ms max  (%d shown)\n", c.name, median,
                        times.back(), shown);
        }
        std::printf("slowest median: %.1f ms (goal < 300 ms)\n", worst);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
