// kodex-cli info.
#include "cli/infocommand.h"

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "sidewin/actinfo.h"

namespace kodex::cli {

QString infoCommandUsage() {
    return QStringLiteral(
        "Příkaz info -d=SLOŽKA PŘEDPIS [--date=RRRR-MM-DD | --version=IDN]:\n"
        "  vypíše informace k předpisu: stránku Obecné a seznamy novel, prováděcích,\n"
        "  novelizovaných, prováděných a zrušených předpisů, jak je ukazuje okno\n"
        "  „Informace k předpisu“. Bez --version se použije znění platné k datu\n"
        "  (bez --date k dnešnímu dni).\n");
}

// Parses its arguments by hand. Every word that is neither a startup argument nor an option is
// part of the act, and the words are joined with single spaces, so "89/2012" "Sb." becomes
// "89/2012 Sb.". All usage errors return 2 before the database is opened.
int runInfo(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList startup;
    QStringList act;
    QString date;
    QString version;
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            startup << arg;
        } else if (arg.startsWith(QStringLiteral("--date="))) {
            date = arg.section(QLatin1Char('='), 1);
        } else if (arg.startsWith(QStringLiteral("--version="))) {
            version = arg.section(QLatin1Char('='), 1);
        } else if (arg.startsWith(QLatin1Char('-'))) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return 2;
        } else {
            act << arg;
        }
    }
    if (act.isEmpty()) {
        err << "Chyba: chybí předpis (číslo/rok nebo #identifikátor)\n";
        return 2;
    }
    // Both options choose the version, so giving both is a usage error instead of letting one
    // silently win.
    if (!date.isEmpty() && !version.isEmpty()) {
        err << "Chyba: volby --date a --version nelze použít zároveň\n";
        return 2;
    }
    int day = 0;
    if (!date.isEmpty() && (day = parseDay(date, err)) == 0) return 2;
    int idn = 0;
    // Only the number's form is checked here. Whether the IDN exists and belongs to the act is
    // decided after the registers are loaded.
    if (!version.isEmpty() && !parseInteger(version, idn)) {
        err << "Chyba: neplatné IDN " << version << "\n";
        return 2;
    }
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::defaultButton);
    tinteractionscope scope(interaction);
    std::unique_ptr<list::Tdata> data = openDataModule(startup, interaction, err);
    if (!data) return 1;
    const list::tregisters& regs = list::registers();
    const qint32 actId = findAct(regs, act.join(QLatin1Char(' ')), err);
    if (actId == 0) return 1;
    // The day defaults to today and is passed to build even when --version chose the version.
    if (day == 0) day = data->today;
    if (version.isEmpty()) {
        // Without --version, the version is the changeEvent of the act's version valid on the day.
        idn = regs.versionOnDate(actId, day, false).changeEvent;
    } else {
        const qint32 index = regs.versions.versionIndex(idn);
        // An IDN that is unknown or belongs to another act is not reported here; it becomes 0. A
        // false from build then gives the not-found message.
        if (index < 0 || regs.acts.at(regs.versions.at(index).act).id != actId) idn = 0;
    }
    sidewin::tactinfo info;
    try {
        if (!info.build(data->tadata, regs, idn, day)) {
            interaction.error(QStringLiteral("Novela nebyla nalezena"));
            return 1;
        }
    } catch (const db::Error& e) {
        interaction.error(e.message());
        return 1;
    }
    out << sidewin::infoPageCaption(sidewin::kInfoGeneral) << "\n";
    for (const sidewin::tinfoline& line : info.general)
        if (line.visible) out << line.label << " " << line.value << "\n";
    if (info.amendment) {
        out << "Účinnost od: " << info.versionFrom << "\n"
            << "Ve znění novely: " << info.versionCitation << "\n"
            << info.versionTitle << "\n";
    }
    int active = 0;
    // The pages are those shown when the dialog opens on its general page; the general page is
    // skipped because it was printed above.
    for (const int page : info.pagesShown(sidewin::kInfoGeneral, active)) {
        if (page == sidewin::kInfoGeneral) continue;
        QString text = info.listText(page);
        // The list text uses CR LF line ends, which are turned into plain newlines for the stream.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out << "\n"
            << sidewin::infoPageCaption(page) << "\n"
            << info.countLabel(page) << " " << info.countValue(page) << "\n"
            << text;
    }
    return 0;
}

}  // namespace kodex::cli
