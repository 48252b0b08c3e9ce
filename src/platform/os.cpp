// The real operating system behind tos, the test scope that replaces it, and the private-folder
// check built on it.
#include "platform/os.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace kodex {
namespace {

// How long the desktop may take to name its program.
constexpr int kQueryTimeoutMs = 5000;

// Converts a path to the 8-bit encoding the file system calls expect.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Reads errno right after the failed call, so it must be called directly on that call's result.
int errorOf(int result) { return result == 0 ? 0 : errno; }

// The real system: each tos call goes straight to the matching POSIX call or Qt service.
class tsystemos final : public tos {
  public:
    unsigned effectiveUserId() override { return static_cast<unsigned>(::geteuid()); }

    QString loginName(unsigned userId) override {
        // getpwuid_r: the entry must not be overwritten by another thread's lookup.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf returns -1 when it has no suggestion; 16384 bytes are used then.
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // On ERANGE the buffer doubles (16384, 32768, …) until the entry fits or the buffer
        // reaches 1 MiB; a missing user or any other error leaves found null and gives an empty
        // name.
        while (::getpwuid_r(static_cast<uid_t>(userId), &entry, buffer.data(), buffer.size(),
                            &found) == ERANGE &&
               buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
        }
        if (found == nullptr || found->pw_name == nullptr) return QString();
        return QString::fromLocal8Bit(found->pw_name);
    }

    int makeFolder(const QString& path, unsigned mode) override {
        return errorOf(::mkdir(native(path).constData(), static_cast<mode_t>(mode)));
    }

    int changeMode(const QString& path, unsigned mode) override {
        return errorOf(::chmod(native(path).constData(), static_cast<mode_t>(mode)));
    }

    int linkStatus(const QString& path, tfilestatus& status) override {
        struct stat st {};
        // lstat does not follow a symbolic link, so a link to a folder is reported as a link.
        if (::lstat(native(path).constData(), &st) != 0) return errno;
        status.kind = S_ISDIR(st.st_mode)   ? tfilestatus::tkind::folder
                      : S_ISLNK(st.st_mode) ? tfilestatus::tkind::link
                                            : tfilestatus::tkind::other;
        status.owner = static_cast<unsigned>(st.st_uid);
        // Keeps the permission bits together with setuid, setgid and sticky, and drops the
        // file-type bits.
        status.mode = static_cast<unsigned>(st.st_mode & 07777);
        return 0;
    }

    int renameNoReplace(const QString& from, const QString& to) override {
        const QByteArray source = native(from), target = native(to);
        // RENAME_NOREPLACE makes the check and the rename one step; an existing target gives
        // EEXIST.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        // EINVAL or ENOSYS means the flag or the call is not supported; every other error, EEXIST
        // included, is returned as it is.
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // File systems without the flag: a hard link cannot replace an existing name either.
        if (::link(source.constData(), target.constData()) != 0) return errno;
        ::unlink(source.constData());
        return 0;
    }

    bool processExists(qint64 pid) override {
        // A pid of 0 or below would make kill address a process group or every process, and a pid
        // above pid_t's range would not survive the cast, so both count as no process.
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
        // Signal 0 only checks that the target exists; EPERM means it exists but belongs to
        // another user.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }

    bool openWithDesktop(const QString& absolutePath) override {
        // QDesktopServices needs a GUI application object, so without one the call fails at once.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
    }

    std::optional<QString> desktopProgramFor(const QString& mimeType) override {
        QProcess process;
        process.start(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        if (!process.waitForStarted(kQueryTimeoutMs)) return std::nullopt;
        // Closes the query's input, so xdg-mime cannot wait for anything from it.
        process.closeWriteChannel();
        if (!process.waitForFinished(kQueryTimeoutMs)) {
            // A query that outlasts the timeout is killed and reaped before the function gives up.
            process.kill();
            process.waitForFinished(kQueryTimeoutMs);
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        // trimmed removes the trailing newline; empty output gives an empty string, not nullopt.
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
};

// The tos that os() returns; null means the real system.
std::atomic<tos*> installed{nullptr};

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

tos& systemOs() {
    // Created on first use and lives until the program ends.
    static tsystemos system;
    return system;
}

tos& os() {
    tos* current = installed.load();
    return current != nullptr ? *current : systemOs();
}

// exchange installs the new system and returns the previous one in one step; the destructor puts
// that one back, so nested scopes must end in reverse order.
tscopedos::tscopedos(tos& system) : previous_(installed.exchange(&system)) {}

tscopedos::~tscopedos() { installed.store(previous_); }

QString processLoginName() {
    tos& system = os();
    return system.loginName(system.effectiveUserId());
}

// First tries to create the folder; only when something is already there does it check the
// existing entry.
tfoldercheck makePrivateFolder(const QString& path, twideraccess wider) {
    tos& system = os();
    const int made = system.makeFolder(path, 0700);
    if (made == 0) {
        // The umask may have taken bits away that the owner needs.
        const int changed = system.changeMode(path, 0700);
        if (changed != 0) return {tfolderproblem::cannotSetMode, changed};
        return {};
    }
    // Any failure other than an existing entry is final.
    if (made != EEXIST) return {tfolderproblem::cannotCreate, made};

    tfilestatus status;
    const int inspected = system.linkStatus(path, status);
    if (inspected != 0) return {tfolderproblem::cannotInspect, inspected};
    // A symbolic link is refused even when it points to a suitable folder.
    if (status.kind != tfilestatus::tkind::folder) return {tfolderproblem::notAFolder, 0};
    if (status.owner != system.effectiveUserId()) return {tfolderproblem::otherOwner, 0};
    // No group or other bits set: the folder is accepted as it is.
    if ((status.mode & 077) == 0) return {};
    if (wider == twideraccess::refuse) return {tfolderproblem::openToOthers, 0};
    // Clearing 07077 leaves only the owner's bits, so 0755 becomes 0700 and 02770 becomes 0700.
    const int changed = system.changeMode(path, status.mode & ~07077u);
    if (changed != 0) return {tfolderproblem::cannotSetMode, changed};
    return {};
}

QString privateFolderMessage(const QString& path, const tfoldercheck& check) {
    switch (check.problem) {
        case tfolderproblem::none:
            return QString();
        case tfolderproblem::cannotCreate:
            return QStringLiteral("Nemohu vytvořit složku %1: %2")
                .arg(path, errorText(check.error));
        case tfolderproblem::cannotSetMode:
            return QStringLiteral("Nemohu nastavit práva složky %1: %2")
                .arg(path, errorText(check.error));
        case tfolderproblem::cannotInspect:
            return QStringLiteral("Nemohu zjistit vlastnosti složky %1: %2")
                .arg(path, errorText(check.error));
        case tfolderproblem::notAFolder:
            return QStringLiteral(
                       "%1 není složka, ale soubor nebo odkaz. Kodex jej z bezpečnostních "
                       "důvodů nepoužije; odstraňte jej.")
                .arg(path);
        case tfolderproblem::otherOwner:
            return QStringLiteral(
                       "Složka %1 patří jinému uživateli. Kodex ji z bezpečnostních důvodů "
                       "nepoužije; odstraňte ji.")
                .arg(path);
        case tfolderproblem::openToOthers:
            return QStringLiteral(
                       "K složce %1 mají přístup i jiní uživatelé. Kodex ji z bezpečnostních "
                       "důvodů nepoužije; složku odstraňte nebo jí nastavte práva jen pro "
                       "vlastníka (700).")
                .arg(path);
    }
    // Reached only for a value outside the enumerators handled above.
    return QString();
}

}  // namespace kodex
