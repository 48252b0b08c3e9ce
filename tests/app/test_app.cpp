// The program as a process: test mode with its protocol, a test run that powers off through the
// configured command, one program per user and several in the editorial office, the message
// without a display, and the updater's command line after the loop.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "../cli/collection.h"
#include "app/program.h"
#include "core/databases.h"
#include "core/process.h"
#include "core/startup.h"
#include "core/ui/singleinstance.h"
#include "support/guiapp.h"
#include "support/testenv.h"

using namespace kodex;

namespace {

const QString kProgram = QStringLiteral(KODEX_PROGRAM);
const QString kSeparator(80, QLatin1Char('-'));

class ProgramTest : public ::testing::Test {
  protected:
    // Each test starts with an empty data folder. Tests that need acts call writeCollection. The
    // others see a folder without PREDPISY.FDB, which a test run reports as data it could not
    // check.
    void SetUp() override {
        dataFolder = env.path(QStringLiteral("data"));
        QDir().mkpath(dataFolder);
    }
    // Programs still running are asked to end; killing one would leave the embedded engine's
    // shared files behind for the next program.
    void TearDown() override {
        // Each program still running gets SIGTERM and up to 30 s to end. Only if it is still
        // running after that is it killed and given 5 s more.
        for (auto& p : processes) {
            if (p->state() == QProcess::NotRunning) continue;
            ::kill(pid_t(p->processId()), SIGTERM);
            if (!p->waitForFinished(30000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void writeCollection() { fixture::writeCollection(dataFolder); }

    // Starts kodex with arguments in this test's environment, offscreen unless told otherwise.
    QProcess* launch(const QStringList& arguments,
                     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        // The KODEX_TEST_NO_PLATFORM marker stops the offscreen platform from being forced. The
        // marker is then removed, so the started program never sees it.
        if (!environment.contains(QStringLiteral("KODEX_TEST_NO_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("KODEX_TEST_NO_PLATFORM"));
        // The vector holds unique_ptrs, so growing it moves only the pointers. The raw pointer
        // returned below stays valid until the fixture is destroyed.
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(kProgram, arguments);
        // A failed start is only an EXPECT here, so the process is still stored and returned.
        // TearDown skips it because it is NotRunning.
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    QString protocol() const {
        // A missing or unreadable protocol gives an empty string. The checks on its lines then
        // fail instead of reading from a file that is not there.
        QFile file(dataFolder + QStringLiteral("/_protokol.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The temporary database of a running program.
    QString temporaryDatabase(QProcess* process) const {
        // The name is built from the private temp folder and the process id, so two running
        // programs get different files. The tests treat the file's existence as proof that a
        // program got past startup to its data.
        return temporaryDatabaseName(privateTempFolder(), process->processId());
    }

    // Asks a running program to end the way a session ends it, and waits.
    static void terminate(QProcess* process) {
        ::kill(pid_t(process->processId()), SIGTERM);
        // A normal exit with code 0 shows that SIGTERM was handled as an orderly end, not as death
        // by signal.
        EXPECT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    TestEnv env;
    QString dataFolder;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramTest, TestModeChecksTheDataWritesItsProtocolAndEnds) {
    writeCollection();
    // The -d value ends with a slash here. The protocol is still read from dataFolder plus
    // "/_protokol.txt", so the trailing slash must not change where it is written.
    QProcess* run = launch({QStringLiteral("/TESTMODE"), QStringLiteral("-d=") + dataFolder + "/"});
    ASSERT_TRUE(run->waitForFinished(60000));
    EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();

    const QStringList lines = protocol().split(QLatin1Char('\n'));
    // More than 20 lines keeps the fixed indexes used below, such as the header lines and stop +
    // 6, inside the list.
    ASSERT_GT(lines.size(), 20);
    EXPECT_EQ(lines[0], kSeparator);
    // The START line takes a day and month of one or two digits, a four-digit year and an hour of
    // one or two digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\*\\*\\* START: \\d{1,2}\\.\\d{1,2}\\.\\d{4} "
                                                  "\\d{1,2}:\\d\\d:\\d\\d \\*\\*\\*$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], kSeparator);
    // The viewer's checks come first; the last check writes both usage reports, each followed
    // by a separator.
    const int usage = int(lines.indexOf(QStringLiteral("Využití funkcí v programu Kodex")));
    ASSERT_GE(usage, 3);
    EXPECT_EQ(lines[usage - 1], kSeparator);
    const int acts = int(lines.indexOf(QStringLiteral("Nejčastěji navštívené předpisy")));
    ASSERT_GT(acts, usage);
    EXPECT_EQ(lines[acts - 1], kSeparator);
    // A test run counts nothing: its own start is not among the counters.
    EXPECT_TRUE(lines[usage + 7].startsWith(QStringLiteral("(0)   Počet spuštění ")));
    EXPECT_TRUE(lines[usage + 7].endsWith(QStringLiteral(" = 0")));

    // The closing block.
    const qsizetype stop = lines.size() - 7;
    EXPECT_EQ(lines[stop - 1], kSeparator);
    EXPECT_TRUE(lines[stop].startsWith(QStringLiteral("*** STOP: "))) << lines[stop].toStdString();
    EXPECT_EQ(lines[stop + 1], kSeparator);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\*\\*\\* DOBA TRVÁNÍ: \\d+h \\d+m \\d+s \\*\\*\\*$"))
            .match(lines[stop + 2])
            .hasMatch())
        << lines[stop + 2].toStdString();
    EXPECT_EQ(lines[stop + 3], kSeparator);
    EXPECT_EQ(lines[stop + 4], QStringLiteral("*** POČET EXCEPTIONS: 0 ***"));
    EXPECT_EQ(lines[stop + 5], kSeparator);
    EXPECT_EQ(lines[stop + 6], QString());  // the last line ends with a line break

    // The run cleaned up after itself.
    EXPECT_FALSE(QFileInfo::exists(privateTempFolder() + QStringLiteral("/~kodex")));
    // Both spellings of the extension are listed, so a leftover database is found whatever its
    // case.
    EXPECT_TRUE(QDir(privateTempFolder())
                    .entryList({QStringLiteral("*.fdb"), QStringLiteral("*.FDB")})
                    .isEmpty());
}

TEST_F(ProgramTest, ATestRunWithoutDataWritesTheErrorInsteadOfABoxAndEnds) {
    QProcess* run = launch({QStringLiteral("/testmode"), QStringLiteral("-d=") + dataFolder});
    ASSERT_TRUE(run->waitForFinished(60000));
    // Code 2 means nothing could be checked. The missing database appears as an ordinary protocol
    // line followed by a separator, and the exception count stays 0.
    EXPECT_EQ(run->exitCode(), 2);  // nothing could be checked
    const QString text = protocol();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Databáze předpisů %1/PREDPISY.FDB neexistuje.\n").arg(dataFolder) +
        kSeparator + QLatin1Char('\n')))
        << text.toStdString();
    // Without data the check never reaches its last step, so no usage report is written.
    EXPECT_FALSE(text.contains(QStringLiteral("Využití funkcí")));
    EXPECT_TRUE(text.contains(QStringLiteral("*** POČET EXCEPTIONS: 0 ***")));
}

TEST_F(ProgramTest, ShutdownPowersOffThroughTheConfiguredCommandOnlyAfterATestRun) {
    // The configured power-off command touches this file. Its existence afterwards is the only
    // sign that the command ran.
    const QString marker = env.path(QStringLiteral("powered-off"));
    env.writeFile(QStringLiteral("xdg/Tolvaro.conf"),
                  "[General]\nPowerOffCommand=touch " + marker.toUtf8() + "\n");
    struct tcase {
        QStringList switches;
        bool poweredOff;
    };
    const tcase cases[] = {
        {{QStringLiteral("/testmode")}, false},
        {{QStringLiteral("/testmode"), QStringLiteral("-shutdown")}, true},
    };
    for (const tcase& c : cases) {
        // The marker is removed before each case, so a file left by the -shutdown case cannot make
        // a later case pass.
        QFile::remove(marker);
        QProcess* run = launch(c.switches + QStringList{QStringLiteral("-d=") + dataFolder});
        ASSERT_TRUE(run->waitForFinished(60000));
        // Both cases end with code 2. The power-off therefore does not depend on the check
        // passing, only on -shutdown.
        EXPECT_EQ(run->exitCode(), 2);  // an empty data folder: nothing could be checked
        EXPECT_EQ(QFileInfo::exists(marker), c.poweredOff) << c.switches.join(' ').toStdString();
    }
}

TEST_F(ProgramTest, ASecondStartAsksTheFirstToComeToTheFrontAndExitsWithoutAWindow) {
    // This test process claims the single-instance socket itself before launching. The launched
    // program is therefore always the second start.
    preparePrivateFolder(privateTempFolder());
    kodex::ui::tsingleinstance first;
    ASSERT_EQ(first.claim(kodex::ui::tsingleinstance::socketPath(privateTempFolder())),
              kodex::ui::tsingleinstance::tclaim::first);
    QSignalSpy spy(&first, &kodex::ui::tsingleinstance::comeToFront);
    QProcess* second = launch({QStringLiteral("-d=") + dataFolder});
    // qWaitFor keeps this process's event loop running. That lets the socket owned here accept the
    // second program's message while the test waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    // Exactly one comeToFront must arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
    // It never got as far as its data: no protocol, no profile, no temporary database.
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("/PROFILES.FDB")));
}

TEST_F(ProgramTest, OneProgramPerUserButSeveralInTheEditorialOffice) {
    writeCollection();
    struct tcase {
        bool editorial;
    };
    for (const tcase c : {tcase{false}, tcase{true}}) {
        SCOPED_TRACE(c.editorial);
        env.writeFile(QStringLiteral("xdg/Tolvaro.conf"),
                      c.editorial ? "[General]\nRedakce=true\n" : "[General]\nRedakce=false\n");
        QProcess* first = launch({QStringLiteral("-d=") + dataFolder});
        // The test waits for the first program's temporary database. This makes sure the first has
        // claimed its place before the second is launched.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFileInfo::exists(temporaryDatabase(first)); }, 30000));
        QProcess* second = launch({QStringLiteral("-d=") + dataFolder});
        // In the editorial office the second program runs beside the first with its own temporary
        // database. Otherwise it exits with 0 without making one.
        if (c.editorial) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QFileInfo::exists(temporaryDatabase(second)); }, 30000));
            EXPECT_EQ(second->state(), QProcess::Running);
            terminate(second);
        } else {
            EXPECT_TRUE(second->waitForFinished(20000));
            EXPECT_EQ(second->exitCode(), 0);
            EXPECT_FALSE(QFileInfo::exists(temporaryDatabase(second)));
        }
        EXPECT_EQ(first->state(), QProcess::Running);
        // The name is taken before termination because QProcess::processId() returns 0 once the
        // process has ended.
        const QString firstTemporary = temporaryDatabase(first);
        terminate(first);
        // An orderly end removes the program's own temporary database.
        EXPECT_FALSE(QFileInfo::exists(firstTemporary));
    }
}

TEST_F(ProgramTest, WithoutADisplayTheProgramSaysHowToRunItUnderAVirtualServer) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing all three variables leaves the program no platform and no display. The marker keeps
    // launch from putting offscreen back.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("KODEX_TEST_NO_PLATFORM"), QStringLiteral("1"));
    // The -d value contains a space to test how the suggested command line is quoted.
    QProcess* run = launch({QStringLiteral("-d=/data folder")}, environment);
    ASSERT_TRUE(run->waitForFinished(20000));
    EXPECT_EQ(run->exitCode(), 1);
    const QString message = QString::fromUtf8(run->readAllStandardError());
    // The suggestion names the canonical path of the program. The argument with a space is wrapped
    // in single quotes.
    EXPECT_TRUE(message.contains(QStringLiteral("xvfb-run -a ") +
                                 QFileInfo(kProgram).canonicalFilePath() +
                                 QStringLiteral(" '-d=/data folder'")))
        << message.toStdString();
    // Calling the function directly, the fourth line (section index 3) is the command indented by
    // four spaces. An argument without spaces stays unquoted.
    EXPECT_EQ(app::noDisplayMessage(QStringLiteral("/opt/kodex"), {QStringLiteral("/testmode")})
                  .section(QLatin1Char('\n'), 3, 3),
              QStringLiteral("    xvfb-run -a /opt/kodex /testmode"));
}

TEST_F(ProgramTest, TheUpdaterGetsOurWholeCommandLineAndNothingIsStarted) {
    // Startup is computed from no arguments and the updater request is set by hand, so nothing but
    // finishRun decides what follows.
    tstartup startup = tstartup::compute({});
    startup.updaterRequested = true;
    const QStringList own = ownProgramAndArguments();
    // The test application is given a 300-character argument (see the macro at the end). The
    // command line is then over 255 characters, which lets the test show that no argument is cut.
    ASSERT_GT(ownCommandLine().size(), 255);  // the test application got a long argument
    QString program;
    QStringList arguments;
    const tpostrunaction action =
        app::finishRun(startup, nullptr, [&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        });
    EXPECT_EQ(action, tpostrunaction::updater);
    // Our own updater beside the program, with every argument whole: nothing is cut.
    EXPECT_EQ(program, startup.programFolder + QStringLiteral("/kodex-update"));
    // Four arguments come first, then our own command line unchanged. arguments[0] is not checked
    // here.
    ASSERT_EQ(arguments.size(), 4 + own.size());
    EXPECT_EQ(arguments[1],
              QStringLiteral("--from=") + startup.workFolder + QStringLiteral("program"));
    EXPECT_EQ(arguments[2], QStringLiteral("--to=") + startup.programFolder);
    EXPECT_EQ(arguments[3], QStringLiteral("--"));
    EXPECT_EQ(arguments.mid(4), own);
    // The work folder was empty, so the exit removed it.
    EXPECT_FALSE(QFileInfo::exists(startup.workFolder));
}

}  // namespace

// The extra argument goes to the test application itself, which makes its own command line long.
KODEX_GUI_TEST_APPLICATION({QStringLiteral("--a-long-argument=") + QString(300, QLatin1Char('x'))});
