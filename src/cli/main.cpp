// kodex-cli: a thin main over the commands.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "cli/clicommands.h"
#include "core/termination.h"

int main(int argc, char** argv) {
    // The self-check reads termination requests between its items and stops with a protocol
    // that says so; the signals are blocked before the database engine starts any thread.
    if (argc > 1 && std::strcmp(argv[1], "check") == 0) kodex::blockTerminationSignals();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = kodex::cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
