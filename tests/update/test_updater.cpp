// kodex-update's work: the new files replace the old ones and new folders appear, and a
// failure on the way leaves every old file as it was with nothing staged left behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "replace.h"

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesBelow(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

TEST(Updater, ReplacesTheProgramFilesAndAddsNewOnes) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("new")),
                  to = dir.filePath(QStringLiteral("app"));
    write(to + QStringLiteral("/kodex"), "old program");
    write(to + QStringLiteral("/keep.txt"), "untouched");
    write(from + QStringLiteral("/kodex"), "new program");
    write(from + QStringLiteral("/help/topic.html"), "new help");
    EXPECT_EQ(kodex::updater::replaceProgramFiles(from, to), QString());
    EXPECT_EQ(read(to + QStringLiteral("/kodex")), QByteArray("new program"));
    EXPECT_EQ(read(to + QStringLiteral("/help/topic.html")), QByteArray("new help"));
    EXPECT_EQ(filesBelow(to), QStringList({QStringLiteral("help/topic.html"),
                                           QStringLiteral("keep.txt"), QStringLiteral("kodex")}));
}

TEST(Updater, AFailureLeavesTheOldProgramAsItWas) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("new")),
                  to = dir.filePath(QStringLiteral("app"));
    write(to + QStringLiteral("/kodex"), "old program");
    // A file stands where the new program wants a folder.
    write(to + QStringLiteral("/plugins"), "a file");
    write(from + QStringLiteral("/kodex"), "new program");
    write(from + QStringLiteral("/plugins/one.so"), "plugin");
    EXPECT_FALSE(kodex::updater::replaceProgramFiles(from, to).isEmpty());
    EXPECT_EQ(read(to + QStringLiteral("/kodex")), QByteArray("old program"));
    EXPECT_EQ(filesBelow(to), QStringList({QStringLiteral("kodex"), QStringLiteral("plugins")}));
}

// kodex-update itself, over a program whose "kodex" is a script that writes which version it is
// into the file named by its argument; the updater starts it again after its work.
TEST(Updater, AFailedRenameRestoresTheOldProgramAndStartsIt) {
    const auto program = [](const char* version) {
        return QByteArray("#!/bin/sh\necho ") + version + " > \"$1\"\n";
    };
    struct tcase {
        const char* name;
        // Extra files of the installed program: a folder where the new program has a file, or
        // a leftover folder where a file of the old program is to be moved aside (a rename
        // that fails for every user, root included).
        QStringList installed;
        int exitCode;
        QByteArray runs;
        QStringList afterwards;
    };
    const tcase cases[] = {
        {"a leftover folder where lib/one.so is moved aside",
         {QStringLiteral("lib/one.so.kodex-old/stale.txt")},
         1,
         "old",
         {QStringLiteral("kodex"), QStringLiteral("lib/one.so"),
          QStringLiteral("lib/one.so.kodex-old/stale.txt")}},
        {"a folder with files where the new program has the file doc",
         {QStringLiteral("doc/readme.txt")},
         0,
         "new",
         {QStringLiteral("doc"), QStringLiteral("kodex"), QStringLiteral("lib/one.so")}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("new")),
                      to = dir.filePath(QStringLiteral("app")),
                      marker = dir.filePath(QStringLiteral("started.txt"));
        write(to + QStringLiteral("/kodex"), program("old"));
        write(to + QStringLiteral("/lib/one.so"), "old lib");
        for (const QString& extra : c.installed) write(to + QLatin1Char('/') + extra, "old");
        write(from + QStringLiteral("/kodex"), program("new"));
        write(from + QStringLiteral("/lib/one.so"), "new lib");
        write(from + QStringLiteral("/doc"), "new doc");
        for (const QString& path : {to + QStringLiteral("/kodex"), from + QStringLiteral("/kodex")})
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess updater;
        updater.start(QStringLiteral(KODEX_UPDATE),
                      {QStringLiteral("--from=") + from, QStringLiteral("--to=") + to,
                       QStringLiteral("--"), to + QStringLiteral("/kodex"), marker});
        ASSERT_TRUE(updater.waitForFinished(30000));
        EXPECT_EQ(updater.exitCode(), c.exitCode) << updater.readAllStandardError().constData();
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(marker) && timer.elapsed() < 10000) QThread::msleep(50);
        QThread::msleep(100);
        EXPECT_EQ(read(marker).trimmed(), c.runs);
        // Old or new, every file is whole and nothing staged or moved aside is left.
        const QByteArray lib = c.exitCode == 0 ? "new lib" : "old lib";
        EXPECT_EQ(read(to + QStringLiteral("/lib/one.so")), lib);
        QStringList afterwards = filesBelow(to);
        QStringList expected = c.afterwards;
        if (c.exitCode != 0)
            for (const QString& extra : c.installed)
                if (!expected.contains(extra)) expected << extra;
        expected.sort();
        EXPECT_EQ(afterwards, expected);
    }
}

TEST(Updater, WaitsForTheProgramToEnd) {
    EXPECT_TRUE(kodex::updater::waitForExit(999999999, 1000));
    EXPECT_FALSE(kodex::updater::waitForExit(QCoreApplication::applicationPid(), 200));
}

}  // namespace
