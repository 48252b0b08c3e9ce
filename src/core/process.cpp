// Starting programs, opening documents, deleting what the program made, the post-run action
// and the clean-up at exit.
#include "core/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/helpers.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "platform/os.h"
#include "platform/settings.h"

namespace kodex {
namespace {

// The longest part of this process's command line that is handed on to the updater.

bool needsQuotes(const QString& part) {
    // An empty part must be quoted, or joining would leave nothing from which splitCommand could
    // give back an empty argument.
    if (part.isEmpty()) return true;
    for (const QChar c : part) {
        // A blank or tab would split the part, and a bare double quote would open a group, so
        // either one forces quoting.
        if (c.isSpace() || c == QLatin1Char('"')) return true;
    }
    return false;
}

// /proc/self/cmdline: the arguments as the kernel passed them, NUL-terminated.
QStringList argumentsFromProc() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    // An unreadable file gives an empty list, and ownProgramAndArguments then still puts the
    // executable path in the first slot.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0')) {
        arguments.append(QFile::decodeName(argument));
    }
    // The closing NUL leaves one empty piece after split, and that piece is dropped; empty
    // arguments in the middle are kept.
    if (!arguments.isEmpty() && arguments.last().isEmpty()) arguments.removeLast();
    return arguments;
}

void makeOwnerWritable(const QString& path) {
    const QFileInfo info(path);
    // The mode of a symbolic link's target is not ours to change.
    if (!info.exists() || info.isSymLink()) return;
    // Only the owner's write bit is added; all other permission bits stay as they were.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

}  // namespace

trunresult run(const QString& commandLine, twaitmode waitMode) {
    trunresult result;
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) return result;
    const QString program = arguments.takeFirst();

    // Both none and idle take this branch, so idle waits no longer than none does.
    if (waitMode != twaitmode::end) {
        // startDetached returns only after the new program has been executed, or has failed to
        // be; a desktop program has no "ready for input" state that could be waited for.
        result.started = QProcess::startDetached(program, arguments);
        return result;
    }

    QProcess process;
    // Output and error go straight to this process's channels, so nothing has to be read from
    // pipes while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // An empty standard input keeps the program from blocking on input that will never come.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // -1 means no time limit; a program that cannot be executed fails here, and started stays
    // false.
    if (!process.waitForStarted(-1)) return result;
    result.started = true;
    process.waitForFinished(-1);
    // A crash gives CrashExit, which leaves exitCode at -1 so that it cannot pass for a real exit
    // code.
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    return result;
}

trunresult run(const QString& program, const QString& parameters, twaitmode waitMode) {
    // Example: program "/opt/my app" with parameters "-x y" becomes "\"/opt/my app\" -x y", so a
    // program path with blanks stays one part.
    return run(QLatin1Char('"') + program + QStringLiteral("\" ") + parameters, waitMode);
}

bool openDocument(const QString& path) {
    // trimmed() also rejects paths made only of blanks, and a missing file returns false without
    // the desktop being asked.
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path)) return false;
    // The desktop is given an absolute path, so a relative path is resolved against this process's
    // working folder.
    return os().openWithDesktop(QFileInfo(path).absoluteFilePath());
}

bool deleteFile(const QString& path) {
    const QFileInfo info(path);
    // exists() follows symbolic links, so a dangling link reports false; the isSymLink test keeps
    // it from counting as already gone, and QFile::remove then deletes the link itself.
    if (!info.exists() && !info.isSymLink()) return true;
    makeOwnerWritable(path);
    return QFile::remove(path);
}

bool removeFolder(const QString& path) {
    const QString folder = withoutTrailingSeparators(path);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) return true;
    makeOwnerWritable(folder);
    // rmdir removes only an empty folder, so anything left inside makes this return false.
    return QDir().rmdir(folder);
}

QStringList ownProgramAndArguments() {
    if (QCoreApplication::instance() != nullptr) {
        QStringList parts = QCoreApplication::arguments();
        // An empty argument list still gets a first slot, so the executable path has somewhere to
        // go.
        if (parts.isEmpty()) parts.append(QString());
        // arguments()[0] is the name as it was typed, which may be relative; the absolute path
        // replaces it so that a restart works from any working folder.
        parts[0] = QCoreApplication::applicationFilePath();
        return parts;
    }
    // Without an application object (tools, tests) the kernel still knows both.
    QStringList parts = argumentsFromProc();
    if (parts.isEmpty()) parts.append(QString());
    // /proc/self/exe is a link to the running executable, so its target gives the absolute path.
    parts[0] = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return parts;
}

QString joinCommandLine(const QStringList& parts) {
    QStringList written;
    written.reserve(parts.size());
    for (const QString& part : parts) {
        if (!needsQuotes(part)) {
            written.append(part);
            continue;
        }
        QString quoted = part;
        // Example: the part say "hi" becomes "say """hi"""": each inner quote is tripled and then
        // the whole part is enclosed in quotes.
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
        written.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return written.join(QLatin1Char(' '));
}

QString ownCommandLine() { return joinCommandLine(ownProgramAndArguments()); }

QStringList updaterProgramAndArguments(const QString& workFolder, const QString& programFolder,
                                       qint64 pid, const QStringList& ownProgramAndArguments) {
    // workFolder ends with a separator, so appending "program" directly names its subfolder;
    // everything after "--" is our own program and arguments.
    QStringList parts = {programFolder + QLatin1Char('/') + QLatin1String(kUpdaterFileName),
                         QStringLiteral("--pid=%1").arg(pid),
                         QStringLiteral("--from=") + workFolder + QLatin1String(kNewProgramFolder),
                         QStringLiteral("--to=") + programFolder, QStringLiteral("--")};
    return parts + ownProgramAndArguments;
}

QString powerOffCommand() {
    const QString command = systemValue(QLatin1String(kPowerOffCommandKey)).toString();
    // A setting that is missing, empty or only blanks falls back to the default command.
    return command.trimmed().isEmpty() ? QString::fromLatin1(kDefaultPowerOffCommand) : command;
}

tpostrunaction choosePostRunAction(const tstartup& values) {
    // The order of the tests sets the priority: power-off needs both testMode and powerOff, and it
    // wins over a restart or updater request that is also set.
    if (values.testMode && values.powerOff) return tpostrunaction::powerOff;
    if (values.restartRequested) return tpostrunaction::restart;
    if (values.updaterRequested) return tpostrunaction::updater;
    return tpostrunaction::none;
}

tlauncher detachedLauncher() {
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

tpostrunaction carryOutPostRunAction(const tstartup& values, const tlauncher& launcher) {
    const tpostrunaction action = choosePostRunAction(values);
    switch (action) {
        case tpostrunaction::none:
            break;
        case tpostrunaction::powerOff:
            // The call waits for the command to end, so nothing after this runs before the
            // power-off command has finished.
            run(powerOffCommand(), twaitmode::end);
            break;
        case tpostrunaction::restart: {
            // The restart starts the same executable with the same arguments, with the first part
            // split off as the program.
            QStringList arguments = ownProgramAndArguments();
            const QString program = arguments.takeFirst();
            launcher(program, arguments);
            break;
        }
        case tpostrunaction::updater: {
            QStringList arguments = updaterProgramAndArguments(
                values.workFolder, values.programFolder, QCoreApplication::applicationPid(),
                ownProgramAndArguments());
            const QString program = arguments.takeFirst();
            launcher(program, arguments);
            break;
        }
    }
    return action;
}

std::unique_ptr<tprotocol> openTestProtocol(const QString& dataFolder) {
    return std::make_unique<tprotocol>(protocolFileName(dataFolder), now());
}

QStringList exitCleanup(ttempfiles& tempFiles, const QString& workFolder) {
    QStringList failed = tempFiles.deleteAll();
    // An empty work folder is skipped and is not reported as a failure.
    if (!workFolder.isEmpty() && !removeFolder(workFolder)) failed.append(workFolder);
    return failed;
}

QStringList atExit(ttempfiles& tempFiles, const QString& workFolder, tprotocol* protocol) {
    const QStringList failed = exitCleanup(tempFiles, workFolder);
    // The protocol is closed after the clean-up, so a close that throws cannot stop the temporary
    // files and the work folder from being removed.
    if (protocol != nullptr) protocol->close(now());
    return failed;
}

}  // namespace kodex
