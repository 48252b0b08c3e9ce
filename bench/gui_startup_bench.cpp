// Start-up of the program on a synthetic collection: the time from starting a process to the
// act list shown in the main window, beside the time from starting a process to the data module
// created without any window (the goal: the windows add less than a quarter), the time to
// re-sort the shown list by a column title (goal: under 200 ms), and peak memory.
//
//   bench_gui_startup [--acts=25000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection is generated once into FOLDER (default: bench-data/<acts>) and reused. Every
// measurement runs in a child process of its own, started and timed by this one, offscreen, with
// the settings and temporary folders in a throw-away folder.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "core/ui/application.h"
#include "core/ui/tfprogress.h"
#include "core/ui/tfsplash.h"
#include "datagen/synthetic.h"
#include "list/actlist.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"

using namespace kodex;

namespace {

// Child: the data module alone, created as the program creates it, without windows.
int measureDataModule(const QString& folder) {
    QCoreApplication app(
        *new int(1), new char* [2] { const_cast<char*>("bench"), nullptr });
    tstartup startup = tstartup::compute({QStringLiteral("-d=") + folder});
    tscriptedinteraction interaction(false);
    list::tdatasettings settings;
    settings.saveAtExit = false;
    list::Tdata data(startup, interaction, nullptr, settings);
    if (!data.create()) {
        std::fprintf(stderr, "%s\n", qPrintable(data.failure()));
        return 1;
    }
    std::printf("ready %ld %d %.1f\n", bench::peakKilobytes(), data.list->rowCount(),
                bench::cpuMilliseconds());
    std::fflush(stdout);
    return 0;
}

// Waits until the widget has been painted once.
class tpaintwatch : public QObject {
  public:
    explicit tpaintwatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Child: the program's start-up sequence up to the act list painted, then the re-sorts.
int measureWindow(int argc, char** argv, const QString& folder) {
    ui::tkodexapplication app(argc, argv);
    tstartup::current() = tstartup::compute({QStringLiteral("-d=") + folder});
    const tstartup& startup = tstartup::current();
    tscriptedinteraction interaction(false);
    tinteractionscope scope(interaction);
    auto splash = std::make_unique<ui::Tfsplash>(startup.versionText);
    splash->showNow();
    list::ui::Tfkodex window(startup);
    list::ui::tkodexdatahooks hooks(window, splash.get());
    list::tdatasettings settings;
    settings.saveAtExit = false;
    list::Tdata data(startup, interaction, &hooks, settings);
    window.attachData(&data);
    if (!data.create()) {
        std::fprintf(stderr, "%s\n", qPrintable(data.failure()));
        return 1;
    }
    window.dataCreated();
    ui::Tfprogress progress(&window);
    hooks.setSplash(nullptr);
    splash.reset();
    list::ui::tlistgrid* grid = window.listTab()->grid();
    tpaintwatch watch(grid->viewport());
    window.show();
    while (!watch.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("shown %ld %d %.1f\n", bench::peakKilobytes(), grid->model()->rowCount(),
                bench::cpuMilliseconds());
    std::fflush(stdout);

    // Re-sorting by a title, over every listed act ("Zobrazit vše"): the order set, the rows
    // reread, the grid reset and painted.
    data.currentFilter = data.showAllFilterRec;
    data.applyCurrentFilter(data.areaName);
    std::printf("all %d\n", grid->model()->rowCount());
    for (int column : {2, 2, 0, 0, 1, 5}) {
        QElapsedTimer timer;
        timer.start();
        window.listTab()->sortByColumn(column);
        grid->viewport()->repaint();
        std::printf("sort %s %.1f\n", qPrintable(data.list->order()), timer.nsecsElapsed() / 1e6);
    }
    std::printf("peak %ld\n", bench::peakKilobytes());
    window.attachData(nullptr);
    return 0;
}

struct Child {
    double readyMs = 0;  // from starting the process to its "ready"/"shown" line
    double cpuMs = 0;    // processor time of the child up to then
    long kb = 0;         // peak memory at that moment
    long peakKb = 0;     // peak memory at the end
    int rows = 0;
    int allRows = 0;
    std::vector<std::pair<QString, double>> sorts;
};

Child runChild(const QString& mode, const QString& folder, const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                {mode, QStringLiteral("--data=") + folder});
    Child figures;
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (parts[0] == "ready" || parts[0] == "shown") {
                figures.readyMs = timer.nsecsElapsed() / 1e6;
                figures.kb = parts[1].toLong();
                figures.rows = parts[2].toInt();
                figures.cpuMs = parts[3].toDouble();
            } else if (parts[0] == "sort") {
                figures.sorts.emplace_back(QString::fromLatin1(parts[1]), parts[2].toDouble());
            } else if (parts[0] == "all") {
                figures.allRows = parts[1].toInt();
            } else if (parts[0] == "peak") {
                figures.peakKb = parts[1].toLong();
            }
        }
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0) break;
    }
    child.waitForFinished(-1);
    if (child.exitCode() != 0 || figures.readyMs == 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    if (figures.peakKb == 0) figures.peakKb = figures.kb;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bench::toptions o = bench::parseOptions(
        arguments, QStringLiteral("acts"), 25000, 3,
        {QStringLiteral("--data-module"), QStringLiteral("--window")}, QStringLiteral("%1"));
    const QString folder = o.folder, mode = o.mode;
    const int runs = o.runs;
    if (mode == QStringLiteral("--data-module")) return measureDataModule(folder);
    if (mode == QStringLiteral("--window")) return measureWindow(argc, argv, folder);

    QCoreApplication app(argc, argv);
    bench::syntheticCollection(folder, o.count, o.seed);
    QTemporaryDir scratch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* sub : {"tmp", "config", "xdg"})
        QDir(scratch.path()).mkpath(QLatin1String(sub));
    env.insert(QStringLiteral("TMPDIR"), scratch.path() + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), scratch.path() + QStringLiteral("/xdg"));

    // Warm the file cache and create the profile once, so that every run starts alike.
    runChild(QStringLiteral("--data-module"), folder, env);
    std::vector<double> dataTimes, windowTimes, dataCpu, windowCpu;
    std::map<QString, std::vector<double>> sortTimes;
    std::vector<QString> sortOrder;
    long dataKb = 0, windowKb = 0, windowPeakKb = 0;
    int rows = 0, allRows = 0;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first keeps whatever the previous process left behind (the
        // engine's shared files, the file cache) from favouring one of them.
        Child d, w;
        if (i % 2 == 0) {
            d = runChild(QStringLiteral("--data-module"), folder, env);
            w = runChild(QStringLiteral("--window"), folder, env);
        } else {
            w = runChild(QStringLiteral("--window"), folder, env);
            d = runChild(QStringLiteral("--data-module"), folder, env);
        }
        std::printf("  run %d: data module %.1f ms (cpu %.1f), list shown %.1f ms (cpu %.1f)\n",
                    i + 1, d.readyMs, d.cpuMs, w.readyMs, w.cpuMs);
        std::fflush(stdout);
        dataTimes.push_back(d.readyMs);
        windowTimes.push_back(w.readyMs);
        dataCpu.push_back(d.cpuMs);
        windowCpu.push_back(w.cpuMs);
        dataKb = std::max(dataKb, d.kb);
        windowKb = std::max(windowKb, w.kb);
        windowPeakKb = std::max(windowPeakKb, w.peakKb);
        rows = w.rows;
        allRows = w.allRows;
        for (size_t s = 0; s < w.sorts.size(); ++s) {
            const QString key = QStringLiteral("%1. %2").arg(s + 1).arg(w.sorts[s].first);
            if (i == 0) sortOrder.push_back(key);
            sortTimes[key].push_back(w.sorts[s].second);
        }
    }
    const double dataMs = bench::median(dataTimes), windowMs = bench::median(windowTimes);
    std::printf("acts in the list at start-up:    %d (of %d)\n", rows, o.count);
    std::printf("process start -> data module:    %8.1f ms  (peak %ld KiB)\n", dataMs, dataKb);
    std::printf("process start -> list shown:     %8.1f ms  (peak %ld KiB)\n", windowMs, windowKb);
    std::printf("  fastest run:                   %8.1f ms / %.1f ms\n",
                *std::min_element(dataTimes.begin(), dataTimes.end()),
                *std::min_element(windowTimes.begin(), windowTimes.end()));
    std::printf("windows add (wall, medians):     %8.1f %%   (goal < 25 %%)\n",
                100.0 * (windowMs - dataMs) / dataMs);
    const double dataCpuMs = bench::median(dataCpu), windowCpuMs = bench::median(windowCpu);
    std::printf("processor time: data %.1f ms, window %.1f ms: windows add %.1f %%\n", dataCpuMs,
                windowCpuMs, 100.0 * (windowCpuMs - dataCpuMs) / dataCpuMs);
    std::printf("rows re-sorted:                  %d\n", allRows);
    for (const QString& key : sortOrder)
        std::printf("re-sort by title %-16s %8.1f ms  (goal < 200 ms)\n", qPrintable(key + ":"),
                    bench::median(sortTimes[key]));
    std::printf("peak memory with the window:     %ld KiB\n", windowPeakKb);
    bench::figure("start-up: list shown in the window", windowMs, "ms",
                  {{"data module alone", dataMs}});
    if (!sortOrder.empty())
        bench::figure("re-sort by title (first)", bench::median(sortTimes[sortOrder.front()]),
                      "ms");
    bench::figure("start-up with the window: peak memory", windowPeakKb / 1024.0, "MiB");
    return 0;
}
