// Ordinary operating-system users for the tests that run Kodex as several users at once: made
// with useradd when missing (system users without a home or a login shell), and programs
// started as one of them with setpriv in a small environment of the test's own.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace kodex::testsupport {

struct tosuser {
    QString name;
    unsigned uid = 0;
    unsigned gid = 0;
};

// Empty when the tests cannot switch users here (not root, or setpriv or useradd missing);
// otherwise the reason is empty.
QString cannotSwitchUsers();

// The user name, created when missing. Empty when it cannot be created.
std::optional<tosuser> ensureUser(const QString& name);

// A folder owned by user (mode 0700) at path, with a "tmp" folder inside, to serve as the
// user's home; its parents are made traversable by everyone.
bool makeHome(const tosuser& user, const QString& path);

// Starts program with arguments as user: HOME is home, TMPDIR home/tmp, the XDG folders the
// defaults below HOME, PATH the system's. The caller waits for the process.
void startAs(QProcess& process, const tosuser& user, const QString& home, const QString& program,
             const QStringList& arguments);

// Copies program into folder (readable and executable by everyone) and returns the copy, for
// users who cannot reach the build folder.
QString publicCopy(const QString& program, const QString& folder);

}  // namespace kodex::testsupport
