// kodex-cli backup, restore and notes.
#include "cli/userdatacommand.h"

#include <memory>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "core/helpers.h"
#include "db/firebird.h"
#include "list/tdata.h"
#include "userdata/backup.h"
#include "userdata/notes.h"

namespace kodex::cli {

namespace {

// Parsed arguments: startup options for openDataModule, the positional file names and the
// --replace flag.
struct tuserdataargs {
    QStringList startup;
    QStringList files;
    bool replace = false;
};

// Accepts --replace only when allowReplace is set (restore); elsewhere it is an unknown option.
// files is the exact number of positional arguments required, 1 for backup and restore, 0 for
// notes. A lone "-" counts as a file.
bool parse(const QStringList& arguments, bool allowReplace, int files, tuserdataargs& a,
           QTextStream& err) {
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            a.startup << arg;
        } else if (allowReplace && arg == QStringLiteral("--replace")) {
            a.replace = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else {
            a.files << arg;
        }
    }
    // The message depends on whether any file was expected at all.
    if (a.files.size() != files) {
        err << (files == 0 ? "Chyba: příkaz nemá žádné další argumenty\n"
                           : "Chyba: chybí soubor zálohy (právě jeden)\n");
        return false;
    }
    return true;
}

// Turns CR LF into LF and trims, so engine messages print without stray carriage returns or
// trailing blank lines.
QString plain(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return line.trimmed();
}

// A value on one line of the notes listing.
QString cell(QString text) {
    // Example: "a\tb\nc" becomes "a b c"; a tab or line break inside a value would otherwise split
    // the tab-separated record.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

}  // namespace

QString userDataCommandsUsage() {
    return QStringLiteral(
        "Příkazy uživatelských dat (pro uživatele, který příkaz spouští):\n"
        "  backup -d=SLOŽKA SOUBOR              zazálohuje poznámky a záložky do SOUBOR\n"
        "  restore -d=SLOŽKA SOUBOR [--replace] obnoví poznámky a záložky ze zálohy; existující\n"
        "                                       poznámku přepíše jen s --replace\n"
        "  notes -d=SLOŽKA                      vypíše poznámky: KODEX, CESTA, NAZEV, ZMENA a\n"
        "                                       první řádek textu oddělené tabulátorem\n");
}

// Usage errors return 2 before the database is opened; only db::Error is turned into exit code 1.
// Questions raised while opening the module are answered No.
int runBackup(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tuserdataargs a;
    if (!parse(arguments, false, 1, a, err)) return 2;
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> data = openDataModule(a.startup, interaction, err);
    if (!data) return 1;
    try {
        const userdata::tbackupcounts counts =
            userdata::backupUserData(data->dprofile, data->uid, a.files.first());
        out << plain(userdata::backupMessage(counts)) << "\n";
    } catch (const db::Error& e) {
        err << "Chyba: " << plain(e.message()) << "\n";
        return 1;
    }
    return 0;
}

int runRestore(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tuserdataargs a;
    if (!parse(arguments, true, 1, a, err)) return 2;
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> data = openDataModule(a.startup, interaction, err);
    if (!data) return 1;
    // Copied so the callback captures a plain bool by value.
    const bool replace = a.replace;
    try {
        const userdata::tbackupcounts counts = userdata::restoreUserData(
            data->dprofile, data->uid, a.files.first(), [&err, replace](const QString& question) {
                err << "Dotaz: " << plain(question) << "\n"
                    << (replace ? "Odpověď: Ano\n" : "Odpověď: Ne\n");
                return replace;
            });
        out << plain(userdata::restoreMessage(counts)) << "\n";
    } catch (const db::Error& e) {
        err << "Chyba: " << plain(e.message()) << "\n";
        return 1;
    }
    return 0;
}

int runNotes(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tuserdataargs a;
    if (!parse(arguments, false, 0, a, err)) return 2;
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> data = openDataModule(a.startup, interaction, err);
    if (!data) return 1;
    try {
        userdata::tnotes notes(data->dprofile, data->uid);
        // tnoteorder::none keeps the order in which rows returns them.
        for (const userdata::tnoterow& row : notes.rows(userdata::tnoteorder::none)) {
            // A note that cannot be loaded still gets a line, with an empty text column.
            const std::optional<userdata::tnote> note = notes.load(row.key);
            const QString text = note ? userdata::notePlainText(note->text) : QString();
            // Text up to the first CR LF; text without one is taken whole, and cell then turns any
            // bare LF into a space.
            const QString firstLine = text.section(QStringLiteral("\r\n"), 0, 0);
            // A change time of 0 gives an empty column instead of a converted date.
            const QString changed =
                row.changed == 0
                    ? QString()
                    : dateTimeOfNumber(row.changed).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The act is written as it stands; the three text values pass through cell so they
            // stay in their columns.
            out << row.key.act << '\t' << cell(row.key.path) << '\t' << cell(row.name) << '\t'
                << changed << '\t' << cell(firstLine) << '\n';
        }
    } catch (const db::Error& e) {
        err << "Chyba: " << plain(e.message()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kodex::cli
