// The kodex-cli commands over the viewer engine: the whole text of an act version (show), its
// table of contents (toc) and the self-check of test mode (check).
#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

namespace kodex::db {
class Transaction;
}
namespace kodex::list {
class tregisters;
}
namespace kodex::viewer {
class tviewer;
}

namespace kodex::cli {

// The act named on the command line as "number/year", optionally with the periodical's
// abbreviation ("12/1998 Sb."), or "#" and its identifier; 0 after writing to err why there is
// none (unknown, ambiguous, malformed).
qint32 findAct(const list::tregisters& regs, const QString& named, QTextStream& err);

// The day number of an ISO date (YYYY-MM-DD); 0 after writing a usage error to err.
int parseDay(const QString& text, QTextStream& err);

// The arguments of a command on one act version: the start-up switches, the words naming the
// act, and the --name=value options the command allows (--date or --version choose the version).
struct tactoptions {
    QStringList startup;
    QStringList act;
    std::optional<QString> date, version, output, depth, part, pdf;
};

// Splits arguments, taking of the --name=value options only those in allowed (names with the
// dashes); returns false after writing a usage error to err.
bool parseActOptions(const QStringList& arguments, const QStringList& allowed,
                     tactoptions& options, QTextStream& err);

// The data module, the tabs and the loader of one command on an act version, and the viewer the
// version was opened in. Questions are answered with their default button, which is what the
// commands do, as their help says.
class tactsession {
  public:
    explicit tactsession(QTextStream& err);
    ~tactsession();
    tactsession(const tactsession&) = delete;
    tactsession& operator=(const tactsession&) = delete;

    // Opens the act of options at --version, at --date or today; returns the exit code (0 when
    // viewer() holds the document, 1 work error, 2 usage error, each written to err).
    int open(const tactoptions& options, QTextStream& err);
    viewer::tviewer& viewer();
    qint32 act() const;
    db::Transaction& data();

  private:
    struct tstate;
    std::unique_ptr<tstate> d_;
};

// The part of the usage text that describes these commands.
QString viewerCommandsUsage();

// show -d=DIR ACT [--date=YYYY-MM-DD | --version=IDN] [--output=FILE]: the whole text of the
// version as the plain text export writes it. Returns the exit code (0, 1 work error, 2 usage).
int runShow(const QStringList& arguments, QTextStream& out, QTextStream& err);

// toc -d=DIR ACT [--date | --version] [--depth=N]: the rows of the table of contents, one per
// line, indented by two spaces per depth level above 1.
int runToc(const QStringList& arguments, QTextStream& out, QTextStream& err);

// check -d=DIR [--output=FILE]: the self-check of test mode (viewer/selfcheck.h), written as
// test mode writes its protocol, closing block included; its progress goes to err. A pending
// SIGINT, SIGTERM or SIGHUP (blocked by main) ends it between two items with the protocol
// saying so. Returns the status of the check: 0 passed, 1 findings, 2 not run or interrupted
// (usage errors included).
int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
