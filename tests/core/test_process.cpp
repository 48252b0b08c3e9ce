// The process frame's operating-system work: starting programs, the post-run action and its
// order, the updater's command line, the clean-up at exit and the test run's protocol.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <vector>

#include "core/helpers.h"
#include "core/process.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "platform/settings.h"
#include "support/testenv.h"

namespace kodex {
namespace {

// Holds one recorded launch: the program on its own and its arguments as separate parts.
struct Launch {
    QString program;
    QStringList arguments;
};

// Records what would have been launched instead of launching it: a restart of the test
// executable would run the tests again.
struct RecordingLauncher {
    // Filled in the order the launcher is called. The tests expect at most one entry per
    // carried-out action.
    std::vector<Launch> launches;
    // The returned function captures this, so the recorder must outlive every call to it. It
    // always reports a successful launch without starting anything.
    tlauncher launcher() {
        return [this](const QString& program, const QStringList& arguments) {
            launches.push_back({program, arguments});
            return true;
        };
    }
};

// Polls every 20 ms and gives up after 10 seconds. It serves programs started without waiting,
// whose output appears some time after run returns.
bool waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        if (timer.elapsed() > 10000) return false;
        QThread::msleep(20);
    }
    return true;
}

QString readText(const QString& path) {
    QFile file(path);
    // A failed open is recorded as a test failure, but the function still returns the (empty) text
    // so the caller's comparison fails visibly.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Configures a power-off command that only writes marker.
void setHarmlessPowerOff(const QString& marker) {
    // The program only reads the machine's store; the test writes it through QSettings so that
    // the quotes of the command are escaped the way the store's format wants.
    const auto settings = systemSettings();
    // joinCommandLine quotes the -c script as one part. The marker path is single-quoted inside
    // the shell script so that blanks in the test folder cannot split it.
    settings->setValue(QLatin1String(kPowerOffCommandKey),
                       joinCommandLine({"sh", "-c", "echo off > '" + marker + "'"}));
    settings->sync();
    // An ASSERT in a void helper returns only from the helper. The calling test goes on, with the
    // failure already recorded.
    ASSERT_EQ(settings->status(), QSettings::NoError);
}

TEST(Run, WaitingForTheEndGivesTheExitCode) {
    struct Case {
        QString commandLine;
        bool started;
        int exitCode;
    };
    // Blanks around and between the parts are ignored. A program killed by a signal counts as
    // started but has no exit code, -1. A missing program or an empty or blank command line does
    // not start at all.
    const Case cases[] = {
        {"sh -c \"exit 3\"", true, 3},
        {"  sh   -c   \"exit 0\"  ", true, 0},
        {"sh -c \"kill -9 $$\"", true, -1},  // crashed: no exit code
        {"/nonexistent/kodex-program", false, -1},
        {"", false, -1},
        {"   ", false, -1},
    };
    for (const Case& c : cases) {
        const trunresult result = run(c.commandLine, twaitmode::end);
        EXPECT_EQ(result.started, c.started) << c.commandLine.toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << c.commandLine.toStdString();
    }
    // In the two-argument form the program is given whole, and only the argument string is split,
    // honouring its double quotes.
    const trunresult quoted =
        run(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 4\""), twaitmode::end);
    EXPECT_TRUE(quoted.started);
    EXPECT_EQ(quoted.exitCode, 4);
}

TEST(Run, WithoutWaitingTheProgramRunsOnAndNoExitCodeIsGiven) {
    TestEnv env;
    // Neither mode waits for the end, so the script's exit code 5 is never seen and -1 is given.
    // The marker file, one per mode, proves the script still ran.
    for (const twaitmode mode : {twaitmode::none, twaitmode::idle}) {
        const QString marker = env.path(QStringLiteral("ran-%1").arg(int(mode)));
        const trunresult result =
            run(joinCommandLine({"sh", "-c", "echo ran > '" + marker + "'; exit 5"}), mode);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_TRUE(waitForFile(marker)) << marker.toStdString();
        EXPECT_FALSE(run(QStringLiteral("/nonexistent/kodex-program"), mode).started);
    }
}

TEST(OpenDocument, BlankOrMissingDocumentsAreNotOpened) {
    TestEnv env;
    // Empty, blank-only and nonexistent paths all give false.
    for (const QString& path : {QString(), QStringLiteral("   "), env.path("missing.html")}) {
        EXPECT_FALSE(openDocument(path)) << path.toStdString();
    }
}

TEST(Files, DeletingClearsWriteProtectionAndFoldersGoOnlyWhenEmpty) {
    TestEnv env;
    const QString file = env.writeFile(QStringLiteral("work/readonly.txt"), "x");
    // The folder is made read-and-enter only, so the read-only file inside it cannot be deleted
    // until the folder is writable again.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    const QString folder = env.path(QStringLiteral("work"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    // This call must come first: it fails on the non-empty folder but leaves it writable. Without
    // that, the deleteFile below could not remove the file.
    EXPECT_FALSE(removeFolder(folder));  // not empty: kept, but writable now
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // A file that is already gone counts as deleted.
    EXPECT_TRUE(deleteFile(file));  // already gone
    // A trailing slash is accepted, and a folder that no longer exists also counts as removed.
    EXPECT_TRUE(removeFolder(folder + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(removeFolder(folder));
}

TEST(ProcessCommandLine, JoinedPartsSplitBackIntoTheSameParts) {
    // The cases cover blanks, non-ASCII letters, a tab and lone or doubled quotes. Every part must
    // come back whole from QProcess::splitCommand.
    const QStringList cases[] = {
        {"/opt/kodex/kodex"},
        {"/opt/kodex/kodex", "-d=/data", "/testmode"},
        {"/home/jan/Moje programy/kodex", "-d=/srv/Předpisy ČR/"},
        {"kodex", "tab\there", "say \"hi\"", "\"", "\"\"", "a\"", "\"a b"},
    };
    for (const QStringList& parts : cases) {
        EXPECT_EQ(QProcess::splitCommand(joinCommandLine(parts)), parts)
            << joinCommandLine(parts).toStdString();
    }
    EXPECT_EQ(joinCommandLine({"/opt/kodex", "-d=/my data"}),
              QStringLiteral("/opt/kodex \"-d=/my data\""));
}

TEST(ProcessCommandLine, OwnCommandLineStartsWithThisExecutable) {
    const QStringList own = ownProgramAndArguments();
    ASSERT_FALSE(own.isEmpty());
    // The first part is the resolved path of the running executable, as the /proc/self/exe link
    // gives it.
    EXPECT_EQ(own.first(), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_EQ(QProcess::splitCommand(ownCommandLine()), own);
}

TEST(Updater, ArgumentsKeepEveryPartWholeWithoutAShell) {
    // A data folder with blanks and a command line far beyond 255 characters: nothing is cut,
    // so "--" and our own arguments stay separate.
    const QStringList own = {
        QStringLiteral("/opt/kodex/kodex"),
        QStringLiteral("-d=/data/Moje složka ") + QString(300, QLatin1Char('a'))};
    // The updater is the program folder plus "/kodex-update". The work folder plus "program"
    // becomes --from, and the program folder becomes --to. After "--" our own parts follow
    // unchanged, the 300-character one included.
    EXPECT_EQ(updaterProgramAndArguments(QStringLiteral("/tmp/kodex-1000/~kodex/"),
                                         QStringLiteral("/opt/kodex"), 4321, own),
              QStringList({QStringLiteral("/opt/kodex/kodex-update"), QStringLiteral("--pid=4321"),
                           QStringLiteral("--from=/tmp/kodex-1000/~kodex/program"),
                           QStringLiteral("--to=/opt/kodex"), QStringLiteral("--")}) +
                  own);
}

TEST(PostRun, PowerOffBeatsRestartBeatsUpdaterAndNeedsTestMode) {
    struct Case {
        bool testMode, powerOff, restart, updater;
        tpostrunaction action;
    };
    using enum tpostrunaction;
    // Power-off counts only in test mode, and it then beats restart, which beats the updater.
    // Without test mode the power-off switch is ignored, so {false, true, true, true} gives
    // restart.
    const Case cases[] = {
        {false, false, false, false, none},   {true, false, false, false, none},
        {false, true, false, false, none},    {true, true, false, false, powerOff},
        {true, true, true, true, powerOff},   {false, true, true, true, restart},
        {true, false, true, true, restart},   {false, false, true, false, restart},
        {false, false, false, true, updater}, {false, true, false, true, updater},
    };
    for (const Case& c : cases) {
        tstartup values;
        values.testMode = c.testMode;
        values.powerOff = c.powerOff;
        values.restartRequested = c.restart;
        values.updaterRequested = c.updater;
        EXPECT_EQ(choosePostRunAction(values), c.action)
            << c.testMode << c.powerOff << c.restart << c.updater;
    }
}

TEST(PostRun, PowerOffRunsTheConfiguredCommandAndNothingElse) {
    TestEnv env;
    // The default command is checked before setHarmlessPowerOff replaces it in the machine's
    // store.
    EXPECT_EQ(powerOffCommand(), QStringLiteral("systemctl poweroff"));
    const QString marker = env.path(QStringLiteral("powered-off"));
    setHarmlessPowerOff(marker);
    EXPECT_TRUE(QFileInfo::exists(env.systemConfigPath() + QStringLiteral("/Tolvaro.conf")));

    tstartup values;
    values.testMode = values.powerOff = values.restartRequested = values.updaterRequested = true;
    values.workFolder = env.path(QStringLiteral("work/"));
    RecordingLauncher recorder;
    // Power-off beats restart and updater here, so the launcher is never used.
    EXPECT_EQ(carryOutPostRunAction(values, recorder.launcher()), tpostrunaction::powerOff);
    // The marker is read straight after the call, so the power-off command must have been waited
    // for.
    EXPECT_EQ(readText(marker), QStringLiteral("off\n"));  // waited for
    EXPECT_TRUE(recorder.launches.empty());
}

TEST(PostRun, RestartAndUpdaterLaunchDetachedWithOurCommandLine) {
    TestEnv env;
    const QString marker = env.path(QStringLiteral("powered-off"));
    setHarmlessPowerOff(marker);
    tstartup values;
    // No test mode is set, so the power-off switch must not run the marker command in either call
    // below; the check is at the end.
    values.powerOff = true;  // without test mode the switch does nothing
    values.workFolder = env.path(QStringLiteral("work/"));

    values.updaterRequested = true;
    RecordingLauncher updater;
    EXPECT_EQ(carryOutPostRunAction(values, updater.launcher()), tpostrunaction::updater);
    ASSERT_EQ(updater.launches.size(), 1u);
    // The expected list is built with the same function and values, then split into the program
    // and its arguments.
    QStringList expected =
        updaterProgramAndArguments(values.workFolder, values.programFolder,
                                   QCoreApplication::applicationPid(), ownProgramAndArguments());
    EXPECT_EQ(updater.launches[0].program, expected.takeFirst());
    EXPECT_EQ(updater.launches[0].arguments, expected);

    // The updater request stays set, so this also checks that restart wins over it.
    values.restartRequested = true;
    RecordingLauncher restart;
    EXPECT_EQ(carryOutPostRunAction(values, restart.launcher()), tpostrunaction::restart);
    ASSERT_EQ(restart.launches.size(), 1u);
    const QStringList own = ownProgramAndArguments();
    EXPECT_EQ(restart.launches[0].program, own.first());
    EXPECT_EQ(restart.launches[0].arguments, own.mid(1));

    EXPECT_FALSE(QFileInfo::exists(marker));
    RecordingLauncher nothing;
    // Default startup values choose no action and launch nothing.
    EXPECT_EQ(carryOutPostRunAction(tstartup(), nothing.launcher()), tpostrunaction::none);
    EXPECT_TRUE(nothing.launches.empty());
}

TEST(Exit, CleanupDeletesTempFilesAndKeepsAWorkFolderThatIsNotEmpty) {
    struct Case {
        bool leftoverInWorkFolder;
    };
    // Each case gets a fresh TestEnv, so the two runs share no files.
    for (const Case c : {Case{false}, Case{true}}) {
        TestEnv env;
        const QString work = env.path(QStringLiteral("tmp/~kodex/"));
        ASSERT_TRUE(QDir().mkpath(work));
        const QString leftover = work + QStringLiteral("unpacked.fdb");
        if (c.leftoverInWorkFolder) env.writeFile(QStringLiteral("tmp/~kodex/unpacked.fdb"), "x");

        ttempfiles files;
        const QString attached = env.writeFile(QStringLiteral("tmp/priloha.pdf"), "%PDF");
        const QString readOnly = env.writeFile(QStringLiteral("tmp/obrazek.jpg"), "\xff\xd8");
        // A read-only temporary file must still be deleted.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        files.add(attached);
        files.add(readOnly);
        // A path that no longer exists is not reported as a failure.
        files.add(env.path(QStringLiteral("tmp/already-gone.txt")));

        // Every listed file is deleted and the list is emptied. The work folder is removed only
        // when empty: a leftover inside keeps both the folder and the file, and the folder's path
        // is returned as failed.
        const QStringList failed = exitCleanup(files, work);
        EXPECT_FALSE(QFileInfo::exists(attached));
        EXPECT_FALSE(QFileInfo::exists(readOnly));
        EXPECT_TRUE(files.paths().isEmpty());
        EXPECT_EQ(QFileInfo::exists(work), c.leftoverInWorkFolder);
        EXPECT_EQ(QFileInfo::exists(leftover), c.leftoverInWorkFolder);
        EXPECT_EQ(failed, c.leftoverInWorkFolder ? QStringList{work} : QStringList{});
    }
}

TEST(Exit, TestRunProtocolOpensAtStartAndClosesAfterTheCleanup) {
    TestEnv env;
    const QDateTime start(QDate(2005, 3, 5), QTime(7, 0, 0));
    // The clock is replaced before the protocol is opened, so the START line shows 7:00:00.
    setNowOverride(start);
    std::unique_ptr<tprotocol> protocol = openTestProtocol(env.root());
    protocol->exception(QStringLiteral("Division by zero"));
    // Moving on 3725 seconds gives STOP at 8:02:05 and a duration of 1h 2m 5s.
    setNowOverride(start.addSecs(3725));
    ttempfiles files;
    files.add(env.writeFile(QStringLiteral("tmp/a.txt"), "a"));
    EXPECT_TRUE(atExit(files, env.path(QStringLiteral("tmp/~kodex/")), protocol.get()).isEmpty());
    // Reset so that later tests see the real clock.
    setNowOverride(QDateTime());

    const QString separator(80, QLatin1Char('-'));
    // Every entry stands between 80-dash lines, and the exception count closes the protocol after
    // STOP and the duration.
    EXPECT_EQ(readText(env.root() + QStringLiteral("/_protokol.txt")),
              separator + "\n*** START: 5.3.2005 7:00:00 ***\n" + separator +
                  "\nException: Division by zero\n" + separator +
                  "\n*** STOP: 5.3.2005 8:02:05 ***\n" + separator +
                  "\n*** DOBA TRVÁNÍ: 1h 2m 5s ***\n" + separator +
                  "\n*** POČET EXCEPTIONS: 1 ***\n" + separator + "\n");
    EXPECT_TRUE(files.paths().isEmpty());
    // With the files already cleared, an empty work folder and no protocol, there is nothing to
    // fail.
    EXPECT_TRUE(atExit(files, QString(), nullptr).isEmpty());
}

}  // namespace
}  // namespace kodex
