// An isolated environment for one test: a fresh temporary folder that stands in for the
// system's temporary folder, the user's and the system's configuration folders, the runtime
// folder and the documents folder, so that tests never see or touch the real ones.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <utility>

namespace kodex {

class TestEnv {
  public:
    // Creates the temporary folder with the sub-folders tmp, config (XDG_CONFIG_HOME), xdg
    // (XDG_CONFIG_DIRS: system-wide settings such as "Tolvaro.conf"), runtime
    // (XDG_RUNTIME_DIR) and Documents (named in config/user-dirs.dirs), and points the
    // environment and QSettings at them. Fails the test (ADD_FAILURE) when that is impossible.
    TestEnv();
    // Restores the environment and the QSettings paths and removes the folder.
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // root + "/" + rel.
    QString path(const QString& rel) const;
    QString root() const { return dir_.path(); }
    QString tempPath() const { return path(QStringLiteral("tmp")); }
    QString userConfigPath() const { return path(QStringLiteral("config")); }
    QString systemConfigPath() const { return path(QStringLiteral("xdg")); }
    QString documentsPath() const { return path(QStringLiteral("Documents")); }

    // Writes bytes to root + "/" + rel, creating folders; returns the full path.
    QString writeFile(const QString& rel, const QByteArray& bytes) const;

  private:
    void setVariable(const char* name, const QString& value);

    QTemporaryDir dir_;
    QList<std::pair<QByteArray, std::pair<bool, QByteArray>>> saved_;
};

}  // namespace kodex
