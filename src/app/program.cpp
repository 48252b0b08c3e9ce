// The start-up sequence, the message loop and the exit of the program.
#include "app/program.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "app/viewerwiring.h"
#include "core/interaction.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "core/ui/application.h"
#include "core/ui/messagebox.h"
#include "core/ui/singleinstance.h"
#include "core/ui/tfprogress.h"
#include "core/ui/tfsplash.h"
#include "dialogs/ui/tfintro.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/kodexevents.h"
#include "list/ui/tfkodex.h"
#include "viewer/selfcheck.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {
namespace {

// A termination request of the session (SIGTERM, SIGHUP, SIGINT) closes the main window the
// ordinary way, so that the user's state is saved and the temporary files go. The signals are
// blocked in every thread from the first line of the program on and read from a signal file
// descriptor by the message loop: a signal handler that interrupts the database engine's
// threads leaves the embedded engine unable to detach (it spins for ever at exit), so no signal
// may be delivered asynchronously. Programs started through QProcess get a clean signal mask.
class tterminationwatch {
  public:
    // Blocks the signals in the calling thread and every thread it starts afterwards; call
    // before any other thread exists.
    static void blockSignals() {
        sigset_t signals = terminationSignals();
        ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }

    tterminationwatch() {
        sigset_t signals = terminationSignals();
        descriptor_ = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (descriptor_ < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            signalfd_siginfo info{};
            while (::read(descriptor_, &info, sizeof info) == ssize_t(sizeof info))
                requested_ = true;
            if (requested_ && target_) target_->close();
        });
    }
    ~tterminationwatch() {
        notifier_.reset();
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    tterminationwatch(const tterminationwatch&) = delete;
    tterminationwatch& operator=(const tterminationwatch&) = delete;

    // The window a request closes; a request that came before it existed closes it at once.
    void setTarget(QWidget* target) {
        target_ = target;
        if (requested_ && target_) target_->close();
    }
    bool requested() const { return requested_; }

  private:
    static sigset_t terminationSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals, signal);
        return signals;
    }

    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QPointer<QWidget> target_;
    bool requested_ = false;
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

// The checks of a test run: the viewer's checks of every provision, the shared pictures, the
// comparison of versions and every version opened in an act tab, then the usage statistics.
std::vector<list::tselfcheckstep> testModeSteps(viewer::ui::tviewertabhost& viewers) {
    auto check = std::make_shared<std::unique_ptr<viewer::tselfcheck>>();
    const auto step = [check](auto work) {
        return [check, work](list::Tdata&, tprotocol&, const list::tselfcheckhooks&) {
            if (*check) work(**check);
        };
    };
    std::vector<list::tselfcheckstep> steps{
        [check, &viewers](list::Tdata&, tprotocol&, const list::tselfcheckhooks& hooks) {
            *check = std::make_unique<viewer::tselfcheck>(viewers.context(), hooks.setCaption);
            (*check)->checkProvisions();
        },
        step([](viewer::tselfcheck& c) { c.reportSharedPictures(); }),
        step([](viewer::tselfcheck& c) { c.compareVersions(); }),
        step([&viewers](viewer::tselfcheck& c) { c.openVersions(viewers); }),
    };
    for (list::tselfcheckstep& own : list::selfCheckSteps()) steps.push_back(std::move(own));
    return steps;
}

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
    tterminationwatch::blockSignals();
    ui::tkodexapplication application(argc, argv);
    tterminationwatch termination;
    QApplication::setApplicationName(QStringLiteral("Kodex"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool testRun = hasTestModeSwitch(arguments);

    // 1 and 2: one instance per user unless this is the editorial office.
    ui::tsingleinstance instance;
    if (!readEditorialFlag()) {
        try {
            preparePrivateFolder(privateTempFolder());
        } catch (const std::exception& e) {
            startupFailure(QString::fromUtf8(e.what()), testRun);
            return 1;
        }
        if (instance.claim(ui::tsingleinstance::socketPath(privateTempFolder())) ==
            ui::tsingleinstance::tclaim::running)
            return 0;
    }

    // 3 and 4: folders, switches, the version.
    try {
        tstartup::current() = tstartup::compute(arguments);
    } catch (const std::exception& e) {
        startupFailure(QString::fromUtf8(e.what()), testRun);
        return 1;
    }
    const tstartup& startup = tstartup::current();

    // 5: the protocol of a test run; from here on errors go there instead of to boxes.
    std::unique_ptr<tprotocol> protocol;
    if (startup.testMode) {
        try {
            protocol = openTestProtocol(startup.dataFolder);
        } catch (const std::exception& e) {
            startupFailure(QString::fromUtf8(e.what()), true);
            return 1;
        }
    }
    ui::tmessageboxinteraction boxes;
    std::unique_ptr<tinteraction> protocolInteraction;
    if (protocol) protocolInteraction = std::make_unique<tprotocolinteraction>(*protocol);
    tinteraction& interaction = protocol ? *protocolInteraction : boxes;
    tinteractionscope interactionScope(interaction);
    ui::setExceptionProtocol(protocol.get());

    // 7: the splash window.
    auto splash = std::make_unique<ui::Tfsplash>(startup.versionText);
    splash->showNow();

    // 9: the main window, the data module, the progress window.
    auto window = std::make_unique<list::ui::Tfkodex>(startup);
    boxes.setParent(window.get());
    window->setTestProtocol(protocol.get());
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
    if (protocol) window->setSelfCheckSteps(testModeSteps(*viewers));
    ui::Tfprogress progress(window.get());
    setCurrentProgress(&progress);

    // 10.
    hooks.setSplash(nullptr);
    splash.reset();

    // 11: the message loop, until the main window closes.
    QObject::connect(window.get(), &list::ui::Tfkodex::closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    int status = 0;
    if (!termination.requested()) {
        window->show();
        termination.setTarget(window.get());
        status = QApplication::exec();
    }
    termination.setTarget(nullptr);

    // The user's state is saved and the temporary database deleted before the windows go.
    setCurrentProgress(nullptr);
    viewers.reset();
    window->attachData(nullptr);
    data.reset();
    window.reset();
    ui::setExceptionProtocol(nullptr);

    // 12 and 13.
    try {
        finishRun(startup, protocol.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kodex: %s\n", e.what());
        return 1;
    }
    return status;
}

}  // namespace kodex::app
