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

// Deletes what was unpacked when the run ends, however it ends.
struct tunpacked {
    QString folder;
    std::vector<tarchiveitem> items;
    ~tunpacked() { removeUnpacked(folder, items); }
};

}  // namespace

QString notPackageMessage(const QString& archive) {
    return QStringLiteral("Soubor \"%1\" není aktualizační balíček programu Kodex").arg(archive);
}

QString nothingNewerMessage() { return QStringLiteral("Není dostupná žádná novější aktualizace"); }

QString failureMessage(const QString& detail) {
    return QStringLiteral("Při aktualizaci se vyskytla chyba\r\n\r\n%1").arg(detail);
}

QString cancelledMessage() { return QStringLiteral("Aktualizace byla přerušena"); }

tupdateresult applyPackage(const QString& source, db::Database& data, const tupdateoptions& options,
                           const tupdatereport& report) {
    tupdateresult result;
    const bool archive = QFileInfo(source).suffix().toLower() == QLatin1String("zip");
    db::Transaction tr(data);
    tunpacked unpacked;
    unpacked.folder = options.workFolder;
    try {
        tr.start();
        const int katnum = currentKatnum(tr);
        tpackageinfo package;
        QStringList parts;
        if (archive) {
            if (report.caption) report.caption(QStringLiteral("Příprava aktualizace"));
            bool stopped = false;
            unpacked.items = unpackArchive(source, options.workFolder, [&](int percent) {
                if (report.partial) report.partial(percent, 100);
                stopped = report.cancelled && report.cancelled();
                return !stopped;
            });
            if (stopped) {
                tr.rollback();
                result.outcome = tupdateoutcome::cancelled;
                result.message = cancelledMessage();
                return result;
            }
            const QString description =
                QDir(options.workFolder).absoluteFilePath(packageDescriptionName());
            try {
                if (!QFileInfo(description).isFile()) throw std::runtime_error("missing");
                package = readPackageDescription(description, options.test);
            } catch (const std::exception&) {
                tr.rollback();
                result.outcome = tupdateoutcome::notPackage;
                result.message = notPackageMessage(QFileInfo(source).fileName());
                return result;
            }
        } else {
            package.katnum = katnum;
            package.firstPart = 1;
            package.lastPart = 1;
        }
        const toffer offer = offerOf(package, katnum, options.ownBuild, options.local);
        result.programOffered = offer.program;
        if (!offer.dataParts) {
            tr.rollback();
            result.outcome = tupdateoutcome::nothingNewer;
            result.message = nothingNewerMessage();
            return result;
        }
        for (int n = 1; n <= package.lastPart; ++n)
            parts << (archive ? QDir(options.workFolder)
                                    .absoluteFilePath(partFileName(n, QStringLiteral(".FDB")))
                              : source);

        tpartmerger merger(tr, options.partCredentials);
        for (int n = 1; n <= parts.size(); ++n) {
            if (report.caption)
                report.caption(QStringLiteral("Aktualizace právních předpisů") +
                               counters(n, static_cast<int>(parts.size())));
            merger.merge(parts[n - 1], report.partial);
            if (report.parts) report.parts(n, static_cast<int>(parts.size()));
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

}  // namespace kodex::update
