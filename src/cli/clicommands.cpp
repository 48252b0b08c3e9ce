// kodex-cli commands.
#include "cli/clicommands.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include "cli/historycommand.h"
#include "cli/diffcommand.h"
#include "cli/outputcommand.h"
#include "cli/infocommand.h"
#include "cli/modecommand.h"
#include "cli/searchcommand.h"
#include "cli/streaminteraction.h"
#include "cli/userdatacommand.h"
#include "cli/updatecommand.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "db/readonly.h"
#include "core/startup.h"
#include "history/comparecheck.h"
#include "list/tdata.h"

namespace kodex::cli {

namespace {

// The general part of the help: the command list and the switches of list. It is printed through
// kUsage, never alone.
const char* const kListUsage =
    "Použití: kodex-cli PŘÍKAZ [VOLBY]\n"
    "\n"
    "Příkazy:\n"
    "  list      vypíše předpisy seznamu, které projdou výchozím filtrem\n"
    "  show      vypíše celý text předpisu v jednom znění\n"
    "  toc       vypíše obsah předpisu v jednom znění\n"
    "  check     provede samokontrolu dat jako testovací režim (protokol)\n"
    "  search    vyhledá slova v textech předpisů\n"
    "  changes   vypíše ustanovení změněná mezi dvěma zněními předpisu\n"
    "  news      vypíše, co je nového ve všech předpisech za období\n"
    "  history   vypíše historii jednoho ustanovení\n"
    "  diff      porovná dvě znění předpisu\n"
    "  export    zapíše text nebo obsah předpisu do souboru jako export programu\n"
    "  print     vytiskne celý text předpisu do souboru PDF\n"
    "  info      vypíše informace k předpisu (novely, prováděcí předpisy, ...)\n"
    "  backup    zazálohuje poznámky a záložky uživatele\n"
    "  restore   obnoví poznámky a záložky uživatele ze zálohy\n"
    "  notes     vypíše poznámky uživatele\n"
    "  update    použije aktualizační balíček na data\n"
    "  mode      vypíše nebo přepne režim databáze (pouze pro čtení)\n"
    "  help      vypíše tuto nápovědu (také --help)\n"
    "\n"
    "Volby příkazu list:\n"
    "  -d=SLOŽKA        složka s daty (PREDPISY.FDB); bez ní složka programu\n"
    "  -s=SERVER        databázový server (\"*\": profil v dokumentech uživatele)\n"
    "  --date=RRRR-MM-DD  pracovní datum; bez něj dnešní den\n"
    "  --all            filtr „Zobrazit vše“ místo výchozího filtru\n"
    "  --order=INDEX    pořadí seznamu (např. INAZEV, ICISLO, IROK); výchozí IROKD\n"
    "  --output=SOUBOR  zapíše seznam do souboru jako export programu\n";

// The full help, built once at static initialization by joining this text with each command
// module's usage text, separated by blank lines. It goes to out for help and to err when the
// command is missing or unknown, or when list gets an unknown switch.
const QString kUsage = QString::fromUtf8(kListUsage) + QLatin1Char('\n') + viewerCommandsUsage() +
                       QLatin1Char('\n') + searchCommandUsage() + QLatin1Char('\n') +
                       historyCommandsUsage() + QLatin1Char('\n') + diffCommandUsage() +
                       QLatin1Char('\n') + outputCommandsUsage() + QLatin1Char('\n') +
                       infoCommandUsage() + QLatin1Char('\n') +
                       userDataCommandsUsage() + QLatin1Char('\n') +
                       updateCommandUsage() + QLatin1Char('\n') + modeCommandUsage();

// Raw values of list's switches. An empty string means the switch was not given: no date keeps day
// 0, no order falls back to kDefaultOrder, and no output writes the list to out.
struct tlistoptions {
    QString date;
    bool all = false;
    QString order;
    QString output;
};

// Checks the local data folder before the databases are touched, so that the user reads what
// is wrong with the folder rather than the database engine's view of it.
QString checkDataFolder(const tstartup& startup) {
    // Only a local folder is checked. With -s= naming a server other than "*", the data are not
    // read from startup.dataFolder, so an empty result lets the start go on.
    QString server;
    startup.commandLine.value(QStringLiteral("s"), server);
    if (!server.isEmpty() && server != QStringLiteral("*")) return {};
    // The checks run from the folder down to the database file, and the first one that fails is
    // the message returned.
    const QFileInfo folder(startup.dataFolder);
    const QString name = QDir::toNativeSeparators(startup.dataFolder);
    if (!folder.exists() || !folder.isDir())
        return QStringLiteral("Složka s daty %1 neexistuje.").arg(name);
    if (!folder.isReadable() || !folder.isExecutable())
        return QStringLiteral("Složku s daty %1 nelze číst.").arg(name);
    const QString data = startup.dataFolder + QStringLiteral("/PREDPISY.FDB");
    if (!QFileInfo::exists(data))
        return QStringLiteral("Ve složce %1 není databáze předpisů PREDPISY.FDB.").arg(name);
    // A database in read-only mode is read without write access (a collection shared by all).
    const bool readOnly = db::isReadOnlyDatabaseFile(data);
    // A database in read-only mode needs only read permission. Any other database must be both
    // readable and writable, otherwise opening it for work would fail later inside the engine.
    if (!QFileInfo(data).isReadable() || (!readOnly && !QFileInfo(data).isWritable()))
        return QStringLiteral("Databázi předpisů %1 nelze otevřít pro čtení a zápis.")
            .arg(QDir::toNativeSeparators(data));
    // A folder the user cannot write is a shared collection: the profile goes to the user's own
    // folder (core/sharedcollection.h).
    return {};
}

// Every switch and the date and order are checked before the data module is opened, so a usage
// error returns 2 without touching the databases. After that it applies the filter and writes the
// list to out or to a file.
int runList(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tlistoptions opts;
    QStringList startupArgs;
    for (const QString& arg : arguments) {
        // The value starts right after the prefix: "--date=" has 7 characters, so mid(7) is the
        // date, and likewise 8 for "--order=" and 9 for "--output=".
        if (arg.startsWith(QStringLiteral("--date="))) {
            opts.date = arg.mid(7);
        } else if (arg == QStringLiteral("--all")) {
            opts.all = true;
        } else if (arg.startsWith(QStringLiteral("--order="))) {
            // The order is trimmed and upper-cased, so "--order= irok" is checked as "IROK".
            opts.order = arg.mid(8).trimmed().toUpper();
        } else if (arg.startsWith(QStringLiteral("--output="))) {
            opts.output = arg.mid(9);
        } else if (isStartupArgument(arg)) {
            startupArgs << arg;
        } else {
            err << "Chyba: neznámá volba " << arg << "\n\n" << kUsage;
            return 2;
        }
    }
    int day = 0;
    if (!opts.date.isEmpty()) {
        // The format is strict: a month or day written with one digit gives an invalid date and
        // exit 2.
        const QDate date = QDate::fromString(opts.date, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            err << "Chyba: neplatné datum " << opts.date << " (očekává se RRRR-MM-DD).\n";
            return 2;
        }
        // The day number replaces ucinnost in the chosen filter further down; with no --date it
        // stays 0.
        day = dayNumber(date);
    }
    // The order must be one of tactlist::orderNames, and the error message lists them all.
    if (!opts.order.isEmpty() && !list::tactlist::orderNames().contains(opts.order)) {
        err << "Chyba: neznámé pořadí " << opts.order
            << "; lze použít: " << list::tactlist::orderNames().join(QStringLiteral(", ")) << "\n";
        return 2;
    }

    // Questions of the data module are answered No.
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(startupArgs, interaction, err);
    // A null module means the reason was already written, so only the exit code is left to return.
    if (!module) return 1;
    list::Tdata& data = *module;
    try {
        // The filter record is copied first and then its ucinnost is overwritten. The order is set
        // before applyCurrentFilter runs over kAllActsArea.
        data.currentFilter = opts.all ? data.showAllFilterRec : data.defaultFilterRec;
        data.currentFilter.ucinnost = day;
        data.setOrder(opts.order.isEmpty() ? list::tactlist::kDefaultOrder : opts.order);
        data.applyCurrentFilter(list::kAllActsArea);
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }

    // Standard output gets the LF-separated text. The file gets listAsText encoded in the system
    // code page.
    if (opts.output.isEmpty()) {
        out << data.list->listAsTextLf();
        return 0;
    }
    QFile file(opts.output);
    const QByteArray bytes =
        QStringEncoder(QStringConverter::System).encode(data.list->listAsText());
    // Failing to open, writing fewer bytes than encoded, or failing to flush is reported with
    // QFile's errorString, and the command exits 1.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        err << "Chyba: soubor " << QDir::toNativeSeparators(opts.output)
            << " nelze zapsat: " << file.errorString() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Only the prefixes are compared, case-sensitively: -d=, /d=, -s=, /s=, -D= and -S=.
bool isStartupArgument(const QString& arg) {
    return arg.startsWith(QStringLiteral("-d=")) || arg.startsWith(QStringLiteral("/d=")) ||
           arg.startsWith(QStringLiteral("-s=")) || arg.startsWith(QStringLiteral("/s=")) ||
           arg.startsWith(QStringLiteral("-D=")) || arg.startsWith(QStringLiteral("-S="));
}

std::unique_ptr<list::Tdata> openDataModule(const QStringList& startupArgs,
                                            tinteraction& interaction, QTextStream& err) {
    // Start-up errors arrive as std::exception from compute and are written to err, with nullptr
    // returned.
    tstartup startup;
    try {
        startup = tstartup::compute(startupArgs);
    } catch (const std::exception& e) {
        err << "Chyba: " << QString::fromStdString(e.what()) << "\n";
        return nullptr;
    }
    // The start-up settings are stored as the current ones before the folder check and before the
    // module is created.
    tstartup::current() = startup;
    if (const QString problem = checkDataFolder(startup); !problem.isEmpty()) {
        err << "Chyba: " << problem << "\n";
        return nullptr;
    }
    list::tdatasettings settings;
    // A command must leave the user's stored state unchanged, so saving at exit and usage counting
    // are both off.
    settings.saveAtExit = false;
    settings.countUsage = false;
    auto data = std::make_unique<list::Tdata>(startup, interaction, nullptr, settings);
    // When create fails, its reason has gone through interaction.
    if (!data->create()) return nullptr;
    return data;
}

// The first argument picks the command, and each handler gets the remaining arguments through
// mid(1).
int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString command = arguments.first();
    // Asking for help is not an error: the text goes to out and the exit code is 0.
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") ||
        command == QStringLiteral("help")) {
        out << kUsage;
        return 0;
    }
    if (command == QStringLiteral("list")) return runList(arguments.mid(1), out, err);
    if (command == QStringLiteral("show")) return runShow(arguments.mid(1), out, err);
    if (command == QStringLiteral("toc")) return runToc(arguments.mid(1), out, err);
    if (command == QStringLiteral("check")) {
        // The version comparison check is registered only for check, just before the self-check
        // runs.
        history::registerVersionComparisonCheck();
        return runCheck(arguments.mid(1), out, err);
    }
    if (command == QStringLiteral("search")) return runSearch(arguments.mid(1), out, err);
    if (command == QStringLiteral("changes")) return runChanges(arguments.mid(1), out, err);
    if (command == QStringLiteral("news")) return runNews(arguments.mid(1), out, err);
    if (command == QStringLiteral("history")) return runHistory(arguments.mid(1), out, err);
    if (command == QStringLiteral("diff")) return runDiff(arguments.mid(1), out, err);
    if (command == QStringLiteral("export")) return runExport(arguments.mid(1), out, err);
    if (command == QStringLiteral("print")) return runPrint(arguments.mid(1), out, err);
    if (command == QStringLiteral("info")) return runInfo(arguments.mid(1), out, err);
    if (command == QStringLiteral("backup")) return runBackup(arguments.mid(1), out, err);
    if (command == QStringLiteral("restore")) return runRestore(arguments.mid(1), out, err);
    if (command == QStringLiteral("notes")) return runNotes(arguments.mid(1), out, err);
    if (command == QStringLiteral("update")) return runUpdate(arguments.mid(1), out, err);
    if (command == QStringLiteral("mode")) return runMode(arguments.mid(1), out, err);
    // An unknown command is a usage error: message and full help on err, exit 2.
    err << "Chyba: neznámý příkaz " << command << "\n\n" << kUsage;
    return 2;
}

}  // namespace kodex::cli
