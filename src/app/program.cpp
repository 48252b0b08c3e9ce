// The start-up sequence, the message loop and the exit of the program.
#include "app/program.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "app/historywiring.h"
#include "app/comparewiring.h"
#include "app/outputwiring.h"
#include "app/searchwiring.h"
#include "app/sidewiring.h"
#include "app/updatewiring.h"
#include "app/testmode.h"
#include "app/userdatawiring.h"
#include "app/viewerwiring.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "core/sharedcollection.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "core/termination.h"
#include "core/ui/application.h"
#include "core/ui/messagebox.h"
#include "core/ui/singleinstance.h"
#include "core/ui/tfprogress.h"
#include "core/ui/tfsplash.h"
#include "dialogs/ui/tfintro.h"
#include "list/tdata.h"
#include "list/testrun.h"
#include "list/ui/datahooks.h"
#include "list/ui/kodexevents.h"
#include "list/ui/tfkodex.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {
namespace {

// A termination request of the session (SIGTERM, SIGHUP, SIGINT) closes the main window the
// ordinary way, so that the user's state is saved and the temporary files go. The signals are
// blocked in every thread from the first line of the program on and read from a signal file
// descriptor (core/termination.h): by the message loop, and by the self-check of a test run
// between its items, since the loop does not run while it works. Programs started through
// QProcess get a clean signal mask.
class tterminationwatch {
  public:
    tterminationwatch() {
        if (signals_.descriptor() < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(signals_.descriptor(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            if (signals_.poll() != 0 && target_) target_->close();
        });
    }
    tterminationwatch(const tterminationwatch&) = delete;
    tterminationwatch& operator=(const tterminationwatch&) = delete;

    // The window a request closes; a request that came before it existed closes it at once.
    void setTarget(QWidget* target) {
        target_ = target;
        if (signals_.poll() != 0 && target_) target_->close();
    }
    // The signal of the first request, 0 while none came; takes the pending ones first.
    int poll() { return signals_.poll(); }
    bool requested() { return poll() != 0; }

  private:
    tterminationsignals signals_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QPointer<QWidget> target_;
};

QString shellQuoted(const QString& part) {
    static const QString safe = QStringLiteral("-_=/.,:+%@");
    bool plain = !part.isEmpty();
    for (QChar c : part) plain = plain && (c.isLetterOrNumber() || safe.contains(c));
    if (plain) return part;
    QString quoted = part;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool hasTestModeSwitch(const QStringList& arguments) {
    return tcommandline(arguments).flag(QStringLiteral("testmode"));
}

// A start-up failure before the protocol or the windows exist: standard error, and a box
// unless this is a test run.
void startupFailure(const QString& message, bool testRun) {
    std::fprintf(stderr, "Kodex: %s\n", qPrintable(message));
    if (!testRun) kodex::ui::tmessageboxinteraction().error(message);
}

// The exit status after a start-up failure: a test run could not check anything.
int startupFailureStatus(bool testRun) { return testRun ? int(list::tselfcheckstatus::notRun) : 1; }

}  // namespace

bool displayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

QString noDisplayMessage(const QString& program, const QStringList& arguments) {
    QStringList command{QStringLiteral("xvfb-run"), QStringLiteral("-a"), shellQuoted(program)};
    for (const QString& argument : arguments) command << shellQuoted(argument);
    return QStringLiteral(
               "Kodex je grafický program a nenašel žádný displej (proměnné DISPLAY ani "
               "WAYLAND_DISPLAY nejsou nastaveny).\n"
               "Bez displeje jej spustíte ve virtuálním X serveru (balíček xvfb):\n\n"
               "    %1\n")
        .arg(command.join(QLatin1Char(' ')));
}

tpostrunaction finishRun(const tstartup& startup, tprotocol* protocol, const tlauncher& launcher) {
    const tpostrunaction action = carryOutPostRunAction(startup, launcher);
    atExit(tempFiles(), startup.workFolder, protocol);
    return action;
}

int runKodex(int argc, char** argv) {
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    if (!displayAvailable()) {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        std::fputs(
            qPrintable(noDisplayMessage(
                program.isEmpty() ? QString::fromLocal8Bit(argv[0]) : program, rawArguments)),
            stderr);
        return 1;
    }
    blockTerminationSignals();
    ui::tkodexapplication application(argc, argv);
    tterminationwatch termination;
    QApplication::setApplicationName(QStringLiteral("Kodex"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool testRun = hasTestModeSwitch(arguments);

    // One instance per user unless this is the editorial office.
    ui::tsingleinstance instance;
    if (!readEditorialFlag()) {
        try {
            preparePrivateFolder(privateTempFolder());
        } catch (const std::exception& e) {
            startupFailure(QString::fromUtf8(e.what()), testRun);
            return startupFailureStatus(testRun);
        }
        if (instance.claim(ui::tsingleinstance::socketPath(privateTempFolder())) ==
            ui::tsingleinstance::tclaim::running)
            return 0;
    }

    // Folders, switches, the version.
    try {
        tstartup::current() = tstartup::compute(arguments);
    } catch (const std::exception& e) {
        startupFailure(QString::fromUtf8(e.what()), testRun);
        return startupFailureStatus(testRun);
    }
    const tstartup& startup = tstartup::current();

    // The protocol of a test run; from here on errors go there instead of to boxes.
    std::unique_ptr<tprotocol> protocol;
    if (startup.testMode) {
        try {
            protocol = openTestProtocol(protocolFolder(startup.dataFolder));
        } catch (const std::exception& e) {
            startupFailure(QString::fromUtf8(e.what()), true);
            return startupFailureStatus(true);
        }
    }
    ui::tmessageboxinteraction boxes;
    std::unique_ptr<tinteraction> protocolInteraction;
    if (protocol) protocolInteraction = std::make_unique<tprotocolinteraction>(*protocol);
    tinteraction& interaction = protocol ? *protocolInteraction : boxes;
    tinteractionscope interactionScope(interaction);
    ui::setExceptionProtocol(protocol.get());

    // The splash window.
    auto splash = std::make_unique<ui::Tfsplash>(startup.versionText);
    splash->showNow();

    // The main window, the data module, the progress window.
    auto window = std::make_unique<list::ui::Tfkodex>(startup);
    boxes.setParent(window.get());
    QObject::connect(&instance, &ui::tsingleinstance::comeToFront, window.get(), [&window] {
        QCoreApplication::postEvent(
            window.get(), new list::ui::tkodexevent(list::ui::tkodexmessage::comeToFront));
    });
    // After start-up the introduction, while the option "Intro" asks for it.
    QObject::connect(window.get(), &list::ui::Tfkodex::introductionRequested, window.get(),
                     [&window] { dialogs::ui::Tfintro::execute(window.get()); });
    list::ui::tkodexdatahooks hooks(*window, splash.get());
    auto data = std::make_unique<list::Tdata>(startup, interaction, &hooks);
    window->attachData(data.get());
    data->create();
    window->dataCreated();
    // The act tabs: the list opens its acts in them and the zoom box lays them out again.
    auto viewers = std::make_unique<viewer::ui::tviewertabhost>(
        *window, viewer::ui::tviewertabhost::contextOf(*data, protocol.get()));
    connectViewerDialogs(*window, *viewers);
    connectSearch(*window, *viewers);
    connectHistory(*window, *viewers);
    connectCompare(*window, *data, protocol.get());
    connectOutput(*window, *viewers);
    connectSideWindows(*window, *viewers);
    connectUserData(*window, *viewers);
    connectUpdate(*window);
    ui::Tfprogress progress(window.get());
    setCurrentProgress(&progress);
    std::unique_ptr<ttestmoderun> check;
    if (protocol)
        check = std::make_unique<ttestmoderun>(*window, *data, *protocol, progress,
                                               [&termination] { return termination.poll(); });

    hooks.setSplash(nullptr);
    splash.reset();

    // The message loop, until the main window closes.
    QObject::connect(window.get(), &list::ui::Tfkodex::closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    int status = 0;
    if (!termination.requested()) {
        window->show();
        termination.setTarget(window.get());
        status = QApplication::exec();
    }
    termination.setTarget(nullptr);
    int testStatus = int(list::tselfcheckstatus::notRun);
    if (check) {
        try {
            testStatus = check->finish(termination.poll());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kodex: %s\n", e.what());
        }
        if (const int signal = check->result().signal; signal != 0)
            std::fprintf(stderr, "Kodex: test přerušen signálem %s\n",
                         qPrintable(signalName(signal)));
    }

    // The user's state is saved and the temporary database deleted before the windows go.
    setCurrentProgress(nullptr);
    viewers.reset();
    window->attachData(nullptr);
    data.reset();
    window.reset();
    ui::setExceptionProtocol(nullptr);

    // The post-run action, the temporary files and the protocol's closing block.
    try {
        finishRun(startup, protocol.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kodex: %s\n", e.what());
        return protocol ? int(list::tselfcheckstatus::notRun) : 1;
    }
    return protocol ? testStatus : status;
}

}  // namespace kodex::app
