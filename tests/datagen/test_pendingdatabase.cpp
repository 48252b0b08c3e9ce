// A data database appears under its final name only complete: leftovers of an interrupted run
// are cleared, the final name appears at the rename, and a run killed in the middle leaves no
// PREDPISY.FDB behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "datagen/builder.h"
#include "datagen/collection.h"
#include "datagen/pendingdatabase.h"
#include "datagen/wordindex.h"
#include "dbcheck.h"

using namespace kodex::datagen;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an interrupted run leaves: a half-written database, its lock file, the word index's
// work folder with a run file, and a work folder of the random name older versions used.
void plantLeftovers(const QString& folder) {
    const QString part = folder + QStringLiteral("/PREDPISY.FDB.part");
    writeFile(part, "half a database");
    writeFile(part + QStringLiteral(".lock"), "");
    writeFile(wordIndexWorkFolder(part) + QStringLiteral("/run0"), "entries");
    writeFile(folder + QStringLiteral("/slova-a1B2c3/run0"), "entries");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

void writeSmallCollection(const QString& path) {
    DataBuilder builder(path);
    addStandardPeriodicals(builder);
    builder.addAct({1, 1, 2020, kCollection, 1, dayNumber(2020, 1, 2), 1, 2,
                    QStringLiteral("Zákon o zkoušce"), QStringLiteral("Zákon o zkoušce"), false});
    builder.finish();
}

TEST(PendingDatabase, ClearsLeftoversAndAppearsOnlyWhenCommitted) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    plantLeftovers(folder);
    writeFile(folder + QStringLiteral("/PREDPISY.FDB"), "old");

    PendingDatabase pending(folder);
    EXPECT_EQ(entries(folder), QStringList(QStringLiteral("PREDPISY.FDB")));
    EXPECT_EQ(pending.finalPath(), QDir(folder).absoluteFilePath(QStringLiteral("PREDPISY.FDB")));
    EXPECT_EQ(pending.temporaryPath(), pending.finalPath() + QStringLiteral(".part"));

    writeSmallCollection(pending.temporaryPath());
    EXPECT_EQ(readFile(pending.finalPath()), QByteArray("old"));  // not yet
    pending.commit();
    EXPECT_EQ(entries(folder), QStringList(QStringLiteral("PREDPISY.FDB")));
    DataReader r(pending.finalPath());
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from KODEXY")), 1);
}

TEST(PendingDatabase, LeavesNothingNewWhenNotCommitted) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    writeFile(folder + QStringLiteral("/PREDPISY.FDB"), "old");
    {
        PendingDatabase pending(folder);
        writeSmallCollection(pending.temporaryPath());
        writeFile(wordIndexWorkFolder(pending.temporaryPath()) + QStringLiteral("/run0"), "x");
    }
    EXPECT_EQ(entries(folder), QStringList(QStringLiteral("PREDPISY.FDB")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/PREDPISY.FDB")), QByteArray("old"));
}

// Runs kodex-datagen with arguments; returns its process id.
pid_t startDatagen(const QStringList& arguments) {
    QList<QByteArray> bytes{QByteArray(KODEX_DATAGEN)};
    for (const QString& a : arguments) bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Quiet: the progress lines would only clutter the test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        execv(KODEX_DATAGEN, argv.data());
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The fault this mends: a synth run killed while it built the word index left a complete-
// looking PREDPISY.FDB. Now the kill leaves only leftovers under other names, and the next
// run clears them and writes a whole database.
TEST(PendingDatabase, ASynthRunKilledWhileIndexingLeavesNoDatabase) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("synth"));
    const QString work = wordIndexWorkFolder(folder + QStringLiteral("/PREDPISY.FDB.part"));
    const pid_t pid =
        startDatagen({QStringLiteral("synth"), folder, QStringLiteral("--acts=1500")});
    ASSERT_GT(pid, 0);
    QElapsedTimer timer;
    timer.start();
    bool indexing = false;
    while (!indexing && timer.elapsed() < 120000) {
        indexing = QFileInfo::exists(work);
        if (!indexing) QThread::msleep(5);
    }
    ::kill(pid, SIGKILL);
    const int status = waitFor(pid);
    ASSERT_TRUE(indexing) << "the run never reached the word index";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/PREDPISY.FDB")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PREDPISY.FDB.part")));

    const int again =
        waitFor(startDatagen({QStringLiteral("synth"), folder, QStringLiteral("--acts=20")}));
    ASSERT_TRUE(WIFEXITED(again));
    EXPECT_EQ(WEXITSTATUS(again), 0);
    // The database and, built after it, the program's search index.
    EXPECT_EQ(entries(folder), QStringList({QStringLiteral("PREDPISY.FDB"),
                                            QStringLiteral("PREDPISY.FDB.hledani")}));
    DataReader r(folder + QStringLiteral("/PREDPISY.FDB"));
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from KODEXY")), 20);
}

}  // namespace
