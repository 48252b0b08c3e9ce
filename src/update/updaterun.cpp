// The update engine.
#include "update/updaterun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "db/readonly.h"
#include "platform/settings.h"
#include "search/searchindex.h"
#include "update/archive.h"
#include "update/fetch.h"
#include "update/occurrencemerge.h"
#include "update/partmerge.h"
#include "update/signature.h"

namespace kodex::update {

namespace {

// Deletes what an archive unpacked. The database layer leaves a lock file beside every part
// database it attached; it goes with the part, so the work folder is left empty.
void removeUnpackedParts(const QString& folder, const std::vector<tarchiveitem>& items) {
    // For each unpacked item that is a file whose name ends in ".FDB" in any case, the matching
    // "<name>.lock" beside it is deleted, e.g. "x.fdb" loses "x.fdb.lock". Folders and other files
    // have no lock file.
    for (const tarchiveitem& item : items)
        if (!item.folder && item.name.endsWith(QLatin1String(".FDB"), Qt::CaseInsensitive))
            QFile::remove(QDir(folder).absoluteFilePath(item.name) + QStringLiteral(".lock"));
    removeUnpacked(folder, items);
}

// Gives a caption's " n/of" suffix only when both numbers are positive. For example, counters(2,
// 5) gives " 2/5", while the (0, 0) passed by the unnumbered fetches gives an empty string, so the
// caption stays bare.
QString counters(int n, int of) {
    return n > 0 && of > 0 ? QStringLiteral(" %1/%2").arg(n).arg(of) : QString();
}

// The message of whatever failed, for the failure box.
QString describe(std::exception_ptr failure) {
    // Rethrowing lets the catch clauses pick the message by the exception's type. They are tried
    // in order, so a listed type wins over std::exception if it also derives from it. Anything not
    // matched by any clause becomes "Neznámá chyba".
    try {
        std::rethrow_exception(failure);
    } catch (const PartError& e) {
        return e.message();
    } catch (const ListError& e) {
        return e.message();
    } catch (const ArchiveError& e) {
        return e.message();
    } catch (const db::Error& e) {
        return e.message();
    } catch (const FetchError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Neznámá chyba");
    }
}

}  // namespace

QString notPackageMessage(const QString& archive) {
    return QStringLiteral("Soubor \"%1\" není aktualizační balíček programu Kodex").arg(archive);
}

QString nothingNewerMessage() { return QStringLiteral("Není dostupná žádná novější aktualizace"); }

QString failureMessage(const QString& detail) {
    // The detail follows the heading after one blank line, with the same "\r\n" line ends used by
    // the other messages.
    return QStringLiteral("Při aktualizaci se vyskytla chyba\r\n\r\n%1").arg(detail);
}

QString cancelledMessage() { return QStringLiteral("Aktualizace byla přerušena"); }

// The merge committed, but the system could not write the file through to the disk.
QString notWrittenThrough(const QString& location) {
    // The location is shown with the platform's own separators.
    return QStringLiteral(
               "Změny byly zapsány do databáze, ale soubor %1 se nepodařilo uložit "
               "na disk. Zkontrolujte volné místo a stav disku.")
        .arg(QDir::toNativeSeparators(location));
}

QUrl configuredOnlineBase() {
    const QString host = systemValue(QStringLiteral("UpdateServer")).toString().trimmed();
    if (host.isEmpty()) return {};
    return QUrl(QStringLiteral("https://") + host + QStringLiteral("/aktualizace/"));
}

// Downloads the named file from options_.onlineBase, writes the whole body into the work folder
// and returns its full path. The caption and progress are reported only when withProgress is set.
QString tupdaterun::fetchToWork(const QString& name, bool withProgress, int n, int of) {
    if (withProgress && report_.caption)
        report_.caption(QStringLiteral("Stahování aktualizace") + counters(n, of));
    // When the server gives no total (negative), got is also passed as the total. The callback
    // returns false once cancelled() reports true.
    const QByteArray body = fetchFile(options_.onlineBase, name, [&](qint64 got, qint64 total) {
        if (withProgress && report_.partial) report_.partial(got, total < 0 ? got : total);
        return !(report_.cancelled && report_.cancelled());
    });
    // The work folder is created when missing. If that fails, the open below fails and raises
    // instead.
    QDir().mkpath(options_.workFolder);
    const QString path = QDir(options_.workFolder).absoluteFilePath(name);
    QFile file(path);
    // A short write counts as a failure, so a truncated body is never returned as a fetched file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size())
        throw FetchError(QStringLiteral("Soubor %1 nelze zapsat").arg(path));
    return path;
}

void tupdaterun::prepareOnline() {
    // The package is taken as built for this database; whatever cannot be fetched or read
    // leaves no parts and no program, so nothing newer is found.
    package_.katnum = katnum_;
    // Part 1 to part 0 is an empty range. It stays so whenever the description cannot be fetched
    // or read.
    package_.firstPart = 1;
    package_.lastPart = 0;
    // No server is configured, so the empty package stands.
    if (options_.onlineBase.isEmpty()) return;
    try {
        // The description is fetched without progress and read with the test keys when
        // options_.test is set. The downloaded copy is deleted once it has been read.
        const QString path = fetchToWork(packageDescriptionName(), false, 0, 0);
        const tpackageinfo read = readPackageDescription(path, options_.test);
        QFile::remove(path);
        // Only the part count and the program fields are taken over. katnum and firstPart keep the
        // values set above, so the package always counts as built for this database's KATNUM.
        package_.lastPart = read.lastPart;
        package_.programVersion = read.programVersion;
        package_.programDate = read.programDate;
        package_.programBuild = read.programBuild;
    } catch (const std::exception&) {
    }
}

tupdaterun::tupdaterun(QString source, db::Database& data, tupdateoptions options,
                       tupdatereport report)
    : source_(std::move(source)),
      data_(data),
      options_(std::move(options)),
      report_(std::move(report)) {
    // An empty source means the update server. A source whose extension is "zip" in any case, e.g.
    // "Update.ZIP", is an archive. Anything else, e.g. "part.FDB", is a single part database.
    online_ = source_.isEmpty();
    archive_ = !online_ && QFileInfo(source_).suffix().toLower() == QLatin1String("zip");
}

// items_ is filled only when prepare unpacked an archive. For on-line runs and part databases it
// is empty, and nothing is deleted here.
tupdaterun::~tupdaterun() { removeUnpackedParts(options_.workFolder, items_); }

tupdateresult tupdaterun::prepare() {
    tupdateresult result;
    try {
        {
            // KATNUM is read in a short transaction of its own and committed at once. This way no
            // transaction is held on data_ while unpacking or fetching.
            db::Transaction tr(data_);
            tr.start();
            katnum_ = currentKatnum(tr);
            tr.commit();
        }
        if (archive_) {
            if (report_.caption) report_.caption(QStringLiteral("Příprava aktualizace"));
            bool stopped = false;
            // stopped records the last answer of cancelled(), so after the call a stopped unpack
            // can be told apart from a finished one.
            items_ = unpackArchive(source_, options_.workFolder, [&](int percent) {
                if (report_.partial) report_.partial(percent, 100);
                stopped = report_.cancelled && report_.cancelled();
                return !stopped;
            });
            if (stopped) {
                result.outcome = tupdateoutcome::cancelled;
                result.message = cancelledMessage();
                return result;
            }
            const QString description =
                QDir(options_.workFolder).absoluteFilePath(packageDescriptionName());
            try {
                // A missing description is thrown into the same catch as an unreadable one, so
                // both give notPackage, naming only the archive's file name.
                if (!QFileInfo(description).isFile()) throw std::runtime_error("missing");
                package_ = readPackageDescription(description, options_.test);
            } catch (const std::exception&) {
                result.outcome = tupdateoutcome::notPackage;
                result.message = notPackageMessage(QFileInfo(source_).fileName());
                return result;
            }
        } else if (online_) {
            prepareOnline();
        } else {
            // A single part database is taken as built for this KATNUM and as exactly one part, 1
            // to 1.
            package_.katnum = katnum_;
            package_.firstPart = 1;
            package_.lastPart = 1;
        }
        // Without the publisher's key a program could not be trusted, so none is offered.
        tpackageinfo judged = package_;
        // Only the copy handed to offerOf loses its build. package_ keeps the real build, so
        // package() still shows it.
        if (options_.publicKey.isEmpty()) judged.programBuild = -1;
        offer_ = offerOf(judged, katnum_, options_.ownBuild, options_.local);
        result.programOffered = offer_.program;
        // programOffered is already set in the result, even when nothing applies.
        if (!offer_.applies()) {
            result.outcome = tupdateoutcome::nothingNewer;
            result.message = nothingNewerMessage();
            return result;
        }
        // rows_ is rebuilt from scratch on each preparation.
        rows_.clear();
        if (offer_.program)
            rows_.push_back(
                {package_.programDate,
                 QStringLiteral("Program Kodex verze %1").arg(package_.programVersion)});
        if (offer_.dataParts) {
            // Parts are listed from the last down. With lastPart 3 the rows are parts 3, 2, 1,
            // after the program row if there is one.
            for (int n = package_.lastPart; n >= 1; --n) {
                tofferedrow row;
                // For a single part database no description is read, so its one row has an empty
                // date and description.
                if (archive_ || online_) {
                    try {
                        const QString name = partFileName(n, QStringLiteral(".ini"));
                        // On-line, each part's ".ini" is fetched and deleted after reading. For an
                        // archive, it is read from the unpacked work folder.
                        const QString path = online_
                                                 ? fetchToWork(name, false, 0, 0)
                                                 : QDir(options_.workFolder).absoluteFilePath(name);
                        const tpartinfo info = readPartDescription(path);
                        if (online_) QFile::remove(path);
                        row = {info.date, info.description};
                    } catch (const FetchError& e) {
                        result.outcome = tupdateoutcome::noDescription;
                        result.message = e.message();
                        return result;
                    } catch (const std::exception& e) {
                        result.outcome = tupdateoutcome::noDescription;
                        result.message = QString::fromUtf8(e.what());
                        return result;
                    }
                }
                rows_.push_back(row);
            }
        }
        result.outcome = tupdateoutcome::ready;
        return result;
    } catch (...) {
        // Anything else, such as a database error while reading KATNUM, becomes failed with the
        // failure heading.
        result.outcome = tupdateoutcome::failed;
        result.message = failureMessage(describe(std::current_exception()));
        return result;
    }
}

tupdateresult tupdaterun::apply() {
    tupdateresult result;
    result.programOffered = offer_.program;
    // With nothing but a program offered, no data is touched and the result is applied with
    // partsApplied 0.
    if (!offer_.dataParts) {
        result.outcome = tupdateoutcome::applied;
        return result;
    }
    // For an archive, part n is the unpacked "<part n>.FDB" in the work folder. Otherwise source_
    // is used, and since lastPart is 1 for a part database this is one entry. applyOnline does not
    // use this list.
    QStringList parts;
    for (int n = 1; n <= package_.lastPart; ++n)
        parts << (archive_ ? QDir(options_.workFolder)
                                 .absoluteFilePath(partFileName(n, QStringLiteral(".FDB")))
                           : source_);
    // The search index is dropped before any part is merged, whatever the merge's outcome.
    search::dropSearchIndex(data_.location());
    // Forced writes would wait for the disk on every page the merge writes, which takes many
    // times longer than the merge itself. The caller's attachment writes as it was opened, so
    // the merge then runs in one of its own.
    db::BulkWrites bulk(data_, data_.location(), options_.partCredentials, options_.local);
    db::Database own;
    // When bulk writes are active, the merge runs in a separate attachment opened with the part
    // credentials. If that cannot be opened, the result is failed before any transaction starts.
    if (bulk.active()) {
        try {
            own.open(data_.location(), options_.partCredentials);
        } catch (const db::Error& e) {
            result.outcome = tupdateoutcome::failed;
            result.message = failureMessage(e.message());
            return result;
        }
    }
    // The transaction belongs to the separate attachment when bulk writes are active, and to the
    // caller's database otherwise.
    db::Transaction tr(bulk.active() ? own : data_);
    if (online_) return applyOnline(tr, bulk);
    // Nothing is committed before the last part, so a cancel that arrives while a part is
    // merged is honoured when that part ends: everything is rolled back, as the message says.
    const auto stopped = [&] { return report_.cancelled && report_.cancelled(); };
    try {
        tr.start();
        tpartmerger merger(tr, options_.partCredentials);
        // n counts from 1 for the captions and the parts report, so the path is parts[n - 1].
        for (int n = 1; n <= parts.size(); ++n) {
            if (report_.caption)
                report_.caption(QStringLiteral("Aktualizace právních předpisů") +
                                counters(n, static_cast<int>(parts.size())));
            // The merge reports its rows through the same partial callback as unpacking.
            merger.merge(parts[n - 1], report_.partial);
            if (report_.parts) report_.parts(n, static_cast<int>(parts.size()));
            // Cancel is checked only after a part is merged and reported. Rolling back discards
            // every part merged so far, not just the last.
            if (stopped()) {
                tr.rollback();
                result.outcome = tupdateoutcome::cancelled;
                result.message = cancelledMessage();
                return result;
            }
        }
        tr.commit();
        own.close();
        // A failed write-through raises after the commit. The catch below then reports it as
        // failed, with a message saying the changes are already in the database.
        if (!bulk.finish()) throw db::Error(notWrittenThrough(data_.location()));
        result.outcome = tupdateoutcome::applied;
        result.partsApplied = static_cast<int>(parts.size());
        return result;
    } catch (...) {
        // The detail is taken before the rollback. A failing rollback is swallowed, so it cannot
        // replace the original error.
        const QString detail = describe(std::current_exception());
        try {
            if (tr.isActive()) tr.rollback();
        } catch (...) {
        }
        result.outcome = tupdateoutcome::failed;
        result.message = failureMessage(detail);
        return result;
    }
}

tupdateresult tupdaterun::applyOnline(db::Transaction& tr, const db::BulkWrites& bulk) {
    tupdateresult result;
    result.programOffered = offer_.program;
    const int last = package_.lastPart;
    try {
        tr.start();
        tpartmerger merger(tr, options_.partCredentials);
        for (int n = 1; n <= last; ++n) {
            const QString archive = partFileName(n, QStringLiteral(".zip"));
            std::vector<tarchiveitem> unpacked;
            const QString work = options_.workFolder;
            // cleanUp deletes the part's unpacked items and its downloaded zip. It runs on failure
            // (before rethrowing) and on success (before the commit), so the work folder holds at
            // most one part at a time.
            const auto cleanUp = [&] {
                removeUnpackedParts(work, unpacked);
                QFile::remove(QDir(work).absoluteFilePath(archive));
            };
            try {
                const QString saved = fetchToWork(archive, true, n, last);
                if (report_.caption)
                    report_.caption(QStringLiteral("Příprava aktualizace") + counters(n, last));
                bool stopped = false;
                unpacked = unpackArchive(saved, work, [&](int percent) {
                    if (report_.partial) report_.partial(percent, 100);
                    stopped = report_.cancelled && report_.cancelled();
                    return !stopped;
                });
                // A cancel during unpacking is raised as a FetchError. The run then ends as
                // failed, with the cancel text as the detail, and not as cancelled.
                if (stopped) throw FetchError(cancelledMessage());
                if (report_.caption)
                    report_.caption(QStringLiteral("Aktualizace právních předpisů") +
                                    counters(n, last));
                merger.merge(QDir(work).absoluteFilePath(partFileName(n, QStringLiteral(".FDB"))),
                             report_.partial);
            } catch (...) {
                cleanUp();
                throw;
            }
            cleanUp();
            // Every finished part stays applied, whatever happens to the next.
            tr.commitRetaining();
            // If the disk did not take the committed part, the run raises. partsApplied is set
            // only after this check.
            if (!bulk.sync()) throw db::Error(notWrittenThrough(data_.location()));
            // If part 3 of 5 fails while fetching, parts 1 and 2 stay committed and the result
            // reports partsApplied 2.
            result.partsApplied = n;
            if (report_.parts) report_.parts(n, last);
        }
        tr.commit();
        result.outcome = tupdateoutcome::applied;
        return result;
    } catch (...) {
        // The rollback undoes only the part in progress since the last commitRetaining.
        const QString detail = describe(std::current_exception());
        try {
            if (tr.isActive()) tr.rollback();
        } catch (...) {
        }
        result.outcome = tupdateoutcome::failed;
        result.message = failureMessage(detail);
        return result;
    }
}

tupdateresult tupdaterun::prepareProgram() {
    tupdateresult result;
    result.programOffered = offer_.program;
    try {
        // A ".zip" source is never empty, so archive_ and online_ are equal only when both are
        // false, i.e. for a single part database. That case, like a package without a program, is
        // refused here.
        if (!offer_.program || archive_ == online_)
            throw FetchError(QStringLiteral("Balíček nenabízí program"));
        const QString name = programArchiveName();
        const QString signatureName = name + QStringLiteral(".sig");
        const QDir work(options_.workFolder);
        // On-line, the archive is fetched with progress and the signature without. For an archive,
        // both are expected among the files already unpacked into the work folder.
        const QString archive =
            online_ ? fetchToWork(name, true, 0, 0) : work.absoluteFilePath(name);
        const QString signature = online_ ? fetchToWork(signatureName, false, 0, 0)
                                          : work.absoluteFilePath(signatureName);
        QFile archiveFile(archive), signatureFile(signature);
        // A missing archive and a missing signature give the same message.
        if (!archiveFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly))
            throw FetchError(QStringLiteral("Balíček neobsahuje podepsaný archiv programu"));
        // Both files are read whole into memory and checked against the publisher's key. Unpacking
        // happens only after a match.
        if (!verifySignature(archiveFile.readAll(), signatureFile.readAll(), options_.publicKey))
            throw FetchError(QStringLiteral("Podpis archivu programu neodpovídá klíči vydavatele"));
        archiveFile.close();
        const QString folder = work.absoluteFilePath(QStringLiteral("program"));
        if (report_.caption) report_.caption(QStringLiteral("Příprava aktualizace"));
        // This unpack cannot be cancelled, because the callback always returns true.
        unpackArchive(archive, folder, [&](int percent) {
            if (report_.partial) report_.partial(percent, 100);
            return true;
        });
        // Only the on-line downloads are deleted here. An archive's copies are among items_ and go
        // when the run is destroyed.
        if (online_) {
            QFile::remove(archive);
            QFile::remove(signature);
        }
        result.outcome = tupdateoutcome::applied;
        result.programFolder = folder;
        return result;
    } catch (...) {
        result.outcome = tupdateoutcome::failed;
        result.message = failureMessage(describe(std::current_exception()));
        return result;
    }
}

tupdateresult applyPackage(const QString& source, db::Database& data, const tupdateoptions& options,
                           const tupdatereport& report) {
    tupdaterun run(source, data, options, report);
    const tupdateresult prepared = run.prepare();
    if (prepared.outcome != tupdateoutcome::ready) return prepared;
    // The program-only outcome keeps the preparation's programOffered flag.
    if (!run.dataOffered()) {
        // Only a program: kodex-cli installs no programs.
        tupdateresult result = prepared;
        result.outcome = tupdateoutcome::nothingNewer;
        result.message = nothingNewerMessage();
        return result;
    }
    return run.apply();
}

}  // namespace kodex::update
