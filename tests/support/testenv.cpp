// The isolated test environment.
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kodex {
namespace {

// What QSettings would use when nobody had set its paths, from the current environment.
QString defaultUserConfig() {
    // XDG_CONFIG_HOME when it is set and non-empty, otherwise the home folder plus "/.config".
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return QFile::decodeName(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString defaultSystemConfig() {
    // Only the first entry of the colon-separated list counts, so "/a:/b" gives "/a"; when the
    // variable is unset or its first entry is empty, the result is /etc/xdg.
    const QString dirs = QFile::decodeName(qgetenv("XDG_CONFIG_DIRS"));
    const QString first = dirs.section(QLatin1Char(':'), 0, 0);
    return first.isEmpty() ? QStringLiteral("/etc/xdg") : first;
}

void pointSettingsAt(const QString& user, const QString& system) {
    // Both formats are redirected, so settings read through either one land in the same folders.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, user);
        QSettings::setPath(format, QSettings::SystemScope, system);
    }
}

}  // namespace

TestEnv::TestEnv() {
    // If the temporary folder cannot be made, nothing is changed; the destructor then has nothing
    // to restore but still resets the QSettings paths.
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder: " << dir_.errorString().toStdString();
        return;
    }
    // Test mode is off so that QStandardPaths follows the XDG variables set below and not its own
    // test folders.
    QStandardPaths::setTestModeEnabled(false);
    const QDir root(dir_.path());
    for (const char* sub : {"tmp", "config", "xdg", "runtime", "Documents"}) {
        if (!root.mkpath(QLatin1String(sub))) ADD_FAILURE() << "cannot create " << sub;
    }
    // Qt ignores a runtime folder that others may enter.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The documents folder is named by its absolute path inside this environment.
    writeFile(QStringLiteral("config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + documentsPath().toUtf8() + "\"\n");

    // Each variable is saved before it is overwritten, so the destructor can put it back.
    setVariable("TMPDIR", tempPath());
    setVariable("XDG_CONFIG_HOME", userConfigPath());
    setVariable("XDG_CONFIG_DIRS", systemConfigPath());
    setVariable("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")));
    // The user's own folders of shared collections (core/sharedcollection.h).
    setVariable("XDG_DATA_HOME", path(QStringLiteral("userdata")));
    // Must come after the variables, since QSettings is pointed at the same folders.
    pointSettingsAt(userConfigPath(), systemConfigPath());
}

TestEnv::~TestEnv() {
    // Restores in reverse order, so a variable set twice ends with the value it had before the
    // first set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        // The flag tells a variable that was unset apart from one that was set to an empty value;
        // the first is removed again, not left empty.
        if (it->second.first) {
            qputenv(it->first.constData(), it->second.second);
        } else {
            qunsetenv(it->first.constData());
        }
    }
    // The defaults are computed after the environment has been restored, so they follow the
    // restored variables.
    pointSettingsAt(defaultUserConfig(), defaultSystemConfig());
}

// rel is not normalised; an empty rel gives the root followed by "/".
QString TestEnv::path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

QString TestEnv::writeFile(const QString& rel, const QByteArray& bytes) const {
    const QString full = path(rel);
    // The result of mkpath is ignored, because a missing folder makes the open below fail.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write also counts as a failure; the full path is returned in either case.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << full.toStdString();
    }
    return full;
}

void TestEnv::setVariable(const char* name, const QString& value) {
    // The saved value is what qgetenv returns; the new value is encoded as a file name.
    saved_.append({QByteArray(name), {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    qputenv(name, QFile::encodeName(value));
}

}  // namespace kodex
