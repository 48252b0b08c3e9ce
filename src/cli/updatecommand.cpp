// kodex-cli update.
#include "cli/updatecommand.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "core/databases.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/tdata.h"
#include "update/sharedupdate.h"
#include "update/updaterun.h"

namespace kodex::cli {

QString updateCommandUsage() {
    return QStringLiteral(
        "Volby příkazu update (použije aktualizační balíček na databázi PREDPISY.FDB):\n"
        "  kodex-cli update -d=SLOŽKA [-s=SERVER] [--test] BALÍČEK | --online[=URL]\n"
        "  BALÍČEK          archiv .zip celého balíčku, jinak jedna databáze části (.FDB)\n"
        "  --online[=URL]   stáhne balíček ze složky URL aktualizačního serveru (bez URL\n"
        "                   https://SERVER/aktualizace/ podle klíče UpdateServer nastavení)\n"
        "  --test           použije testovací klíče popisu balíčku\n");
}

// Parses the arguments in one pass, then opens the data module, creates a private work folder and
// runs the update engine inside applyWithWriteAccess; the outcome becomes the exit code. Usage
// errors return 2 before any database is opened.
int runUpdate(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList startupArgs;
    QString package;
    bool test = false;
    bool online = false;
    QUrl onlineBase;
    // Arguments that isStartupArgument accepts are kept for openDataModule; the first argument
    // without a dash is the package and a second one is refused.
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            startupArgs << arg;
        } else if (arg == QStringLiteral("--test")) {
            test = true;
        } else if (arg == QStringLiteral("--online")) {
            online = true;
        } else if (arg.startsWith(QStringLiteral("--online="))) {
            online = true;
            // mid(9) skips the nine characters of "--online="; a missing trailing slash is added
            // to the path, so a folder given as /aktualizace becomes /aktualizace/.
            onlineBase = QUrl(arg.mid(9));
            if (!onlineBase.path().endsWith(QLatin1Char('/')))
                onlineBase.setPath(onlineBase.path() + QLatin1Char('/'));
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return 2;
        } else if (package.isEmpty()) {
            package = arg;
        } else {
            err << "Chyba: nadbytečný argument " << arg << "\n";
            return 2;
        }
    }
    // True when both a package and --online are given or when neither is, the two cases that leave
    // no single source.
    if (online == !package.isEmpty()) {
        err << "Chyba: zadejte buď aktualizační balíček, nebo volbu --online\n\n"
            << updateCommandUsage();
        return 2;
    }
    // Only a local package is checked here; on-line there is no file yet.
    if (!online && !QFileInfo(package).isFile()) {
        err << "Chyba: soubor " << QDir::toNativeSeparators(package) << " neexistuje\n";
        return 1;
    }

    // Every question raised while opening the module is answered No.
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    // A null module means the opening failed and has already been reported, so only the exit code
    // is left to set.
    const std::unique_ptr<list::Tdata> module = openDataModule(startupArgs, interaction, err);
    if (!module) return 1;
    list::Tdata& data = *module;

    // Every run unpacks into a folder of its own below the work folder, so that two runs never
    // mix their parts; the folder goes with the run.
    QDir().mkpath(data.startup().workFolder);
    // QTemporaryDir replaces XXXXXX with a unique name and creates only that last level, which is
    // why the work folder itself is made first.
    QTemporaryDir work(QDir(data.startup().workFolder).filePath(QStringLiteral("update-XXXXXX")));
    if (!work.isValid()) {
        err << "Chyba: pracovní složku aktualizace nelze vytvořit\n";
        return 1;
    }
    update::tupdateoptions options;
    options.workFolder = work.path();
    options.partCredentials = defaultCredentials();
    options.test = test;
    options.local = data.locations.local;
    // An explicit --online=URL takes precedence; with a plain --online the URL stays empty and the
    // configured base is used.
    options.onlineBase = onlineBase.isEmpty() ? update::configuredOnlineBase() : onlineBase;

    update::tupdatereport report;
    QString caption;
    int lastPercent = -1;
    // Each new caption resets lastPercent, so the percentages of a stage start afresh.
    report.caption = [&](const QString& text) {
        caption = text;
        lastPercent = -1;
        err << text << "\n" << Qt::flush;
    };
    report.partial = [&](qint64 done, qint64 total) {
        // done * 100 is computed in 64 bits and divided as integers: 37 of 200 gives 18; a total
        // of 0 counts as finished.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        // A line is printed only when the tens digit changes, or for 100: after 18, 19 is skipped
        // and 23 printed. As -1 / 10 is 0 in C++, values 0 to 9 right after a caption are skipped
        // too.
        if (percent / 10 == lastPercent / 10 && percent != 100) return;
        // Keeps 100 from being printed twice.
        if (percent == lastPercent) return;
        lastPercent = percent;
        err << "  " << percent << " %\n" << Qt::flush;
    };

    // A shared collection's database is switched to read-write for the while (administrators
    // only).
    const update::tupdateresult result = update::applyWithWriteAccess(
        data.ddata, data.tadata, data.locations.data, data.connection.credentials,
        data.locations.local, [&] {
            // Runs inside applyWithWriteAccess; on-line the package path is passed empty and
            // options.onlineBase names the source, while a local package goes as an absolute path.
            return update::applyPackage(online ? QString() : QFileInfo(package).absoluteFilePath(),
                                        data.ddata, options, report);
        });
    // Only applied yields 0; every other outcome gives 1, including nothingNewer, which is shown
    // as information rather than as an error.
    switch (result.outcome) {
        case update::tupdateoutcome::applied:
            out << "Aktualizace proběhla v pořádku (částí: " << result.partsApplied << ")\n";
            return 0;
        case update::tupdateoutcome::nothingNewer:
            interaction.information(result.message);
            return 1;
        case update::tupdateoutcome::ready:
        case update::tupdateoutcome::noDescription:
        case update::tupdateoutcome::notPackage:
        case update::tupdateoutcome::cancelled:
        case update::tupdateoutcome::failed:
            interaction.error(result.message);
            // On-line, the parts finished before the failure stay applied.
            if (result.partsApplied > 0)
                err << "Použité části zůstávají: 1 až " << result.partsApplied << "\n";
            return 1;
    }
    return 1;
}

}  // namespace kodex::cli
