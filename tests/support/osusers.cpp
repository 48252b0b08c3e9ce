// Test users and programs run as them.
#include "support/osusers.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kodex::testsupport {

namespace {

// Asks the passwd database for name through getpwnam and copies the uid and gid out of the entry
// at once; the name is returned as given, and nullopt means no such user exists.
std::optional<tosuser> lookUp(const QString& name) {
    const QByteArray bytes = name.toLocal8Bit();
    const passwd* entry = ::getpwnam(bytes.constData());
    if (entry == nullptr) return std::nullopt;
    return tosuser{name, entry->pw_uid, entry->pw_gid};
}

}  // namespace

QString cannotSwitchUsers() {
    // Gives the first reason found, or an empty string when switching is possible: the effective
    // uid must be 0, then each tool is searched on PATH and, failing that, in /usr/sbin and /sbin.
    // If only useradd cannot be found, for example, the result is "useradd missing".
    if (::geteuid() != 0) return QStringLiteral("switching users needs root");
    for (const char* tool : {"setpriv", "useradd"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(tool),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty())
            return QStringLiteral("%1 missing").arg(QString::fromLatin1(tool));
    return {};
}

std::optional<tosuser> ensureUser(const QString& name) {
    // A user who already exists is returned without running useradd.
    if (auto user = lookUp(name)) return user;
    QProcess add;
    add.start(QStringLiteral("useradd"),
              {QStringLiteral("--system"), QStringLiteral("--user-group"),
               QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
               QStringLiteral("/usr/sbin/nologin"), name});
    // Waits up to 60 seconds, and useradd's exit status is not checked: only the second lookup
    // decides whether a user is returned.
    add.waitForFinished(60000);
    // Another test may have made the user at the same moment.
    return lookUp(name);
}

bool makeHome(const tosuser& user, const QString& path) {
    // mkpath creates path and path/tmp in one step, together with any missing parents.
    if (!QDir().mkpath(path + QStringLiteral("/tmp"))) return false;
    // Walks up from the parent of path and stops at "/", which is never changed; for /a/b/home it
    // visits /a/b and then /a.
    for (QString folder = QFileInfo(path).absolutePath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).absolutePath()) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
        // A folder that others may not enter (no execute bit for others) gets read and execute for
        // group and others, keeping its other mode bits, so that the user can reach the home;
        // chmod's result is ignored, but a failed stat fails the whole call.
        if ((st.st_mode & 0001) == 0)
            ::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | 0055);
    }
    // Only the home and its tmp folder pass to the user and are closed to everyone else, after the
    // parents have been opened.
    for (const QString& folder : {path, path + QStringLiteral("/tmp")}) {
        const QByteArray name = QFile::encodeName(folder);
        if (::chown(name.constData(), user.uid, user.gid) != 0 ||
            ::chmod(name.constData(), 0700) != 0)
            return false;
    }
    return true;
}

void startAs(QProcess& process, const tosuser& user, const QString& home, const QString& program,
             const QStringList& arguments) {
    // The environment starts empty, so the child sees only the variables inserted here and nothing
    // from the test process.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("USER"), user.name);
    environment.insert(QStringLiteral("LOGNAME"), user.name);
    process.setProcessEnvironment(environment);
    // setpriv sets the real and effective uid and gid and drops supplementary groups before it
    // runs program; the caller's arguments follow program.
    QStringList args{QStringLiteral("--reuid=%1").arg(user.uid),
                     QStringLiteral("--regid=%1").arg(user.gid), QStringLiteral("--clear-groups"),
                     program};
    args += arguments;
    // start returns without waiting for the process.
    process.start(QStringLiteral("setpriv"), args);
}

QString publicCopy(const QString& program, const QString& folder) {
    // The copy takes the program's file name inside folder.
    const QString copy = QDir(folder).filePath(QFileInfo(program).fileName());
    // An earlier copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(copy);
    // An empty string means the copy failed.
    if (!QFile::copy(program, copy)) return {};
    // Mode 0755: the owner may write, and everyone may read and execute.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    return copy;
}

}  // namespace kodex::testsupport
