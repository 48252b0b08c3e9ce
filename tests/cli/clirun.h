// Runs kodex-cli in the test's process, the way main does, and keeps what it wrote.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "cli/clicommands.h"

namespace kodex::clitest {

struct tresult {
    int code;
    QString out;
    QString err;
};

// The exit status and the texts of standard output and standard error of `kodex-cli args`.
inline tresult runCli(const QStringList& args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::run(args, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}

}  // namespace kodex::clitest
