// Per-user embedded Firebird environment and the cross-user advisory lock.
#include "db/embedded.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "db/firebird.h"
#include "platform/os.h"

#ifndef KODEX_FIREBIRD_LIB
#define KODEX_FIREBIRD_LIB "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace kodex::db {

namespace {

void linkIfMissing(const QString& target, const QString& link) {
    if (!QFileInfo::exists(target)) return;
    QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target) return;
    QFile::remove(link);
    // Another process of the user may create the same link at the same moment.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) !=
            0 &&
        errno != EEXIST)
        throw Error(QStringLiteral("Nelze připravit prostředí databáze: %1").arg(link));
}

void writeIfDifferent(const QString& path, const QByteArray& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return;
    existing.close();
    const QString temp = path + QStringLiteral(".%1").arg(::getpid());
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(content) != content.size())
        throw Error(QStringLiteral("Nelze zapsat soubor %1").arg(temp));
    out.close();
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        throw Error(QStringLiteral("Nelze zapsat soubor %1").arg(path));
}

void copyIfDifferent(const QString& source, const QString& target) {
    const QFileInfo from(source), to(target);
    if (!from.exists()) return;
    if (to.exists() && !to.isSymLink() && to.size() == from.size() &&
        to.lastModified() >= from.lastModified())
        return;
    const QString temp = target + QStringLiteral(".%1").arg(::getpid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("Nelze připravit prostředí databáze: %1").arg(target));
}

// One open descriptor per lock file and process: closing any descriptor of a file drops every
// fcntl lock the process holds on it, so holders of the same file share one.
struct LockEntry {
    int fd = -1;
    int users = 0;
};
QMutex lockMutex;
QHash<QString, LockEntry> lockTable;

}  // namespace

QString embeddedBaseFolder() {
    return QStringLiteral("/tmp/kodex-firebird-%1").arg(os().effectiveUserId());
}

void prepareClientEnvironment() {
    static bool done = false;
    if (done) return;
    const QString base = embeddedBaseFolder();
    const tfoldercheck check = makePrivateFolder(base);
    if (!check.ok()) throw Error(privateFolderMessage(base, check));
    const QString root = base + QStringLiteral("/root");
    const QString lock = base + QStringLiteral("/lock");
    QDir().mkpath(root);
    QDir().mkpath(lock);
    const QString lib = QStringLiteral(KODEX_FIREBIRD_LIB);
    writeIfDifferent(root + QStringLiteral("/firebird.conf"),
                     QByteArrayLiteral("# Written by Kodex: several processes of one user may "
                                       "share a database file.\nServerMode = SuperClassic\n"));
    // The engine will not load the character-set module through a symbolic link, so the
    // module is copied (and copied again when Debian's copy changes).
    QDir().mkpath(root + QStringLiteral("/intl"));
    copyIfDifferent(lib + QStringLiteral("/intl/libfbintl.so"),
                    root + QStringLiteral("/intl/libfbintl.so"));
    linkIfMissing(lib + QStringLiteral("/intl/fbintl.conf"),
                  root + QStringLiteral("/intl/fbintl.conf"));
    for (const char* name : {"plugins", "firebird.msg", "plugins.conf", "lib"})
        linkIfMissing(lib + QLatin1Char('/') + QLatin1String(name),
                      root + QLatin1Char('/') + QLatin1String(name));
    linkIfMissing(QStringLiteral("/etc/firebird/3.0/databases.conf"),
                  root + QStringLiteral("/databases.conf"));
    ::setenv("FIREBIRD", QFile::encodeName(root).constData(), 1);
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(lock).constData(), 1);
    done = true;
}

namespace {

// True when the open descriptor is the file that path names now.
bool isFileAt(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// One spelling per file: two spellings of one path must share one descriptor (see lockTable).
QString canonicalLockPath(const QString& databasePath) {
    const QFileInfo info(databasePath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString base = folder.isEmpty() ? info.absolutePath() : folder;
    return base + QLatin1Char('/') + info.fileName() + QStringLiteral(".lock");
}

}  // namespace

DatabaseUserLock::DatabaseUserLock(const QString& databasePath)
    : lockPath_(canonicalLockPath(databasePath)) {
    QMutexLocker guard(&lockMutex);
    LockEntry& entry = lockTable[lockPath_];
    if (entry.users > 0) {
        ++entry.users;
        return;
    }
    const QByteArray path = QFile::encodeName(lockPath_);
    const unsigned user = os().effectiveUserId();
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            // Every user must be able to open the file for reading, whatever our umask.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_uid == user) ::fchmod(fd, 0644);
        } else {
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        }
        if (fd < 0) {
            lockTable.remove(lockPath_);
            lockPath_.clear();
            return;
        }
        // Serialise the check and the taking of our byte among all processes of all users.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // removeUnusedDatabase may have removed the file between our open and our lock; a
        // lock on a file without a name would be seen by nobody.
        if (isFileAt(fd, path) || attempt == 10) break;
        ::close(fd);
    }
    const off_t mine = static_cast<off_t>(user);
    auto otherHolder = [&](off_t start, off_t len) -> pid_t {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = len;
        if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return probe.l_pid;
        return 0;
    };
    pid_t other = mine > 0 ? otherHolder(0, mine) : 0;
    if (!other) other = otherHolder(mine + 1, 0);
    if (other) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        lockTable.remove(lockPath_);
        throw Error(QStringLiteral(
                        "Databázi %1 má právě otevřenou jiný uživatel tohoto počítače (proces %2). "
                        "Jeden databázový soubor mohou současně používat jen programy jednoho "
                        "uživatele; pro práci více uživatelů spusťte Kodex v síťovém režimu "
                        "s databázovým serverem (soubor server.ini nebo přepínač -s=server).")
                        .arg(QDir::toNativeSeparators(databasePath))
                        .arg(other));
    }
    struct flock own {};
    own.l_type = F_RDLCK;
    own.l_whence = SEEK_SET;
    own.l_start = mine;
    own.l_len = 1;
    if (::fcntl(fd, F_SETLK, &own) != 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        lockTable.remove(lockPath_);
        throw Error(QStringLiteral("Databázi %1 nelze zamknout: %2")
                        .arg(QDir::toNativeSeparators(databasePath),
                             QString::fromLocal8Bit(strerror(errno))));
    }
    ::flock(fd, LOCK_UN);
    entry.fd = fd;
    entry.users = 1;
}

DatabaseUserLock::~DatabaseUserLock() {
    if (lockPath_.isEmpty()) return;
    QMutexLocker guard(&lockMutex);
    auto it = lockTable.find(lockPath_);
    if (it == lockTable.end()) return;
    if (--it->users == 0) {
        ::close(it->fd);
        lockTable.erase(it);
    }
}

bool removeUnusedDatabase(const QString& databasePath, bool removeWithoutLockFile) {
    const QString lockPath = canonicalLockPath(databasePath);
    const QByteArray lockName = QFile::encodeName(lockPath);
    const QByteArray databaseName = QFile::encodeName(databasePath);
    {
        QMutexLocker guard(&lockMutex);
        // Our own databases: the fcntl probe below cannot see locks of this process.
        if (lockTable.contains(lockPath)) return false;
    }
    const int fd = ::open(lockName.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT || !removeWithoutLockFile) return false;
        return ::unlink(databaseName.constData()) == 0 || errno == ENOENT;
    }
    bool removed = false;
    // A holder takes this lock only for the moment of taking its own byte: while we hold it,
    // nobody can start using the database, and a busy lock means somebody is starting now.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = 0;
        const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
        // Another remover may have taken the file away and a new holder made a new one.
        if (!held && isFileAt(fd, lockName)) {
            removed = ::unlink(databaseName.constData()) == 0 || errno == ENOENT;
            if (removed) ::unlink(lockName.constData());
        }
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return removed;
}

}  // namespace kodex::db
