// The lock beside a local database as a sign of life: a process that starts using a database
// at the moment a remover takes the lock file of a dead run away must end up holding a lock
// file that others can see, never one without a name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <thread>

#include "db/embedded.h"

using namespace kodex::db;

namespace {

// How many descriptors of this process are open on the file with the inode.
int openDescriptors(ino_t inode) {
    int count = 0;
    for (const QString& entry :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(QStringLiteral("/proc/self/fd/") + entry);
        if (::stat(path.constData(), &st) == 0 && st.st_ino == inode) ++count;
    }
    return count;
}

// Whether another process sees a lock on the file at path.
bool lockedForOthers(const QByteArray& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDONLY);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DatabaseLock, AHolderNeverKeepsALockFileThatLostItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("~kodex00000123.FDB"));
    const QByteArray lockPath = QFile::encodeName(database + QStringLiteral(".lock"));

    // A remover holds the lock file of a dead run while it decides.
    const int remover = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(remover, 0);
    ASSERT_EQ(::flock(remover, LOCK_EX), 0);
    struct stat old {};
    ASSERT_EQ(::fstat(remover, &old), 0);

    // A new run starts using a database of that name and waits for the remover.
    std::unique_ptr<DatabaseUserLock> held;
    std::thread starting([&] { held = std::make_unique<DatabaseUserLock>(database); });
    QElapsedTimer waited;
    waited.start();
    while (openDescriptors(old.st_ino) < 2 && waited.elapsed() < 10000) QThread::msleep(5);
    EXPECT_EQ(openDescriptors(old.st_ino), 2);

    // The remover takes the file away and lets go.
    ASSERT_EQ(::unlink(lockPath.constData()), 0);
    ::flock(remover, LOCK_UN);
    ::close(remover);
    starting.join();

    // The new run holds a lock file under the name, where every other process looks.
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(lockPath)));
    EXPECT_TRUE(lockedForOthers(lockPath));
    held.reset();
    EXPECT_FALSE(lockedForOthers(lockPath));
}

}  // namespace
