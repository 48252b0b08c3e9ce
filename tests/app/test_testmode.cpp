// Test mode of the program and `kodex-cli check` over the same collections: one protocol,
// the status a script acts on, a termination request in the middle of a long check, and the
// program's self-check leaving no act tab behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "../cli/collection.h"
#include "app/testmode.h"
#include "core/databases.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "datagen/synthetic.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"
#include "support/testenv.h"
#include "viewer/actsfixture.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;

namespace {

const QString kProgram = QStringLiteral(KODEX_PROGRAM);
const QString kCli = QStringLiteral(KODEX_CLI);

// The default code of -1 stays only if the result is built without running a process.
struct tended {
    int code = -1;
    QString err;
};

// Runs kodex (offscreen) or kodex-cli to its end in this test's environment.
tended runToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // After 120 s the process is killed and a failure is recorded. A result is still returned,
    // with whatever exit code the killed process gives.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of a protocol without the three that tell when it ran.
QStringList withoutTimes(const QString& protocol) {
    // Only the lines that start with START, STOP or the run's duration are dropped. Protocols from
    // two different runs can then be compared line by line.
    QStringList lines = protocol.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("*** START: ")) ||
               line.startsWith(QStringLiteral("*** STOP: ")) ||
               line.startsWith(QStringLiteral("*** DOBA TRVÁNÍ: "));
    });
    return lines;
}

class TestModeTest : public ::testing::Test {
  protected:
    TestEnv env;
};

TEST_F(TestModeTest, TheProgramAndTheCommandWriteTheSameProtocol) {
    // A collection with findings of every kind, and pictures used more than once.
    const QString folder = env.path(QStringLiteral("data"));
    viewer::testing::writeActsFixture(folder);
    const tended program =
        runToEnd(kProgram, {QStringLiteral("/testmode"), QStringLiteral("-d=") + folder});
    const QString cliProtocol = env.path(QStringLiteral("check.txt"));
    const tended cli = runToEnd(kCli, {QStringLiteral("check"), QStringLiteral("-d=") + folder,
                                       QStringLiteral("--output=") + cliProtocol});
    // Both tools report findings with status 1 for this collection.
    EXPECT_EQ(program.code, 1) << program.err.toStdString();
    EXPECT_EQ(cli.code, 1) << cli.err.toStdString();

    const QStringList fromProgram = withoutTimes(readText(protocolFileName(folder)));
    const QStringList fromCli = withoutTimes(readText(cliProtocol));
    // Equality of the whole line lists, in order, shows the program and the command write the same
    // protocol.
    EXPECT_EQ(fromProgram, fromCli);
    // Both hold every step: provisions, shared pictures, every version, the usage reports.
    for (const QString& mark : {QStringLiteral("Chyba: Chybí název ustanovení"),
                                QStringLiteral("Obrázek ID=7 je použit vícekrát"),
                                QStringLiteral("Odkaz se nepodařilo vybavit"),
                                QStringLiteral("Využití funkcí v programu Kodex"),
                                QStringLiteral("Nejčastěji navštívené předpisy")})
        EXPECT_TRUE(fromProgram.join(QLatin1Char('\n')).contains(mark)) << mark.toStdString();
}

TEST_F(TestModeTest, TheStatusSaysWhetherTheDataPassedFailedOrWereNotChecked) {
    struct tcase {
        const char* name;
        std::function<void(const QString&)> write;
        int status;
    };
    const tcase cases[] = {
        {"a collection without faults", [](const QString& f) { fixture::writeCollection(f); }, 0},
        {"a collection with findings",
         [](const QString& f) { viewer::testing::writeActsFixture(f); }, 1},
        {"no data database", [](const QString& f) { QDir().mkpath(f); }, 2},
    };
    // Each case gets its own folder, data1 to data3, so no case sees files from the one before.
    int n = 0;
    for (const tcase& c : cases) {
        const QString folder = env.path(QStringLiteral("data%1").arg(++n));
        c.write(folder);
        const tended program =
            runToEnd(kProgram, {QStringLiteral("/testmode"), QStringLiteral("-d=") + folder});
        EXPECT_EQ(program.code, c.status)
            << "kodex, " << c.name << ": " << program.err.toStdString();
        const tended cli = runToEnd(kCli, {QStringLiteral("check"), QStringLiteral("-d=") + folder,
                                           QStringLiteral("--output=") + folder + "/check.txt"});
        EXPECT_EQ(cli.code, c.status) << "kodex-cli, " << c.name << ": " << cli.err.toStdString();
    }
}

// A progress that looks, at every item of the self-check, for act tabs still alive.
class ttabwatch : public tprogress {
  public:
    explicit ttabwatch(QWidget& window) : window_(window) {}
    // Every progress callback counts as a look, so the test sees every item of the self-check.
    void show(int, const QString&) override { look(); }
    void set(int) override { look(); }
    void step() override { look(); }
    void hide() override { look(); }

    int looks = 0;
    qsizetype mostTabs = 0;

  private:
    void look() {
        ++looks;
        // findChildren searches the window recursively. mostTabs keeps the highest count seen at
        // any look.
        mostTabs = std::max(mostTabs, window_.findChildren<viewer::ui::tviewtabsheet*>().size());
    }
    QWidget& window_;
};

TEST_F(TestModeTest, TheProgramsSelfCheckLeavesNoActTabAliveWhileItOpensEveryVersion) {
    // Tabs freed while the message loop does not run used to stay alive until the check ended,
    // one for every version opened.
    const QString folder = env.path(QStringLiteral("data"));
    fixture::writeCollection(folder);
    const tstartup startup =
        tstartup::compute({QStringLiteral("/testmode"), QStringLiteral("-d=") + folder});
    tprotocol protocol(protocolFileName(folder), now());
    tprotocolinteraction interaction(protocol);
    tinteractionscope scope(interaction);
    list::ui::Tfkodex window(startup);
    list::Tdata data(startup, interaction);
    window.attachData(&data);
    // The data module must be created before dataCreated is signalled to the window.
    ASSERT_TRUE(data.create());
    window.dataCreated();
    viewer::ui::tviewertabhost viewers(window,
                                       viewer::ui::tviewertabhost::contextOf(data, &protocol));
    ttabwatch watch(window);
    // The run gets the watch as its progress, so every item it reports calls look().
    app::ttestmoderun run(window, data, protocol, watch, {});
    QSignalSpy closed(&window, &list::ui::Tfkodex::closed);
    window.show();
    // closed.wait runs the event loop while the self-check works. The window's closed signal marks
    // the end of the run.
    ASSERT_TRUE(closed.wait(60000));
    ASSERT_TRUE(run.ran());
    EXPECT_EQ(run.result().status, list::tselfcheckstatus::passed)
        << readText(protocolFileName(folder)).toStdString();
    // More looks than registered versions shows there was at least one progress call for each
    // version opened.
    EXPECT_GT(watch.looks, list::registers().versions.count());
    EXPECT_EQ(watch.mostTabs, 0);
    // data is destroyed before window, in reverse order of declaration. Detaching it first keeps
    // the window from holding a pointer to a destroyed data module.
    window.attachData(nullptr);
}

// A synthetic collection whose check runs for many seconds, made once for the suite; making it
// and the runs take a quarter to half a minute.
class TerminationTest : public ::testing::Test {
  protected:
    // The environment is allocated once for the whole suite, because these hooks are static.
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        folder_ = env_->path(QStringLiteral("synthetic"));
        QDir().mkpath(folder_);
        datagen::generateSynthetic(folder_ + QStringLiteral("/PREDPISY.FDB"), 1, 4000);
    }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    static inline TestEnv* env_ = nullptr;
    static inline QString folder_;
};

TEST_F(TerminationTest, ASignalStopsALongCheckPromptlyAndTheProtocolSaysSo) {
    struct tcase {
        const char* name;
        bool program;
        int signal;
        const char* line;
    };
    const tcase cases[] = {
        {"kodex, SIGTERM", true, SIGTERM, "*** PŘERUŠENO SIGNÁLEM SIGTERM ***"},
        {"kodex-cli check, SIGINT", false, SIGINT, "*** PŘERUŠENO SIGNÁLEM SIGINT ***"},
        {"kodex-cli check, SIGTERM", false, SIGTERM, "*** PŘERUŠENO SIGNÁLEM SIGTERM ***"},
    };
    const QString cliProtocol = env_->path(QStringLiteral("check.txt"));
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // The program writes its protocol in the data folder, the command writes to --output. The
        // file is removed first so an earlier case's protocol cannot satisfy this one.
        const QString protocolPath = c.program ? protocolFileName(folder_) : cliProtocol;
        QFile::remove(protocolPath);
        if (c.program)
            process.start(kProgram, {QStringLiteral("/testmode"), QStringLiteral("-d=") + folder_});
        else
            process.start(kCli, {QStringLiteral("check"), QStringLiteral("-d=") + folder_,
                                 QStringLiteral("--output=") + cliProtocol});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The check is under way: the command reports its progress; the program has made its
        // temporary database, and the data module takes well under the wait that follows.
        QByteArray err;
        // For the program, the temporary database plus 2 s more is taken as a sign that the check
        // has begun. For the command, its 10 % progress line on standard error is the sign.
        if (c.program) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return QFileInfo::exists(
                        temporaryDatabaseName(privateTempFolder(), process.processId()));
                },
                60000));
            QTest::qWait(2000);
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // readAllStandardError consumes what it returns, so the text is collected
                    // across calls. It is also kept for the check after the signal.
                    err += process.readAllStandardError();
                    return err.contains("Kontrola ustanovení ... 10 %");
                },
                60000));
        }
        ASSERT_EQ(process.state(), QProcess::Running) << "the check ended before the signal";
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(process.processId()), c.signal);
        EXPECT_TRUE(process.waitForFinished(10000));
        // The time to stop is only printed. The only limit enforced is the 10 s wait above.
        std::cout << "  " << c.name << ": ended " << stopping.elapsed() << " ms after the signal\n";
        err += process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // An interrupted check exits normally with 2, the same status as data that were not
        // checked.
        EXPECT_EQ(process.exitCode(), 2);

        const QString protocol = readText(protocolPath);
        const QString separator(80, QLatin1Char('-'));
        // The interruption line must be followed directly by a separator and the STOP block. The
        // report of most visited acts must not appear.
        EXPECT_TRUE(protocol.contains(QString::fromUtf8(c.line) + QLatin1Char('\n') + separator +
                                      QStringLiteral("\n*** STOP: ")))
            << protocol.right(600).toStdString();
        EXPECT_FALSE(protocol.contains(QStringLiteral("Nejčastěji navštívené předpisy")));
        // The program says on standard error that the check itself was interrupted.
        if (c.program) {
            EXPECT_TRUE(err.contains("test přerušen signálem SIGTERM")) << err.toStdString();
        }
        // The captured standard error must not contain this raise() message.
        EXPECT_FALSE(err.contains("does not support raise()"));
    }
}

}  // namespace
