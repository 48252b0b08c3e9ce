// kodex-cli: a thin main over the commands.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/clicommands.h"

int main(int argc, char** argv) {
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
