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
#include <QUrl>
#include <functional>
#include <vector>

#include "db/firebird.h"
#include "update/archive.h"
#include "update/package.h"

namespace kodex::db {
class BulkWrites;
}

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
    // Asked now and then; true stops unpacking and fetching, and after the part being merged
    // stops an archive or part database from being applied (a merge is never stopped
    // half-way).
    std::function<bool()> cancelled;
};

struct tupdateoptions {
    QString workFolder;               // where an archive is unpacked; created when missing
    db::Credentials partCredentials;  // for attaching the part databases
    bool test = false;                // the package's test keys
    bool local = true;                // the data database is not reached through a server
    int ownBuild = kNoProgramBuild;   // the running program's build
    QUrl onlineBase;                  // the update server's folder ("https://host/aktualizace/")
    QByteArray publicKey;  // the publisher's Ed25519 key; empty: no program is ever offered
};

// The update server's folder from the machine's settings: "https://" + the host of the key
// "UpdateServer" + "/aktualizace/"; empty when no host is configured.
QUrl configuredOnlineBase();

enum class tupdateoutcome {
    ready,          // prepared: something is offered and waits to be applied
    applied,        // every offered part was merged and committed
    nothingNewer,   // the package does not apply (KATNUM, no parts, only a program for a server)
    notPackage,     // an archive without a readable package description
    noDescription,  // a part description could not be read (the message is the reader's own)
    cancelled,      // cancelled while unpacking, or while an archive or part database was
                    // merged: nothing applied
    failed,         // a failure while applying: nothing applied
};

struct tupdateresult {
    tupdateoutcome outcome = tupdateoutcome::failed;
    QString message;  // the text to show (empty for ready and applied)
    int partsApplied = 0;
    bool programOffered = false;  // a newer program is in the package (installed elsewhere)
    QString programFolder;        // preparedProgram(): where the verified program was unpacked
};

// One offered item of the list: a part with its description, or the program.
struct tofferedrow {
    QString date;
    QString description;
};

// One run over one package: preparation, then applying. What an archive unpacked is deleted
// when the run is destroyed.
class tupdaterun {
  public:
    // source: empty for the update server of options.onlineBase, an archive when its extension
    // is ".zip", else one part database. data must be
    // open and outlive the run; the caller has no transaction of its own running on it.
    tupdaterun(QString source, db::Database& data, tupdateoptions options,
               tupdatereport report = {});
    ~tupdaterun();
    tupdaterun(const tupdaterun&) = delete;
    tupdaterun& operator=(const tupdaterun&) = delete;

    // Reads the database's KATNUM, unpacks an archive and reads its descriptions, and decides
    // what is offered. ready when something is; otherwise the outcome and its message. Never
    // raises.
    tupdateresult prepare();
    // A part database is applied without waiting for the user.
    bool startsAtOnce() const { return !archive_ && !online_; }
    // The rows of the list, after a ready preparation: the program first when offered, then
    // the parts from the last down to part 1.
    const std::vector<tofferedrow>& offered() const { return rows_; }
    const tpackageinfo& package() const { return package_; }
    bool dataOffered() const { return offer_.dataParts; }
    bool programOffered() const { return offer_.program; }
    // True when the progress of the parts is worth showing (at least two parts from an archive).
    bool showsTotal() const {
        return (archive_ || online_) && offer_.dataParts && package_.lastPart >= 2;
    }

    // Merges parts 1 to the last in one transaction, committed after the last part; any
    // failure rolls everything back. On-line, every part is fetched, unpacked, merged and
    // committed before the next, so a failure keeps the parts finished before it
    // (partsApplied); a cancel while fetching or unpacking counts as such a failure. A cancel
    // reported while an archive's or part database's part is merged rolls everything back once
    // that part ends (cancelled). applied, cancelled, or failed with the message to show.
    // Never raises. Call only after prepare() gave ready.
    tupdateresult apply();

    // After a ready preparation that offers the program: obtains the program archive and its
    // signature (fetched on-line, from the work folder for an archive), verifies the signature
    // against options.publicKey and only then unpacks the archive into the work folder's
    // "program" folder. applied with programFolder, or failed (a bad or missing signature
    // included) with the message to show. Never raises.
    tupdateresult prepareProgram();

  private:
    QString source_;
    db::Database& data_;
    tupdateoptions options_;
    tupdatereport report_;
    bool archive_ = false;
    bool online_ = false;
    int katnum_ = -1;
    tpackageinfo package_;
    toffer offer_;
    std::vector<tofferedrow> rows_;
    std::vector<tarchiveitem> items_;

    void prepareOnline();
    tupdateresult applyOnline(db::Transaction& tr, const db::BulkWrites& bulk);
    QString fetchToWork(const QString& name, bool withProgress, int n, int of);
};

// Prepares and applies the package at source in one go (a run whose preparation is followed at
// once by applying). Never raises: every failure is in the result, and after any outcome but
// applied the data database is as it was.
tupdateresult applyPackage(const QString& source, db::Database& data, const tupdateoptions& options,
                           const tupdatereport& report = {});

}  // namespace kodex::update
