// The operating-system work of the process frame: starting other programs, opening documents
// with the desktop, deleting files and folders the program made, the one action after the
// main loop (power-off after a test run, restart, the updater), and the clean-up at exit.
//
// Programs are started with QProcess from command lines split the way QProcess::splitCommand
// splits them (blanks separate, double quotes group, three double quotes are one literal
// quote). Powering off is only ever done after a test run started with the switch "shutdown";
// the command comes from the system-wide settings so that a machine, and every test, decides
// what it actually does.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kodex {

class tprotocol;
class ttempfiles;
struct tstartup;

// How long run() waits for the program it starts.
enum class twaitmode : int {
    none = 0,  // return as soon as the program has been started
    idle = 1,  // wait until the program is ready; on Linux: until it has been started
    end = 2,   // wait until the program has ended and return its exit code
};

struct trunresult {
    bool started = false;
    int exitCode = -1;  // -1 unless waited for with twaitmode::end and the program exited
};

// Starts the program of commandLine (split with QProcess::splitCommand; the first part is the
// program) with the remaining parts as its arguments. With none and idle the program runs on
// detached from this process and exitCode is -1. With end this waits without limit; the
// program's standard output and error go to this process's, its standard input is empty, and
// exitCode is -1 when it crashed. started is false for a blank command line or a program that
// cannot be started. Never throws.
trunresult run(const QString& commandLine, twaitmode waitMode);
// The same for the command line "\"" + program + "\" " + parameters.
trunresult run(const QString& program, const QString& parameters, twaitmode waitMode);

// Asks the desktop to open the local file path with its preferred application
// (os().openWithDesktop, platform/os.h). Returns false for a blank path, a path that does not
// exist, when no GUI application object exists (the desktop is reached through it) or when the
// desktop refuses.
bool openDocument(const QString& path);

// Makes the file writable by its owner, then deletes it. Returns true when it is gone
// (including when it did not exist).
bool deleteFile(const QString& path);
// Makes the folder writable by its owner, then removes it; this succeeds only when the folder
// is empty. Returns true when it is gone (including when it did not exist).
bool removeFolder(const QString& path);

// The program and arguments of this process: the absolute path of the executable first, then
// the arguments after the program name.
QStringList ownProgramAndArguments();
// parts joined by single blanks; a part that is empty or contains a blank, tab or double quote
// is enclosed in double quotes with each of its double quotes written three times, so that
// QProcess::splitCommand gives parts back.
QString joinCommandLine(const QStringList& parts);
// joinCommandLine(ownProgramAndArguments()).
QString ownCommandLine();

// The updater, our own program beside Kodex, and the folder below the work folder where an
// update leaves the verified new program for it.
inline constexpr char kUpdaterFileName[] = "kodex-update";
inline constexpr char kNewProgramFolder[] = "program";
// The program and arguments that start the updater: programFolder + "/kodex-update" with
// "--pid=" and our process id, "--from=" workFolder + "program", "--to=" programFolder, "--"
// and then our own program and arguments, each an argument of its own: nothing is cut and no
// shell ever splits them again.
QStringList updaterProgramAndArguments(const QString& workFolder, const QString& programFolder,
                                       qint64 pid, const QStringList& ownProgramAndArguments);

// The key of the power-off command in the machine's settings store (systemSettings()), and the
// command used when the key is missing or blank.
inline constexpr char kPowerOffCommandKey[] = "PowerOffCommand";
inline constexpr char kDefaultPowerOffCommand[] = "systemctl poweroff";
// The configured power-off command line.
QString powerOffCommand();

enum class tpostrunaction { none, powerOff, restart, updater };

// Which action follows the main loop; the first that applies wins: power-off when test mode
// and the switch "shutdown" are both given, then a restart request, then an updater request.
tpostrunaction choosePostRunAction(const tstartup& values);

// Starts a program detached: program and arguments; returns whether it was started.
using tlauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
// A launcher that uses QProcess::startDetached.
tlauncher detachedLauncher();

// Carries out the action choosePostRunAction gives and returns it. Power-off runs the
// configured command and waits for it to end; restart launches ownProgramAndArguments();
// the updater is launched with updaterProgramAndArguments(values.workFolder,
// values.programFolder, our pid, ownProgramAndArguments()). Launch results are not checked: the
// process is ending and has nobody left to tell. Never throws.
tpostrunaction carryOutPostRunAction(const tstartup& values,
                                     const tlauncher& launcher = detachedLauncher());

// Creates (or overwrites) the protocol of a test run in dataFolder and writes its opening
// block with the start time now(). Throws std::runtime_error like tprotocol.
std::unique_ptr<tprotocol> openTestProtocol(const QString& dataFolder);

// The clean-up at exit: deletes every listed temporary file (made writable first) and empties
// the list, then removes workFolder, which succeeds only when it is empty. Returns the paths
// that could not be removed; never throws.
QStringList exitCleanup(ttempfiles& tempFiles, const QString& workFolder);

// exitCleanup, then, when protocol is not null (a test run), the protocol's closing block with
// the stop time now(). Returns what exitCleanup returns; throws std::runtime_error only when
// the protocol cannot be written.
QStringList atExit(ttempfiles& tempFiles, const QString& workFolder, tprotocol* protocol);

}  // namespace kodex
