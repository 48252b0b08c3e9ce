// Applying an update package to the data database, without windows: from an archive (.zip)
// holding the package description, the part descriptions and the part databases, or from one
// part database (.FDB). The dialog and kodex-cli both drive this engine and show what it
// reports.
//
// An archive is unpacked into the work folder and checked; its parts are merged in order in one
// transaction of the data database, committed only after the last part, so a failure in any
// part leaves the database as it was. The unpacked items are deleted again in every case.
#pragma once

#include <QString>
#include <functional>

#include "db/firebird.h"
#include "update/package.h"

namespace kodex::update {

// The messages the user reads.
QString notPackageMessage(const QString& archive);  // "Soubor \"%s\" není aktualizační ..."
QString nothingNewerMessage();                  // "Není dostupná žádná novější aktualizace"
QString failureMessage(const QString& detail);  // "Při aktualizaci se vyskytla chyba ..."
QString cancelledMessage();                     // "Aktualizace byla přerušena"

// What the engine tells whoever shows the run; every call may be left empty.
struct tupdatereport {
    std::function<void(const QString& caption)> caption;
    // The current step: done of total (per cent while unpacking, rows while merging).
    std::function<void(qint64 done, qint64 total)> partial;
    // Parts finished of the parts to apply.
    std::function<void(int done, int total)> parts;
    // Asked now and then; true stops unpacking (merging is never stopped half-way).
    std::function<bool()> cancelled;
};

struct tupdateoptions {
    QString workFolder;               // where an archive is unpacked; created when missing
    db::Credentials partCredentials;  // for attaching the part databases
    bool test = false;                // the package's test keys
    bool local = true;                // the data database is not reached through a server
    int ownBuild = kNoProgramBuild;   // the running program's build
};

enum class tupdateoutcome {
    applied,       // every offered part was merged and committed
    nothingNewer,  // the package does not apply (KATNUM, no parts, only a program for a server)
    notPackage,    // an archive without a readable package description
    cancelled,     // cancelled while unpacking: nothing applied
    failed,        // a failure while applying: nothing applied
};

struct tupdateresult {
    tupdateoutcome outcome = tupdateoutcome::failed;
    QString message;  // the text to show (empty for applied)
    int partsApplied = 0;
    bool programOffered = false;  // a newer program is in the package (installed elsewhere)
};

// Applies the package at source (an archive when its extension is ".zip", else one part
// database) to the database of data, which must be open and not in a transaction of the
// caller. Never raises: every failure is in the result, and after any outcome but applied the
// data database is as it was.
tupdateresult applyPackage(const QString& source, db::Database& data, const tupdateoptions& options,
                           const tupdatereport& report = {});

}  // namespace kodex::update
