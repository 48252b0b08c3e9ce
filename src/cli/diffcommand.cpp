// kodex-cli diff.
#include "cli/diffcommand.h"

#include <memory>
#include <optional>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "history/compareview.h"
#include "list/registers.h"
#include "list/tdata.h"

namespace kodex::cli {

namespace {

// The optionals tell a missing switch apart from an empty value. act collects every positional
// word, and the words are later joined with spaces.
struct tdiffargs {
    QStringList startup;
    QStringList act;
    std::optional<QString> from, to, level;
};

// Anything starting with "-" and longer than one character that is neither a start-up switch nor
// --from, --to or --level is rejected. A lone "-" becomes a word of the act. An act word and both
// --from and --to are required; --level is optional.
bool parseDiff(const QStringList& arguments, tdiffargs& a, QTextStream& err) {
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            a.startup << arg;
        } else if (arg.startsWith(QStringLiteral("--from="))) {
            a.from = arg.mid(7);
        } else if (arg.startsWith(QStringLiteral("--to="))) {
            a.to = arg.mid(5);
        } else if (arg.startsWith(QStringLiteral("--level="))) {
            a.level = arg.mid(8);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else {
            a.act << arg;
        }
    }
    if (a.act.isEmpty()) {
        err << "Chyba: chybí předpis (číslo/rok nebo #identifikátor)\n";
        return false;
    }
    if (!a.from || !a.to) {
        err << "Chyba: chybí volby --from=IDN a --to=IDN\n";
        return false;
    }
    return true;
}

// The level of the provision at level (a level of the old version) in the new version: the
// level of the same first wording within the new version's range, else level itself.
qint32 counterpartLevel(db::Transaction& data, qint32 level, const list::tversion& to) {
    db::Statement st(data);
    st.prepare(QStringLiteral(
        "select H2.ID from HLADINY H, USTANOVENI U, HLADINY H2, USTANOVENI U2 where H.ID=:ID and "
        "U.ID=H.USTANOVENI and H2.ID>=:HZACATEK and H2.ID<=:HKONEC and U2.ID=H2.USTANOVENI and "
        "U2.PREDCHUDCE=U.PREDCHUDCE order by H2.ID"));
    st.setInt(QStringLiteral("ID"), level);
    st.setInt(QStringLiteral("HZACATEK"), to.firstLevel);
    st.setInt(QStringLiteral("HKONEC"), to.lastLevel);
    st.execute();
    const qint32 found = st.next() ? qint32(st.getInt(0)) : level;
    st.close();
    return found;
}

}  // namespace

QString diffCommandUsage() {
    return QStringLiteral(
        "Příkaz diff: porovná dvě znění předpisu (nebo jednoho ustanovení)\n"
        "  kodex-cli diff -d=SLOŽKA PŘEDPIS --from=IDN --to=IDN [--level=IDH]\n"
        "  --from=IDN       staré znění (identifikátor změny)\n"
        "  --to=IDN         nové znění\n"
        "  --level=IDH      jen jednotka ustanovení této hladiny starého znění\n"
        "  Vypíše „Počet rozdílů: N“ a řádky porovnání: staré | nové, změny jako [-…-] a {+…+}.\n");
}

// Walks text character by character with one flag byte per character. A marker opens where a run
// of changed characters starts and closes where it ends. For text "abc" with flags 0,1,1 and
// markers "[-" and "-]" the result is "a[-bc-]". Padding up to kRowChars counts only text
// characters, not markers, so the " | " column is aligned only where the left half has no markers.
QString markedHalf(const QString& text, const std::uint8_t* flags, const QString& open,
                   const QString& close, bool pad) {
    QString out;
    bool inside = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const bool changed = (flags[k] & history::kFlagChanged) != 0;
        if (changed != inside) {
            out += changed ? open : close;
            inside = changed;
        }
        out += text[k];
    }
    // A changed run that reaches the end of the text still gets its closing marker.
    if (inside) out += close;
    if (pad && text.size() < history::kRowChars)
        out += QString(history::kRowChars - text.size(), QLatin1Char(' '));
    return out;
}

// Parsing and number errors exit 2. Failing to open the data, find the act, find either version,
// or a database error during the comparison each exit 1.
int runDiff(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tdiffargs a;
    if (!parseDiff(arguments, a, err)) return 2;
    int from = 0, to = 0, level = -1;
    if (!parseInteger(*a.from, from) || !parseInteger(*a.to, to)) {
        err << "Chyba: neplatné IDN\n";
        return 2;
    }
    // level stays -1 without --level, which means the whole act is compared. A given level must be
    // a positive integer.
    if (a.level && (!parseInteger(*a.level, level) || level <= 0)) {
        err << "Chyba: neplatná hladina " << *a.level << "\n";
        return 2;
    }
    tstreaminteraction interaction(err, tstreaminteraction::tanswer::defaultButton);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(a.startup, interaction, err);
    if (!module) return 1;
    const list::tregisters& regs = list::registers();
    // The act words are joined with single spaces, so "89" and "2012" given separately are looked
    // up as "89 2012".
    const qint32 act = findAct(regs, a.act.join(QLatin1Char(' ')), err);
    if (act == 0) return 1;
    const qint32 fromIndex = regs.versions.versionIndex(from);
    const qint32 toIndex = regs.versions.versionIndex(to);
    // Both IDNs must name versions, and both versions must belong to the act that was found.
    // Otherwise the comparison is not attempted.
    for (const qint32 index : {fromIndex, toIndex}) {
        if (index < 0 || regs.acts.at(regs.versions.at(index).act).id != act) {
            err << "Chyba: Novela nebyla nalezena\n";
            return 1;
        }
    }
    history::tcomparison comparison;
    try {
        history::tcompareparams params;
        params.oldIdn = from;
        params.newIdn = to;
        params.computeOnly = true;
        if (level > 0) {
            params.oldLevel = level;
            // The old level is given by the user, and the matching new level is looked up within
            // the target version's range.
            params.newLevel = counterpartLevel(module->tadata, level, regs.versions.at(toIndex));
        }
        if (!comparison.open(module->tadata, regs, params)) {
            err << "Chyba: Novela nebyla nalezena\n";
            return 1;
        }
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    out << "Počet rozdílů: " << comparison.differences() << "\n";
    const std::vector<history::tline>& rows = comparison.rows();
    for (int r = 0; r < int(rows.size()); ++r) {
        const history::tline& line = rows[size_t(r)];
        // A row with no text on either side is printed as an empty line.
        if (line.oldStart < 0 && line.newStart < 0) {
            out << "\n";
            continue;
        }
        const QString left = markedHalf(comparison.rowText(r, true), line.oldFlags.data(),
                                        QStringLiteral("[-"), QStringLiteral("-]"), true);
        const QString right = markedHalf(comparison.rowText(r, false), line.newFlags.data(),
                                         QStringLiteral("{+"), QStringLiteral("+}"), false);
        QString row = left + QStringLiteral(" | ") + right;
        while (row.endsWith(QLatin1Char(' '))) row.chop(1);
        out << row << "\n";
    }
    return 0;
}

}  // namespace kodex::cli
