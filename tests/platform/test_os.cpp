// The private-folder check and the process's user, with the operating system's answers chosen
// by the test where only root could produce them (a folder of another user, a mkdir or chmod
// that fails, a login name the system does not know).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/os.h"

using namespace kodex;

namespace {

// The real system, except for the answers a test sets.
class tinjectedos : public toswrapper {
  public:
    // Each optional field left empty, and each error left at 0, hands the call on to the real
    // system, so a case changes only the answers it names.
    std::optional<unsigned> userId;
    std::optional<QString> login;
    int mkdirError = 0;
    int chmodError = 0;
    int lstatError = 0;
    std::optional<unsigned> owner;  // reported as the owner of whatever lstat finds
    // Every mode passed to changeMode, recorded even when chmodError makes the call fail, so a
    // test can show that no change was even tried.
    QList<unsigned> modesSet;

    unsigned effectiveUserId() override { return userId ? *userId : toswrapper::effectiveUserId(); }
    QString loginName(unsigned id) override { return login ? *login : toswrapper::loginName(id); }
    // A nonzero mkdirError is returned in place of the real call, so no folder is made and the
    // caller sees the chosen code, e.g. EACCES.
    int makeFolder(const QString& path, unsigned mode) override {
        return mkdirError != 0 ? mkdirError : toswrapper::makeFolder(path, mode);
    }
    int changeMode(const QString& path, unsigned mode) override {
        // Recorded before the failure check, so a refused attempt still appears in the list.
        modesSet.append(mode);
        return chmodError != 0 ? chmodError : toswrapper::changeMode(path, mode);
    }
    int linkStatus(const QString& path, tfilestatus& status) override {
        // The failure comes before the real lstat, so the status is left untouched.
        if (lstatError != 0) return lstatError;
        const int result = toswrapper::linkStatus(path, status);
        // Patched only after a real success, so a missing entry still reports its own error; with
        // the owner set, a 0700 folder the test just made looks like another user's.
        if (result == 0 && owner) status.owner = *owner;
        return result;
    }
};

// lstat, not stat, so a symbolic link gives its own mode. 07777 keeps the permission, setuid,
// setgid and sticky bits and drops the file type. 0xFFFF, which the mask can never yield, marks an
// entry lstat could not read, so it matches no expected mode.
unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

enum class tentry { none, folder0700, folder0750, link, file };

// The ASSERTs here leave only this function on failure; the failure is still recorded, but the
// caller goes on with the case.
void makeEntry(const QString& path, tentry entry, const QString& elsewhere) {
    const QByteArray name = QFile::encodeName(path);
    switch (entry) {
        case tentry::none:
            break;
        case tentry::folder0700:
        case tentry::folder0750:
            // mkdir's mode is narrowed by the umask, so the chmod that follows sets the exact mode
            // whatever the mask is, e.g. 0750 even under a 027 umask.
            ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
            ASSERT_EQ(::chmod(name.constData(), entry == tentry::folder0700 ? 0700 : 0750), 0);
            break;
        case tentry::link:
            // The link points at a real 0700 folder, so the check must refuse the link itself and
            // not accept what it points to.
            ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), name.constData()), 0);
            break;
        case tentry::file: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Mode 0600 is what the "a file" case expects afterwards, showing the check leaves a
            // file's mode alone.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            break;
        }
    }
}

}  // namespace

TEST(PrivateFolder, CreatesAcceptsOrRefusesAsTheSystemAnswers) {
    struct tcase {
        const char* what;
        tentry existing;
        twideraccess wider;
        int mkdirError;
        int chmodError;
        int lstatError;
        bool foreignOwner;
        tfolderproblem problem;
        int error;
        unsigned modeAfter;  // 0: the entry's mode is not checked
        const char* messageStart;
    };
    const tcase cases[] = {
        {"a new folder", tentry::none, twideraccess::refuse, 0, 0, 0, false, tfolderproblem::none,
         0, 0700, ""},
        {"an own private folder", tentry::folder0700, twideraccess::refuse, 0, 0, 0, false,
         tfolderproblem::none, 0, 0700, ""},
        {"a folder others may use", tentry::folder0750, twideraccess::refuse, 0, 0, 0, false,
         tfolderproblem::openToOthers, 0, 0750, "K složce "},
        {"a folder others may use, inside a private one", tentry::folder0750, twideraccess::tighten,
         0, 0, 0, false, tfolderproblem::none, 0, 0700, ""},
        {"a folder of another user", tentry::folder0700, twideraccess::refuse, 0, 0, 0, true,
         tfolderproblem::otherOwner, 0, 0700, "Složka "},
        {"another user's folder is never tightened", tentry::folder0750, twideraccess::tighten, 0,
         0, 0, true, tfolderproblem::otherOwner, 0, 0750, "Složka "},
        {"a symbolic link to a private folder", tentry::link, twideraccess::tighten, 0, 0, 0, false,
         tfolderproblem::notAFolder, 0, 0, ""},
        {"a file", tentry::file, twideraccess::refuse, 0, 0, 0, false, tfolderproblem::notAFolder,
         0, 0600, ""},
        {"a mkdir that fails", tentry::none, twideraccess::refuse, EACCES, 0, 0, false,
         tfolderproblem::cannotCreate, EACCES, 0, "Nemohu vytvořit složku "},
        {"a new folder whose mode cannot be set", tentry::none, twideraccess::refuse, 0, EPERM, 0,
         false, tfolderproblem::cannotSetMode, EPERM, 0, "Nemohu nastavit práva složky "},
        {"an existing entry that cannot be inspected", tentry::folder0700, twideraccess::refuse, 0,
         0, EIO, false, tfolderproblem::cannotInspect, EIO, 0, "Nemohu zjistit vlastnosti složky "},
        {"a wide folder that cannot be tightened", tentry::folder0750, twideraccess::tighten, 0,
         EPERM, 0, false, tfolderproblem::cannotSetMode, EPERM, 0750,
         "Nemohu nastavit práva složky "},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh temporary folder for each case, so no entry from an earlier case is seen.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("kodex"));
        makeEntry(path, c.existing, dir.filePath(QStringLiteral("elsewhere")));

        tinjectedos injected;
        injected.mkdirError = c.mkdirError;
        injected.chmodError = c.chmodError;
        injected.lstatError = c.lstatError;
        // Any id other than the process's own will do; adding 4242 gives one without a second
        // account.
        if (c.foreignOwner) injected.owner = ::geteuid() + 4242;
        tfoldercheck check;
        {
            // The injected system replaces the real one until the end of this block, where the
            // destructor puts the earlier one back.
            tscopedos scope(injected);
            const mode_t oldMask = ::umask(0777);  // even a hostile umask gives 0700
            // The old mask is put back straight after the call, so later cases and tests run under
            // the mask they started with.
            check = makePrivateFolder(path, c.wider);
            ::umask(oldMask);
        }
        EXPECT_EQ(check.problem, c.problem);
        EXPECT_EQ(check.error, c.error);
        // ok() must agree with the problem: true exactly when there is none.
        EXPECT_EQ(check.ok(), c.problem == tfolderproblem::none);
        // A modeAfter of 0 skips the check: for the link, lstat would give the link's own mode,
        // and where the folder may not exist there is no mode to compare.
        if (c.modeAfter != 0) {
            EXPECT_EQ(modeOf(path), c.modeAfter);
        }
        if (c.foreignOwner) {
            // No mode change may be tried on a foreign folder, not even under tighten, where a
            // 0750 folder of the process's own user would be narrowed.
            EXPECT_TRUE(injected.modesSet.isEmpty());
        }

        // The message is empty exactly when the check passed; otherwise it names the path and
        // begins with the case's prefix.
        const QString message = privateFolderMessage(path, check);
        EXPECT_EQ(message.isEmpty(), check.ok());
        if (!check.ok()) {
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.messageStart)))
                << message.toStdString();
        }
        if (c.error != 0) {
            // Each error code ends the message as strerror's text for it, decoded from the local
            // 8-bit encoding.
            EXPECT_TRUE(message.endsWith(QString::fromLocal8Bit(std::strerror(c.error))))
                << message.toStdString();
        }
    }
}

TEST(ProcessUser, LoginNameComesFromTheSystemAndMayBeUnknown) {
    EXPECT_FALSE(processLoginName().isEmpty());
    EXPECT_EQ(os().effectiveUserId(), static_cast<unsigned>(::geteuid()));
    // An environment variable says nothing about who the process is.
    const QByteArray user = qgetenv("USER");
    // USER is set to a false name and restored afterwards, so later tests see the old value.
    qputenv("USER", "somebody-else");
    EXPECT_NE(processLoginName(), QStringLiteral("somebody-else"));
    qputenv("USER", user);

    tinjectedos unknown;
    // An empty name stands for a user id with no account.
    unknown.login = QString();
    {
        tscopedos scope(unknown);
        EXPECT_TRUE(processLoginName().isEmpty());
        // Scopes nest and restore what was there.
        tinjectedos other;
        other.login = QStringLiteral("jiny");
        {
            tscopedos inner(other);
            EXPECT_EQ(processLoginName(), QStringLiteral("jiny"));
        }
        EXPECT_TRUE(processLoginName().isEmpty());
    }
    // With both scopes gone, the real system answers again.
    EXPECT_FALSE(processLoginName().isEmpty());
    // A user id without an account has no name.
    EXPECT_TRUE(systemOs().loginName(4000000000u).isEmpty());
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are on disk before any rename; the
    // full path is returned.
    const auto write = [&](const char* name, const char* bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString part = write("new.part", "new");
    const QString existing = write("old", "old");
    // EEXIST, with both files left as they were: the old contents unchanged and the source still
    // present.
    EXPECT_EQ(os().renameNoReplace(part, existing), EEXIST);
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(part));

    const QString target = dir.filePath(QStringLiteral("target"));
    EXPECT_EQ(os().renameNoReplace(part, target), 0);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_TRUE(QFile::exists(target));
    // The source is gone after the successful rename, so a second attempt gives ENOENT.
    EXPECT_EQ(os().renameNoReplace(part, target), ENOENT);
}

TEST(ProcessExists, TellsLivingFromUnknownProcesses) {
    EXPECT_TRUE(os().processExists(::getpid()));
    // Process 1 belongs to another user here, and it must still count as existing.
    EXPECT_TRUE(os().processExists(1));  // another user's process exists too
    EXPECT_FALSE(os().processExists(0));
    EXPECT_FALSE(os().processExists(-1));
    // A value past any process id must count as unknown, not be cut down to a valid one.
    EXPECT_FALSE(os().processExists(0xFFFFFFFFLL));
}
