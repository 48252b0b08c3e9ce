// Update benchmark: a package that changes 1 % of the acts of a synthetic collection (new
// versions of existing acts with their word index, a few new acts, a new release) applied from
// its archive, beside a fresh build of the new state. Prints the wall and processor time and
// the peak resident size of applying, the time of the fresh build, and their ratio; the goal is
// applying in at most a tenth of the fresh build's time.
//
//   bench_update [--acts=25000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// FOLDER (default bench-data/<acts> under the current folder) holds the old state as the other
// benchmarks keep it (PREDPISY.FDB, generated when missing and never written to here). Beside
// it, "later-1" receives the new state, generated once and timed as the fresh build (the
// figures are kept in build.txt), and "package" the package made from the two states. Every
// run applies the archive to a fresh copy of the old state in a child process, so that its
// peak is the apply's own; the copy is not timed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "benchsupport.h"
#include "datagen/package.h"
#include "datagen/schema.h"
#include "datagen/synthetic.h"
#include "db/firebird.h"
#include "update/updaterun.h"

using namespace kodex;

namespace {

constexpr int kChangedPercent = 1;
// A package of a few parts, as a publisher splits one.
constexpr int kParts = 3;

QString laterFolder(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("later-%1").arg(kChangedPercent));
}

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

struct tbuildfigures {
    double wallMs = 0;
    double cpuMs = 0;
};

// The new state and its fresh build's time, generated once.
tbuildfigures laterState(const QString& folder, int acts, quint32 seed) {
    const QString later = laterFolder(folder);
    const QString data = later + QStringLiteral("/PREDPISY.FDB");
    const QString figures = later + QStringLiteral("/build.txt");
    if (!QFileInfo::exists(data) || !QFileInfo::exists(figures)) {
        QDir(later).removeRecursively();
        QDir().mkpath(later);
        std::printf("Generating the new state (%d %% of %d acts changed) into %s ...\n",
                    kChangedPercent, acts, qPrintable(later));
        std::fflush(stdout);
        const double cpu = bench::cpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        const QString partial = later + QStringLiteral("/PREDPISY.partial.FDB");
        const auto summary = datagen::generateSyntheticLater(partial, seed, acts, kChangedPercent);
        const tbuildfigures built{double(timer.elapsed()), bench::cpuMilliseconds() - cpu};
        QFile::remove(partial + QStringLiteral(".lock"));
        if (!QFile::rename(partial, data)) fail(QStringLiteral("cannot rename %1").arg(partial));
        std::printf("  %d acts, %d change events, %d versions, %d words\n", summary.acts,
                    summary.events, summary.versions, summary.words);
        QFile file(figures);
        if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write %1").arg(figures));
        file.write(QByteArray::number(built.wallMs) + ' ' + QByteArray::number(built.cpuMs) + '\n');
    }
    QFile file(figures);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(figures));
    const QList<QByteArray> words = file.readAll().trimmed().split(' ');
    if (words.size() < 2) fail(QStringLiteral("damaged %1").arg(figures));
    return {words[0].toDouble(), words[1].toDouble()};
}

// The package from the old state to the new one, made once.
QString packageArchive(const QString& folder, const QString& oldData, int parts) {
    const QString later = laterFolder(folder);
    const QString out = QStringLiteral("%1/package-%2").arg(later).arg(parts);
    const QString archive = out + QStringLiteral("/a00.zip");
    if (QFileInfo::exists(archive)) return archive;
    std::printf("Making the package of %d parts into %s ...\n", parts, qPrintable(out));
    std::fflush(stdout);
    // Both states are attached from copies: the old one stays as the other benchmarks use it.
    const QString oldCopy = later + QStringLiteral("/old-copy.FDB");
    const QString newCopy = later + QStringLiteral("/new-copy.FDB");
    copyFile(oldData, oldCopy);
    copyFile(later + QStringLiteral("/PREDPISY.FDB"), newCopy);
    QDir(out).removeRecursively();
    QElapsedTimer timer;
    timer.start();
    const datagen::PackageSummary summary =
        datagen::packageFromDatabases(oldCopy, newCopy, out, parts);
    std::printf("  %lld rows and %lld words in %d parts in %.1f s; archive %.1f MB\n",
                static_cast<long long>(summary.rows), static_cast<long long>(summary.words),
                summary.parts, timer.elapsed() / 1000.0,
                double(QFileInfo(archive).size()) / (1 << 20));
    for (const QString& copy : {oldCopy, newCopy}) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral(".lock"));
    }
    return archive;
}

// The child: applies the archive to a fresh copy of the old state and prints
// "<microseconds> <peak kB> <processor ms> <parts applied>".
int measureApply(const QString& folder, int parts) {
    const QString later = laterFolder(folder);
    const QString archive = QStringLiteral("%1/package-%2/a00.zip").arg(later).arg(parts);
    QTemporaryDir scratch(later + QStringLiteral("/apply-XXXXXX"));
    if (!scratch.isValid()) fail(QStringLiteral("cannot make a folder in %1").arg(later));
    const QString data = scratch.filePath(QStringLiteral("PREDPISY.FDB"));
    copyFile(QDir(folder).filePath(QStringLiteral("PREDPISY.FDB")), data);
    db::Database database;
    database.open(data, datagen::publisherCredentials());
    update::tupdateoptions options;
    options.workFolder = scratch.filePath(QStringLiteral("work"));
    options.partCredentials = datagen::publisherCredentials();
    bench::resetPeak();
    const double cpu = bench::cpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    // The steps go to the error output with the time they began, for looking into a slow run.
    update::tupdatereport report;
    report.caption = [&](const QString& caption) {
        std::fprintf(stderr, "%8.1f s %s\n", timer.elapsed() / 1000.0, qPrintable(caption));
    };
    report.parts = [&](int done, int total) {
        std::fprintf(stderr, "%8.1f s part %d of %d done\n", timer.elapsed() / 1000.0, done, total);
    };
    const update::tupdateresult result = update::applyPackage(archive, database, options, report);
    const qint64 us = timer.nsecsElapsed() / 1000;
    const double cpuMs = bench::cpuMilliseconds() - cpu;
    const long kb = bench::statusKilobytes("VmHWM:");
    if (result.outcome != update::tupdateoutcome::applied)
        fail(QStringLiteral("the package was not applied: %1").arg(result.message));
    database.close();
    std::printf("%lld %ld %.0f %d\n", static_cast<long long>(us), kb, cpuMs, result.partsApplied);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int parts = kParts;
    const bench::toptions o =
        bench::parseOptions(app.arguments().mid(1), QStringLiteral("acts"), 25000, 3,
                            {QStringLiteral("--apply")}, QStringLiteral("%1"));
    try {
        if (o.mode == QStringLiteral("--apply")) return measureApply(o.folder, parts);
        const QString oldData = bench::syntheticCollection(o.folder, o.count, o.seed);
        const tbuildfigures build = laterState(o.folder, o.count, o.seed);
        packageArchive(o.folder, oldData, parts);

        std::vector<double> wall, cpu, peak;
        for (int run = 0; run < o.runs; ++run) {
            const bench::tchildfigures f = bench::runChild(QStringLiteral("--apply"), o.folder);
            wall.push_back(f.ms);
            peak.push_back(double(f.kb));
            cpu.push_back(f.rest.value(0).toDouble());
            std::printf("run %d: apply %.1f s wall, %.1f s cpu, peak %.0f MB, %s parts\n", run + 1,
                        f.ms / 1000, cpu.back() / 1000, peak.back() / 1024,
                        f.rest.value(1).constData());
            std::fflush(stdout);
        }
        const double applyWall = bench::median(wall);
        const double applyCpu = bench::median(cpu);
        std::printf("\n%d acts, %d %% changed, %d parts, median of %d runs\n", o.count,
                    kChangedPercent, parts, o.runs);
        std::printf("%-34s %10s %10s %10s\n", "", "wall s", "cpu s", "peak MB");
        std::printf("%-34s %10.1f %10.1f %10.0f\n", "apply the package (archive)", applyWall / 1000,
                    applyCpu / 1000, bench::median(peak) / 1024);
        std::printf("%-34s %10.1f %10.1f %10s\n", "fresh build of the new state",
                    build.wallMs / 1000, build.cpuMs / 1000, "-");
        std::printf("%-34s %10.3f %10.3f %10s\n", "ratio apply / fresh build (goal <= 0.1)",
                    applyWall / build.wallMs, applyCpu / build.cpuMs, "");
        bench::figure("update: apply 1 % of the acts", applyWall / 1000, "s",
                      {{"fresh build", build.wallMs / 1000}});
        bench::figure("update: apply, processor time", applyCpu / 1000, "s",
                      {{"fresh build", build.cpuMs / 1000}});
        bench::figure("update: apply, peak memory", bench::median(peak) / 1024, "MiB");
    } catch (const db::Error& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return 0;
}
