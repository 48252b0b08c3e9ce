// The update engine.
#include "update/updaterun.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "update/archive.h"
#include "update/occurrencemerge.h"
#include "update/partmerge.h"

namespace kodex::update {

namespace {

QString counters(int n, int of) {
    return n > 0 && of > 0 ? QStringLiteral(" %1/%2").arg(n).arg(of) : QString();
}

// The message of whatever failed, for the failure box.
QString describe(std::exception_ptr failure) {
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
    return QStringLiteral("Při aktualizaci se vyskytla chyba\r\n\r\n%1").arg(detail);
}

QString cancelledMessage() { return QStringLiteral("Aktualizace byla přerušena"); }

tupdaterun::tupdaterun(QString source, db::Database& data, tupdateoptions options,
                       tupdatereport report)
    : source_(std::move(source)),
      data_(data),
      options_(std::move(options)),
      report_(std::move(report)) {
    archive_ = QFileInfo(source_).suffix().toLower() == QLatin1String("zip");
}

tupdaterun::~tupdaterun() { removeUnpacked(options_.workFolder, items_); }

tupdateresult tupdaterun::prepare() {
    tupdateresult result;
    try {
        {
            db::Transaction tr(data_);
            tr.start();
            katnum_ = currentKatnum(tr);
            tr.commit();
        }
        if (archive_) {
            if (report_.caption) report_.caption(QStringLiteral("Příprava aktualizace"));
            bool stopped = false;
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
                if (!QFileInfo(description).isFile()) throw std::runtime_error("missing");
                package_ = readPackageDescription(description, options_.test);
            } catch (const std::exception&) {
                result.outcome = tupdateoutcome::notPackage;
                result.message = notPackageMessage(QFileInfo(source_).fileName());
                return result;
            }
        } else {
            package_.katnum = katnum_;
            package_.firstPart = 1;
            package_.lastPart = 1;
        }
        offer_ = offerOf(package_, katnum_, options_.ownBuild, options_.local);
        result.programOffered = offer_.program;
        if (!offer_.applies()) {
            result.outcome = tupdateoutcome::nothingNewer;
            result.message = nothingNewerMessage();
            return result;
        }
        rows_.clear();
        if (offer_.program)
            rows_.push_back(
                {package_.programDate,
                 QStringLiteral("Program Kodex verze %1").arg(package_.programVersion)});
        if (offer_.dataParts) {
            for (int n = package_.lastPart; n >= 1; --n) {
                tofferedrow row;
                if (archive_) {
                    try {
                        const tpartinfo info = readPartDescription(
                            QDir(options_.workFolder)
                                .absoluteFilePath(partFileName(n, QStringLiteral(".ini"))));
                        row = {info.date, info.description};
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
        result.outcome = tupdateoutcome::failed;
        result.message = failureMessage(describe(std::current_exception()));
        return result;
    }
}

tupdateresult tupdaterun::apply() {
    tupdateresult result;
    result.programOffered = offer_.program;
    if (!offer_.dataParts) {
        result.outcome = tupdateoutcome::applied;
        return result;
    }
    QStringList parts;
    for (int n = 1; n <= package_.lastPart; ++n)
        parts << (archive_ ? QDir(options_.workFolder)
                                 .absoluteFilePath(partFileName(n, QStringLiteral(".FDB")))
                           : source_);
    db::Transaction tr(data_);
    try {
        tr.start();
        tpartmerger merger(tr, options_.partCredentials);
        for (int n = 1; n <= parts.size(); ++n) {
            if (report_.caption)
                report_.caption(QStringLiteral("Aktualizace právních předpisů") +
                                counters(n, static_cast<int>(parts.size())));
            merger.merge(parts[n - 1], report_.partial);
            if (report_.parts) report_.parts(n, static_cast<int>(parts.size()));
        }
        tr.commit();
        result.outcome = tupdateoutcome::applied;
        result.partsApplied = static_cast<int>(parts.size());
        return result;
    } catch (...) {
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

tupdateresult applyPackage(const QString& source, db::Database& data, const tupdateoptions& options,
                           const tupdatereport& report) {
    tupdaterun run(source, data, options, report);
    const tupdateresult prepared = run.prepare();
    if (prepared.outcome != tupdateoutcome::ready) return prepared;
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
