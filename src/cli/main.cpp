// kodex-cli: a thin main over the commands.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/clicommands.h"
#include "core/termination.h"

int main(int argc, char** argv) {
    // The self-check reads termination requests between its items and stops with a protocol
    // that says so; the signals are blocked before the database engine starts any thread.
    if (argc > 1 && std::strcmp(argv[1], "check") == 0) kodex::blockTerminationSignals();
    // Printing needs fonts and a paint device, which only a GUI application has; it shows no
    // window, so the offscreen platform serves where the environment names none.
    const bool gui = argc > 1 && std::strcmp(argv[1], "print") == 0;
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        gui ? std::make_unique<QGuiApplication>(argc, argv)
            : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = kodex::cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
