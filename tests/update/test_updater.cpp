// kodex-update's work: the new files replace the old ones and new folders appear, and a
// failure on the way leaves every old file as it was with nothing staged left behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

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

TEST(Updater, WaitsForTheProgramToEnd) {
    EXPECT_TRUE(kodex::updater::waitForExit(999999999, 1000));
    EXPECT_FALSE(kodex::updater::waitForExit(QCoreApplication::applicationPid(), 200));
}

}  // namespace
