// The operating system as Kodex uses it, behind one small interface: who the process runs as,
// folders that must stay private to that user, renaming a finished file into place, whether a
// process still exists, and handing a file to the desktop.
//
// Every caller reaches the system through os(). The process normally gets the real system;
// a test installs a toswrapper that forwards to it and overrides the calls whose answers it
// wants to choose (a folder owned by somebody else, a mkdir that fails, a login name that
// cannot be read), so that failure paths only root could produce run in every test run. The
// calls are primitives; what Kodex builds on them (the private-folder check) is written once
// below, in terms of the interface, so that an injected answer reaches exactly the code the
// program runs.
#pragma once

#include <QString>
#include <optional>

namespace kodex {

// What lstat says about a path.
struct tfilestatus {
    enum class tkind { folder, link, other };
    tkind kind = tkind::other;
    unsigned owner = 0;  // user id
    unsigned mode = 0;   // permission bits (07777)
};

class tos {
  public:
    virtual ~tos() = default;

    // The effective user id of the process.
    virtual unsigned effectiveUserId() = 0;
    // The login name of the user id; empty when the system does not know it.
    virtual QString loginName(unsigned userId) = 0;

    // mkdir(path, mode): 0 on success, else the errno value (EEXIST when anything is there).
    virtual int makeFolder(const QString& path, unsigned mode) = 0;
    // chmod(path, mode): 0 or the errno value.
    virtual int changeMode(const QString& path, unsigned mode) = 0;
    // lstat(path): 0 and status filled in, or the errno value (a link is reported, not followed).
    virtual int linkStatus(const QString& path, tfilestatus& status) = 0;
    // Renames from to to when nothing exists under to, atomically where the file system can;
    // an existing to is never replaced. 0 or the errno value (EEXIST when to exists).
    virtual int renameNoReplace(const QString& from, const QString& to) = 0;

    // True when a process with the identifier exists (it may belong to another user).
    virtual bool processExists(qint64 pid) = 0;

    // Asks the desktop to open the file at the absolute path with its preferred program. False
    // when no GUI application object exists (the desktop is reached through it) or when the
    // desktop refuses.
    virtual bool openWithDesktop(const QString& absolutePath) = 0;
    // The desktop entry of the program that opens files of mimeType: empty when there is none,
    // nullopt when the desktop cannot be asked (`xdg-mime query default`, started without a
    // shell, failing or taking more than a few seconds).
    virtual std::optional<QString> desktopProgramFor(const QString& mimeType) = 0;
};

// The real operating system.
tos& systemOs();

// The operating system every caller uses: the one installed by the innermost live tscopedos,
// else systemOs().
tos& os();

// Forwards every call to a target; a test derives from it and overrides what it injects.
class toswrapper : public tos {
  public:
    explicit toswrapper(tos& target = systemOs()) : target_(target) {}
    tos& target() { return target_; }

    unsigned effectiveUserId() override { return target_.effectiveUserId(); }
    QString loginName(unsigned userId) override { return target_.loginName(userId); }
    int makeFolder(const QString& path, unsigned mode) override {
        return target_.makeFolder(path, mode);
    }
    int changeMode(const QString& path, unsigned mode) override {
        return target_.changeMode(path, mode);
    }
    int linkStatus(const QString& path, tfilestatus& status) override {
        return target_.linkStatus(path, status);
    }
    int renameNoReplace(const QString& from, const QString& to) override {
        return target_.renameNoReplace(from, to);
    }
    bool processExists(qint64 pid) override { return target_.processExists(pid); }
    bool openWithDesktop(const QString& absolutePath) override {
        return target_.openWithDesktop(absolutePath);
    }
    std::optional<QString> desktopProgramFor(const QString& mimeType) override {
        return target_.desktopProgramFor(mimeType);
    }

  private:
    tos& target_;
};

// Makes system the answer of os() while the object lives; restores the previous one after.
// Scopes nest. Meant for tests, on the thread that uses os().
class tscopedos {
  public:
    explicit tscopedos(tos& system);
    ~tscopedos();
    tscopedos(const tscopedos&) = delete;
    tscopedos& operator=(const tscopedos&) = delete;

  private:
    tos* previous_;
};

// The login name of the process's effective user; empty when the system does not know it.
// Never taken from the environment, which the user can set to anything.
QString processLoginName();

// Why a folder cannot serve as a private folder.
enum class tfolderproblem {
    none,
    cannotCreate,   // mkdir failed for another reason than an existing entry
    cannotSetMode,  // the new folder's mode could not be set to 0700
    cannotInspect,  // lstat of the existing entry failed
    notAFolder,     // a file, a symbolic link or anything else that is not a real folder
    otherOwner,     // a folder of another user
    openToOthers,   // a folder of the user that group or others may use
};

struct tfoldercheck {
    tfolderproblem problem = tfolderproblem::none;
    int error = 0;  // the errno value of the failing call, 0 when no call failed
    bool ok() const { return problem == tfolderproblem::none; }
};

// What makePrivateFolder does with a folder of the user that group or others may use.
enum class twideraccess {
    refuse,   // a folder that others could have looked into or placed things in is not used
    tighten,  // set it to 0700; for folders inside a private folder, where nobody else can be
};

// Creates path as a folder with mode 0700 (whatever the umask), or accepts an existing real
// folder (not a symbolic link) owned by the effective user without permissions for group or
// others; with twideraccess::tighten such a folder with wider permissions is set to 0700 and
// accepted. The parent must exist. Never throws; the problem says why the folder is refused.
tfoldercheck makePrivateFolder(const QString& path, twideraccess wider = twideraccess::refuse);

// The Czech text that tells the user why path cannot be used (for a check that is not ok).
QString privateFolderMessage(const QString& path, const tfoldercheck& check);

}  // namespace kodex
