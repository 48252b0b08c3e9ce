// What the viewer engine needs of the rest of the program: the data database, the registers
// of acts and versions, the two dates every opening depends on, and the optional pieces that
// only some callers have (the test-mode protocol, the usage counters). Progress goes to the
// current progress of core/progress.h, questions and errors to the current interaction.
//
// The engine takes them as one record instead of reaching for process-wide objects, so that
// kodex-cli, the self-check and the tests run it over whatever database they opened.
#pragma once

#include <QtGlobal>

namespace kodex {
class tprotocol;
class tusagecounters;
namespace db {
class Transaction;
}
namespace list {
class tregisters;
}
}  // namespace kodex

namespace kodex::viewer {

class tstatementcache;

struct tviewercontext {
    // The data database's transaction; active while the engine uses it.
    db::Transaction* data = nullptr;
    const list::tregisters* registers = nullptr;
    // The system date at start-up: decides whether an act is in force "today".
    qint32 today = 0;
    // The working date of the act list: the date "open act at date" tests and shows.
    qint32 workingDate = 0;
    // The protocol in test mode; nullptr otherwise.
    tprotocol* protocol = nullptr;
    // The usage counters to count into; nullptr counts nothing.
    tusagecounters* counters = nullptr;
    // Prepared statements over data that a job opening many versions keeps; nullptr prepares
    // every statement anew (viewer/statements.h).
    tstatementcache* statements = nullptr;

    bool testMode() const { return protocol != nullptr; }
    // Counts a usage event when counters are given.
    void count(int code) const;
};

}  // namespace kodex::viewer
