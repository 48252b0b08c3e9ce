// Start-up benchmark: the time and peak memory of creating the data module on a synthetic
// collection, beside the time of the bare big query of the act list fetched through the same
// client library (the floor no start-up can beat).
//
//   bench_startup [--acts=25000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection is generated once into FOLDER (default: bench-data/<acts> under the current
// folder) and reused. Each measurement runs in a child process of its own, so peak memory is
// that of one start-up alone.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/synthetic.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"

using namespace kodex;

namespace {

const char* kBigQuery =
    "select Z.ID, N.ID as IDN, Z.NAZEV2 AS NAZEV, Z.CISLO, Z.ROK, Z.PERIODIKUM, Z.CASTKA, "
    "Z.VYDANO, Z.ODSTRANY, Z.DOSTRANY, Z.NOVELA,        N.NOVELA as IDZN, N.UCINNOSTOD, N.FAZE, "
    "N.DRUH_ZMENY, N.PORADI, N.HZACATEK, N.HKONEC, P.ZKRATKA from KODEXY Z, NOVELY N, "
    "CPERIODIKA P where Z.ID=N.KODEX and (N.DRUH_ZMENY=:PUVODNI or DRUH_ZMENY=:NOVELA or "
    "N.DRUH_ZMENY=:ZRUSENI) and Z.PERIODIKUM=P.KODPERIODIKA order by N.KODEX, N.DRUH_ZMENY, "
    "N.UCINNOSTOD, N.PORADI";

// The floor: open the data database and fetch every row and column of the big query.
int measureFloor(const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    db::Database data;
    data.open(folder + QStringLiteral("/PREDPISY.FDB"),
              {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")});
    db::Transaction tr(data);
    tr.start();
    db::Statement st(tr);
    st.prepare(QString::fromLatin1(kBigQuery));
    st.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
    st.setString(QStringLiteral("NOVELA"), QStringLiteral("N"));
    st.setString(QStringLiteral("ZRUSENI"), QStringLiteral("Z"));
    st.execute();
    qint64 rows = 0, checksum = 0;
    while (st.next()) {
        ++rows;
        checksum += st.getInt(0) + st.getInt(1) + st.getString(2).size() + st.getInt(3) +
                    st.getInt(4) + st.getInt(5) + st.getInt(6) + st.getDate(7) + st.getInt(8) +
                    st.getInt(9) + st.getInt(10) + st.getInt(11) + st.getDate(12) + st.getInt(13) +
                    st.getString(14).size() + st.getInt(15) + st.getInt(16) + st.getInt(17) +
                    st.getString(18).size();
    }
    tr.commit();
    std::printf("%lld %ld %lld\n", static_cast<long long>(timer.nsecsElapsed() / 1000),
                bench::peakKilobytes(), static_cast<long long>(rows + checksum % 1));
    return 0;
}

// One start-up: the data module created exactly as the program does it.
int measureStartup(const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    tstartup startup = tstartup::compute({QStringLiteral("-d=") + folder});
    tscriptedinteraction interaction(false);
    list::tdatasettings settings;
    settings.saveAtExit = false;
    list::Tdata data(startup, interaction, nullptr, settings);
    if (!data.create()) {
        std::fprintf(stderr, "%s\n", qPrintable(data.failure()));
        return 1;
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    std::printf("%lld %ld %d\n", static_cast<long long>(micros), bench::peakKilobytes(),
                list::registers().listed.count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(
        app.arguments().mid(1), QStringLiteral("acts"), 25000, 3,
        {QStringLiteral("--floor"), QStringLiteral("--startup")}, QStringLiteral("%1"));
    const QString folder = o.folder, mode = o.mode;
    try {
        if (mode == QStringLiteral("--floor")) return measureFloor(folder);
        if (mode == QStringLiteral("--startup")) return measureStartup(folder);

        bench::syntheticCollection(folder, o.count, o.seed);
        // Warm the file cache once so that every run reads from memory.
        bench::runChild(QStringLiteral("--floor"), folder);
        std::vector<double> floors, starts;
        long floorKb = 0, startKb = 0;
        for (int i = 0; i < o.runs; ++i) {
            const bench::tchildfigures f = bench::runChild(QStringLiteral("--floor"), folder);
            const bench::tchildfigures s = bench::runChild(QStringLiteral("--startup"), folder);
            floors.push_back(f.ms);
            starts.push_back(s.ms);
            floorKb = std::max(floorKb, f.kb);
            startKb = std::max(startKb, s.kb);
        }
        std::sort(floors.begin(), floors.end());
        std::sort(starts.begin(), starts.end());
        const double floor = floors[floors.size() / 2], start = starts[starts.size() / 2];
        std::printf("big query floor:   %8.1f ms  (peak %ld KiB)\n", floor, floorKb);
        std::printf("data module start: %8.1f ms  (peak %ld KiB)\n", start, startKb);
        std::printf("ratio start/floor: %8.2f  (goal < 2)\n", start / floor);
        bench::figure("start-up: data module", start, "ms", {{"big query floor", floor}});
        bench::figure("start-up: peak memory", startKb / 1024.0, "MiB",
                      {{"big query floor", floorKb / 1024.0}});
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
