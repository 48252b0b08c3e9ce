// Loading benchmark: the time from the version query to the finished document (provision
// records, decoded text, runs, paragraphs, tables, table of contents) for the largest act of a
// synthetic collection, and the peak memory the load adds, beside the floor: the same rows
// with their blobs fetched through the same client library and thrown away.
//
//   bench_load [--levels=40000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection (benchsupport.h: one act of the given number of levels with parts, chapters,
// sections, paragraphs and letters, amended places, links, superscripts and small tables,
// beside a few small acts) is generated once into FOLDER (default bench-data/large-act-<levels>
// under the current folder) and reused. Each measurement runs in a child process of its own;
// the peak is taken from the kernel's high-water mark, reset right before the measured work,
// less the resident size at that moment.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/loader.h"
#include "viewerbench.h"

using namespace kodex;

namespace {

using bench::tlargest;

int measureFloor(const QString& folder) {
    db::Database data;
    data.open(folder + QStringLiteral("/PREDPISY.FDB"),
              {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")});
    db::Transaction tr(data);
    tr.start();
    const tlargest v = bench::largestVersion(tr);
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    const qint64 rows = bench::fetchVersionRows(tr, v);
    const qint64 micros = timer.nsecsElapsed() / 1000;
    std::printf("%lld %ld %lld\n", static_cast<long long>(micros),
                bench::statusKilobytes("VmHWM:") - base, static_cast<long long>(rows));
    return 0;
}

// The load: the data module made as the program makes it (not measured), then the version
// opened in a new tab.
int measureLoad(const QString& folder) {
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) return 1;
    list::Tdata& data = viewerData.data();
    const tlargest v = bench::largestVersion(data.tadata);
    const viewer::tviewercontext context = viewerData.context();
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    viewer::tviewer* viewer = loader.openVersion(v.event, -1, viewer::kTabAct, 0, data.today);
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (viewer == nullptr) return 1;
    std::printf("%lld %ld %zu %d %d\n", static_cast<long long>(micros),
                bench::statusKilobytes("VmHWM:") - base, viewer->zone.provisions.size(),
                viewer->zone.document.textLength(), viewer->zone.document.paragraphCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(
        app.arguments().mid(1), QStringLiteral("levels"), 40000, 3,
        {QStringLiteral("--floor"), QStringLiteral("--load")}, QStringLiteral("large-act-%1"));
    const QString folder = o.folder, mode = o.mode;
    try {
        if (mode == QStringLiteral("--floor")) return measureFloor(folder);
        if (mode == QStringLiteral("--load")) return measureLoad(folder);

        bench::largeActCollection(folder, o.count, o.seed);
        // Warm the file cache once so that every run reads from memory.
        bench::runChild(QStringLiteral("--floor"), folder);
        std::vector<double> floors, loads;
        long floorKb = 0, loadKb = 0;
        QList<QByteArray> shape;
        for (int i = 0; i < o.runs; ++i) {
            const bench::tchildfigures f = bench::runChild(QStringLiteral("--floor"), folder);
            const bench::tchildfigures l = bench::runChild(QStringLiteral("--load"), folder);
            floors.push_back(f.ms);
            loads.push_back(l.ms);
            floorKb = std::max(floorKb, f.kb);
            loadKb = std::max(loadKb, l.kb);
            shape = l.rest;
        }
        std::sort(floors.begin(), floors.end());
        std::sort(loads.begin(), loads.end());
        const double floor = floors[floors.size() / 2], load = loads[loads.size() / 2];
        std::printf("document: %s provisions, %s characters, %s paragraphs\n",
                    shape.value(0).constData(), shape.value(1).constData(),
                    shape.value(2).constData());
        std::printf("fetch floor:     %8.1f ms  (peak +%ld KiB)\n", floor, floorKb);
        std::printf("load to document:%8.1f ms  (peak +%ld KiB)\n", load, loadKb);
        std::printf("ratio load/floor:%8.2f  (goal < 2)\n", load / floor);
        bench::figure("load of the largest act", load, "ms", {{"fetch floor", floor}});
        bench::figure("load of the largest act: peak memory added", loadKb / 1024.0, "MiB",
                      {{"fetch floor", floorKb / 1024.0}});
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
