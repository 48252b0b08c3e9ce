// kodex-cli changes, news and history.
#include "cli/historycommand.h"

#include <memory>
#include <optional>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "history/historynews.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/labels.h"

namespace kodex::cli {

namespace {

// Holds the arguments of changes, news and history as parseHistoryArgs leaves them. Startup
// arguments are kept apart for openDataModule, and the other words stay in their given order. The
// option fields hold raw text and are not validated here, so from, to and date stay unset when
// their option is absent.
struct thistoryargs {
    QStringList startup;
    QStringList positional;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> date;
    bool filtered = false;
};

// Splits the arguments, accepting the options named in allowed; false after a usage error.
bool parseHistoryArgs(const QStringList& arguments, const QStringList& allowed, thistoryargs& a,
                      QTextStream& err) {
    // Startup arguments are tested first, so they pass even though they are never listed in
    // allowed.
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            a.startup << arg;
            continue;
        }
        // The name is the text before the first '=' and the value is the text after it. For
        // "--from=12" that gives "--from" and "12"; for "--filtered" the value is empty.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const QString value = arg.section(QLatin1Char('='), 1);
        // A word that does not start with '-', or a lone "-", counts as positional and later
        // reaches findAct or the path match as it stands.
        if (!arg.startsWith(QLatin1Char('-')) || arg.size() == 1) {
            a.positional << arg;
        } else if (!allowed.contains(name)) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else if (name == QStringLiteral("--filtered")) {
            a.filtered = true;
        } else if (!arg.contains(QLatin1Char('='))) {
            err << "Chyba: volba " << name << " potřebuje hodnotu\n";
            return false;
        } else if (name == QStringLiteral("--from")) {
            a.from = value;
        } else if (name == QStringLiteral("--to")) {
            a.to = value;
        } else if (name == QStringLiteral("--date")) {
            a.date = value;
        }
    }
    return true;
}

// Turns an option's text into a version IDN after trimming spaces, so " 12 " gives 12. An absent
// option, text that is not a number, 0 and negative numbers all give the same message and false.
bool parseIdn(const std::optional<QString>& text, const char* option, qint32& idn,
              QTextStream& err) {
    bool ok = false;
    idn = text ? text->trimmed().toInt(&ok) : 0;
    if (!ok || idn <= 0) {
        err << "Chyba: volba " << option << " potřebuje identifikátor znění (kladné číslo)\n";
        return false;
    }
    return true;
}

}  // namespace

QString historyCommandsUsage() {
    return QStringLiteral(
        "Příkazy historie:\n"
        "  changes -d=SLOŽKA PŘEDPIS --from=IDN --to=IDN\n"
        "        změněná ustanovení mezi dvěma zněními předpisu, řádek na změnu:\n"
        "        ZMĚNA, IDH, IDHX, USTANOVENÍ (tabulátory)\n"
        "  news -d=SLOŽKA --from=RRRR-MM-DD --to=RRRR-MM-DD [--filtered]\n"
        "        co je nového v období účinnosti (--filtered: jen předpisy výchozího filtru)\n"
        "  history -d=SLOŽKA PŘEDPIS USTANOVENÍ [--date=RRRR-MM-DD]\n"
        "        historie ustanovení (např. \"§ 1, odst. 1\") ve znění platném k datu\n");
}

// Usage is checked fully (return 2) before the data module is opened, so a usage error never
// touches the database.
int runChanges(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    thistoryargs a;
    if (!parseHistoryArgs(arguments, {QStringLiteral("--from"), QStringLiteral("--to")}, a, err))
        return 2;
    if (a.positional.size() != 1) {
        err << "Chyba: zadejte jeden předpis\n";
        return 2;
    }
    qint32 from = 0, to = 0;
    if (!parseIdn(a.from, "--from", from, err) || !parseIdn(a.to, "--to", to, err)) return 2;

    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    // The scope is created right after the interaction and lives until the command returns, so it
    // covers the module's opening and all the work below.
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(a.startup, interaction, err);
    if (!module) return 1;
    list::Tdata& data = *module;
    const list::tregisters& regs = list::registers();
    const qint32 act = findAct(regs, a.positional.first(), err);
    // A result of 0 means no act was found, and the command ends with 1.
    if (act == 0) return 1;
    // Both versions are checked before anything is compared. versionIndex below 0 means an unknown
    // IDN. Otherwise the version's act index is mapped through acts to an act id, which must equal
    // act, so a version of another act fails with the same message plus its IDN.
    for (const qint32 idn : {from, to}) {
        const qint32 index = regs.versions.versionIndex(idn);
        if (index < 0 || regs.acts.at(regs.versions.at(index).act).id != act) {
            err << "Chyba: " << history::kVersionNotFound << " (" << idn << ")\n";
            return 1;
        }
    }
    try {
        // computeLatestChanges fills the rows in dtemp that readNews reads back below, so the two
        // calls must stay in this order on the same dtemp.
        const history::tlatestresult result =
            history::computeLatestChanges(data.tadata, data.dtemp, from, to);
        if (!result.ok) {
            err << "Chyba: " << history::kVersionNotFound << "\n";
            return 1;
        }
        // Each row is written as four fields separated by tabs; a row whose label contains a tab
        // would shift the columns.
        for (const history::tnewsrow& row : history::readNews(data.dtemp, data.tadata, regs))
            out << row.zmena << '\t' << row.idh << '\t' << row.idhx << '\t' << row.nazev << '\n';
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Takes no positional argument, and both period bounds are required before the data module is
// opened.
int runNews(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    thistoryargs a;
    if (!parseHistoryArgs(
            arguments,
            {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--filtered")}, a,
            err))
        return 2;
    if (!a.positional.isEmpty()) {
        err << "Chyba: neznámý argument " << a.positional.first() << "\n";
        return 2;
    }
    if (!a.from || !a.to) {
        err << "Chyba: zadejte --from=RRRR-MM-DD a --to=RRRR-MM-DD\n";
        return 2;
    }
    // parseDay returns 0 for text it cannot read, so 0 serves only as the failure mark here.
    const int from = parseDay(*a.from, err);
    if (from == 0) return 2;
    const int to = parseDay(*a.to, err);
    if (to == 0) return 2;

    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(a.startup, interaction, err);
    if (!module) return 1;
    list::Tdata& data = *module;
    list::tregisters& regs = list::registers();
    try {
        // With --filtered the default filter becomes current with its effective date set to today
        // and is applied over all acts first. fillWhatsNew then gets regs.shown as its
        // restriction; without the option it gets nullptr and no restriction.
        if (a.filtered) {
            data.currentFilter = data.defaultFilterRec;
            data.currentFilter.ucinnost = data.today;
            data.applyCurrentFilter(list::kAllActsArea);
        }
        if (!history::fillWhatsNew(data.tadata, data.dtemp, regs, from, to,
                                   a.filtered ? &regs.shown : nullptr)) {
            err << "Chyba: seznam změn nelze sestavit\n";
            return 1;
        }
        // The rows are read back from dtemp in the order of the column HUCINNOSTOD.
        for (const history::twhatsnewrow& r :
             history::readWhatsNew(data.dtemp, QStringLiteral("HUCINNOSTOD")))
            out << shortDate(r.ucinnostod) << '\t' << r.label << '\t' << r.cislo << '\t' << r.rok
                << '\t' << r.nazev << '\n';
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

int runHistory(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    thistoryargs a;
    if (!parseHistoryArgs(arguments, {QStringLiteral("--date")}, a, err)) return 2;
    // Exactly two words are required: the act and the path label, the latter quoted when it
    // contains spaces.
    if (a.positional.size() != 2) {
        err << "Chyba: zadejte předpis a ustanovení (např. \"§ 1, odst. 1\")\n";
        return 2;
    }
    int day = 0;
    // Without --date, day stays 0 and the version is looked up on data.today instead.
    if (a.date && (day = parseDay(*a.date, err)) == 0) return 2;

    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(a.startup, interaction, err);
    if (!module) return 1;
    list::Tdata& data = *module;
    const list::tregisters& regs = list::registers();
    const qint32 act = findAct(regs, a.positional.first(), err);
    if (act == 0) return 1;
    const QString path = a.positional.at(1).trimmed();
    try {
        const list::tversionref version =
            regs.versionOnDate(act, day != 0 ? day : data.today, false);
        if (!version.found) {
            err << "Chyba: Předpis nebyl nalezen\n";
            return 1;
        }
        qint32 level = 0;
        // Scans the levels of the chosen version from firstLevel to lastLevel and stops at the
        // first one whose path label is exactly the trimmed PATH. "§ 1, odst. 1" must match
        // character by character, spaces and comma included. A level of 0 after the loop means no
        // match.
        for (qint32 l = version.firstLevel; l <= version.lastLevel && level == 0; ++l)
            if (viewer::levelPathLabel(data.tadata, regs, l, false, false) == path) level = l;
        if (level == 0) {
            err << "Chyba: " << history::kProvisionNotFound << " (" << path << ")\n";
            return 1;
        }
        // Only the notFound status stops the command; any other status goes on to read the rows
        // fillProvisionHistory put into dtemp.
        if (history::fillProvisionHistory(data.tadata, data.dtemp, level) ==
            history::thistorystatus::notFound) {
            err << "Chyba: " << history::kProvisionNotFound << "\n";
            return 1;
        }
        const std::vector<history::tlevelrow> rows = history::readHistoryLevels(data.dtemp);
        // phased is computed over all rows before printing, so either every version line has the
        // part column or none does.
        bool phased = false;
        for (const history::tlevelrow& r : rows) phased = phased || r.faze > 1;
        for (const history::tlevelrow& r : rows) {
            out << r.label << '\t' << r.cislo << '\t' << r.rok << '\t';
            if (phased) out << r.part << '\t';
            out << r.nazev << '\t' << shortDate(r.ucinnostod) << '\n';
            // The changes of each version are looked up by its IDN and printed right after it,
            // each line starting with a tab to mark it as belonging to that version.
            for (const history::tchangerow& c :
                 history::readHistoryChanges(data.dtemp, data.tadata, regs, r.idn))
                out << '\t' << c.nazev << '\t' << c.zmena << '\n';
        }
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kodex::cli
