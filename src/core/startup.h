// The values the program computes once at start-up (folders, switches, the editorial flag, the
// user, the version) and the command-line parser they come from.
//
// Everything is computed before any window exists and read by every subsystem afterwards; only
// the two post-run requests change later. The per-user temporary folder replaces the per-user
// %TEMP% of the old platform: on Linux /tmp is shared, so the folder is created private (0700)
// and refused when someone else owns it or can look into it. The work folder inside it is made
// private too; one that an earlier version left with wider permissions is tightened. The user
// and the folders come from the operating-system interface (platform/os.h), so tests can give
// the answers only root could arrange.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace kodex {

// Command-line switches. Flag switches are "-" or "/" followed by exactly the name; value
// switches begin with "-" or "/" and contain "=", the name being the text between the first
// character and the first "=". Names are compared without regard to letter case.
class tcommandline {
  public:
    tcommandline() = default;
    // arguments: the command-line arguments after the program name.
    explicit tcommandline(QStringList arguments) : arguments_(std::move(arguments)) {}

    // True when some argument is "-name" or "/name" (any letter case).
    bool flag(const QString& name) const;
    // Finds the first argument "-name=value" or "/name=value" and sets out to everything after
    // the first "=" (not trimmed). Returns false and sets out to empty when none matches; an
    // argument without "=" never matches.
    bool value(const QString& name, QString& out) const;

    const QStringList& arguments() const { return arguments_; }

  private:
    QStringList arguments_;
};

struct tstartup {
    QString programFolder;    // folder of the executable, no trailing separator
    QString dataFolder;       // switch "d" without trailing separators, else the program folder
    QString tempFolder;       // per-user temporary folder, no trailing separator
    QString workFolder;       // tempFolder + "/~kodex/", with the trailing separator
    QString userName;         // login name of the effective user; empty when unknown
    QString documentsFolder;  // the user's documents folder with a trailing "/"; empty if none
    QString bulletinFile;     // programFolder + "/BULLETIN/Bulletin.html"
    QString versionText;      // four numbers joined by "."
    QString shortVersion;     // versionText up to, not including, its second "."
    bool editorial = false;   // the system-wide flag "Redakce" of "Tolvaro"
    bool testMode = false;    // switch "testmode"
    bool powerOff = false;    // switch "shutdown" (power off after a test run)
    tcommandline commandLine;

    // Post-run requests, set while the program runs.
    bool restartRequested = false;
    bool updaterRequested = false;

    // Computes every value from the arguments after the program name and the environment,
    // creating the private temporary folder and the work folder. Throws std::runtime_error with
    // a Czech message when the temporary folder cannot be created or is refused.
    static tstartup compute(const QStringList& arguments);

    // The process-wide values; default-constructed until the program stores computed ones.
    static tstartup& current();
};

// Creates path as a folder with mode 0700, or accepts an existing one that is a real folder
// (not a symbolic link) owned by the effective user with no permissions for group or others
// (makePrivateFolder of platform/os.h, which refuses wider permissions). Throws
// std::runtime_error with the Czech text of privateFolderMessage otherwise.
void preparePrivateFolder(const QString& path);

// The per-user temporary folder: the system's temporary folder + "/kodex-" + the effective user
// id, without a trailing separator. Only the name; preparePrivateFolder creates it.
QString privateTempFolder();

// The editorial flag: the value "Redakce" of the system-wide settings of organisation
// "Tolvaro", read as a Boolean ("-1", "0", other integers, "true", "false"); false when it is
// missing or unreadable.
bool readEditorialFlag();

// text without trailing "/" and "\" characters.
QString withoutTrailingSeparators(const QString& text);

// versionText up to, not including, its second "."; the whole text when it has fewer dots.
QString shortVersionOf(const QString& versionText);

// The login name of the effective user id (processLoginName of platform/os.h); empty when the
// system does not know it.
QString effectiveUserName();

// A duration in seconds as "%dh %dm %ds" (hours not limited to 24): 3725 -> "1h 2m 5s".
// Negative durations are shown as 0 seconds.
QString protocolDuration(qint64 seconds);

}  // namespace kodex
