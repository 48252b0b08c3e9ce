// kodex-cli search.
#include "cli/searchcommand.h"

#include <map>
#include <memory>
#include <optional>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "cli/viewercommands.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "platform/cp1250.h"
#include "search/engine.h"
#include "search/searchindex.h"
#include "search/wordtokens.h"
#include "viewer/labels.h"
#include "viewer/storedtext.h"

namespace kodex::cli {

namespace {

// Collects the search arguments. scope starts as "all" and is checked only after every argument is
// read. options starts from the engine's defaults, and the flags below change only the fields they
// name. Words that are not options become the groups of words.
struct tsearchargs {
    QStringList startup;
    QStringList queries;
    std::optional<QString> date;
    QString scope = QStringLiteral("all");
    std::optional<QString> act;
    search::tsearchoptions options;
    bool tsv = false;
};

// Splits the arguments; returns false after writing a usage error.
bool parseSearch(const QStringList& arguments, tsearchargs& a, QTextStream& err) {
    // The engine's initial options, except that amendments are searched only on request and
    // the scope is chosen below.
    for (const QString& arg : arguments) {
        // The prefix lengths 7, 8 and 6 cut exactly "--date=", "--scope=" and "--act=", so
        // "--act=x" gives "x".
        if (isStartupArgument(arg)) {
            a.startup << arg;
        } else if (arg.startsWith(QStringLiteral("--date="))) {
            a.date = arg.mid(7);
        } else if (arg.startsWith(QStringLiteral("--scope="))) {
            a.scope = arg.mid(8);
        } else if (arg.startsWith(QStringLiteral("--act="))) {
            a.act = arg.mid(6);
        } else if (arg == QStringLiteral("--exact")) {
            a.options.typedFormOnly = true;
        } else if (arg == QStringLiteral("--all-versions")) {
            a.options.allVersions = true;
        } else if (arg == QStringLiteral("--no-footnotes")) {
            a.options.footnotes = false;
        } else if (arg == QStringLiteral("--comments")) {
            a.options.comments = true;
        } else if (arg == QStringLiteral("--with-amendments")) {
            a.options.skipAmendments = false;
        } else if (arg == QStringLiteral("--tsv")) {
            a.tsv = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else {
            a.queries << arg;
        }
    }
    // runSearch copies each group into engine.queries by its index without another check, so this
    // limit of three must hold.
    if (a.queries.size() > 3) {
        err << "Chyba: nejvýše tři skupiny slov\n";
        return false;
    }
    // The scope is resolved after the loop, so --scope and --act may come in any order.
    if (a.scope == QStringLiteral("all")) {
        a.options.scope = search::scopeAll;
    } else if (a.scope == QStringLiteral("filtered")) {
        a.options.scope = search::scopeFiltered;
    } else if (a.scope == QStringLiteral("act")) {
        a.options.scope = search::scopeOneAct;
        if (!a.act) {
            err << "Chyba: volba --scope=act potřebuje --act=PŘEDPIS\n";
            return false;
        }
    } else {
        err << "Chyba: neznámý rozsah " << a.scope << " (lze all, filtered, act)\n";
        return false;
    }
    // The pairing is checked both ways: act scope needs --act, and --act needs act scope.
    if (a.act && a.options.scope != search::scopeOneAct) {
        err << "Chyba: volba --act patří k --scope=act\n";
        return false;
    }
    return true;
}

// The decoded texts of levels, each read once.
class ttexts {
  public:
    // The statement is prepared once on the given transaction and executed again for each level
    // not yet cached, so the object must not outlive that transaction.
    explicit ttexts(db::Transaction& tr) : st_(tr) {
        st_.prepare(QStringLiteral(
            "select U.TEXT from HLADINY H, USTANOVENI U where H.ID=:IDH and H.USTANOVENI=U.ID"));
    }
    // Returns a reference into the map. std::map never moves its elements on insert, so earlier
    // references stay valid while more levels are read. A level without a row is cached as an
    // empty string and gets no CR LF.
    const QString& text(qint32 level) {
        auto found = texts_.find(level);
        if (found != texts_.end()) return found->second;
        st_.setInt(QStringLiteral("IDH"), level);
        st_.execute();
        QString text;
        if (st_.next()) text = viewer::decodeStoredText(st_.getBlob(0));
        st_.close();
        // The index counts a text as ending with CR LF, as the viewer shows it.
        if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
            text += QStringLiteral("\r\n");
        return texts_.emplace(level, text).first->second;
    }

  private:
    // The prepared query, rebound to a new IDH for each uncached level.
    db::Statement st_;
    // The decoded texts keyed by level id; each is read from the database once per ttexts object.
    std::map<qint32, QString> texts_;
};

// The word form as the index stores it: upper-cased, "?" where code page 1250 has no character.
QString storedForm(QStringView word) { return fromCp1250(toCp1250(search::wordKey(word))); }

// Writes one line per hit. The word is cut from the level's text at offset and length and passed
// through the index's stored form, so a character missing from code page 1250 shows as "?".
void printTsv(const std::vector<search::tvyskytyex>& result, ttexts& texts, QTextStream& out) {
    for (const search::tvyskytyex& x : result) {
        const QString& text = texts.text(x.idh);
        out << x.act << '\t' << x.idn << '\t' << x.idh << '\t' << x.offset << '\t' << x.wordno
            << '\t' << storedForm(QStringView(text).mid(x.offset, x.length)) << '\n';
    }
}

// Prints each block once, starting with the act label and the path label of the block's first
// level. The block's levels from blockstart to blockend are then printed with their hits marked.
// hit walks through the hits of the block as the levels advance, because both are in text order.
void printBlocks(const std::vector<search::tvyskytyex>& result, ttexts& texts, db::Transaction& tr,
                 const list::tregisters& regs, QTextStream& out) {
    // The final array is in text order, so the hits of one block follow each other.
    for (size_t i = 0; i < result.size();) {
        // Extends the run while blockstart and idn stay the same. For three hits in block 100 of
        // IDN 5 followed by a hit in block 104, the run is i=0 and end=3.
        size_t end = i;
        while (end < result.size() && result[end].blockstart == result[i].blockstart &&
               result[end].idn == result[i].idn)
            ++end;
        const search::tvyskytyex& first = result[i];
        out << '\n' << regs.acts.actLabel(first.act, true) << '\n';
        out << viewer::levelPathLabel(tr, regs, first.blockstart, false, false) << '\n';
        QString block;
        size_t hit = i;
        for (qint32 level = first.blockstart; level <= first.blockend; ++level) {
            QString text = texts.text(level);
            // Marks from the back so that the offsets before them stay valid.
            size_t last = hit;
            while (last < end && result[last].idh == level) ++last;
            // For "ab cd" with hits at 0 and 3, both of length 2, the marks go in at 5, 3, 2 and
            // then 0, giving "«ab» «cd»". Marking the first hit first would move the second hit's
            // offset by two.
            for (size_t k = last; k > hit; --k) {
                const search::tvyskytyex& x = result[k - 1];
                // A hit whose range lies outside the text is left unmarked rather than shifting
                // the marks.
                if (x.offset < 0 || x.offset + x.length > text.size()) continue;
                text.insert(x.offset + x.length, QStringLiteral("»"));
                text.insert(x.offset, QStringLiteral("«"));
            }
            // The next level starts after the hits of this one, so each hit is marked at most
            // once.
            hit = last;
            block += text;
        }
        // CR LF line ends become newlines, and a final newline is added when the block lacks one,
        // so the next block's blank separator line stays apart.
        block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out << block;
        if (!block.endsWith(QLatin1Char('\n'))) out << '\n';
        i = end;
    }
}

}  // namespace

QString searchCommandUsage() {
    return QStringLiteral(
        "Volby příkazu search (search [VOLBY] \"SLOVA\" [\"SLOVA2\" [\"SLOVA3\"]]):\n"
        "  -d=SLOŽKA          složka s daty (PREDPISY.FDB); bez ní složka programu\n"
        "  --date=RRRR-MM-DD  pracovní datum; bez něj dnešní den\n"
        "  --exact            jen zadaný tvar slov (bez něj všechny tvary)\n"
        "  --scope=ROZSAH     all (všechny předpisy, výchozí), filtered (výchozí filtr)\n"
        "                     nebo act (jeden předpis, s --act)\n"
        "  --act=PŘEDPIS      předpis jako u příkazu show\n"
        "  --all-versions     ve všech časových hladinách\n"
        "  --no-footnotes     bez poznámek pod čarou\n"
        "  --comments         i v redakčních poznámkách\n"
        "  --with-amendments  i v novelách\n"
        "  --tsv              řádek na výskyt: IDZ, IDN, IDH, OFFSET, WORDNO, SLOVO (tabulátory)\n"
        "Skupiny slov se spojují jako „nebo“. První řádek výstupu:\n"
        "  předpisů: A, bloků: B, skupin: G\n");
}

// The word count is summed over all groups, so an empty group passes parsing but a search whose
// groups all lack words is a usage error.
int runSearch(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tsearchargs a;
    if (!parseSearch(arguments, a, err)) return 2;
    int words = 0;
    for (const QString& query : a.queries) words += search::wordCount(query);
    if (words == 0) {
        err << "Chyba: Musíte zadat nějaké slovo\n";
        return 2;
    }
    int day = 0;
    if (a.date && (day = parseDay(*a.date, err)) == 0) return 2;

    tstreaminteraction interaction(err, tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> module = openDataModule(a.startup, interaction, err);
    if (!module) return 1;
    list::Tdata& data = *module;
    try {
        // The default filter is made current with the chosen day as its effective date and applied
        // over all acts before the scope is built; the filtered scope and the working day both
        // come from this filter.
        data.currentFilter = data.defaultFilterRec;
        data.currentFilter.ucinnost = day;
        data.applyCurrentFilter(list::kAllActsArea);
        const list::tregisters& regs = list::registers();
        search::tscopecontext context;
        context.workingDay = list::workingDay(data.currentFilter, data.today);
        // --act is resolved only when given. An unknown act ends with 1 here, before the engine is
        // set up.
        if (a.act && (context.listAct = findAct(regs, *a.act, err)) == 0) return 1;

        search::tsearchengine engine(data.tadata, regs);
        engine.options = a.options;
        engine.editorial = data.startup().editorial;
        engine.index = search::openSearchIndex(data.tadata, data.ddata.location());
        for (int i = 0; i < a.queries.size(); ++i) engine.queries[size_t(i)] = a.queries[i];
        // A result of 0 from buildScope stops the command with 1 before run is ever called.
        if (engine.buildScope(context) == 0) {
            err << "Chyba: Výsledkem zadaných podmínek je 0 předpisů k prohledání  (filtr + "
                   "hledání slov)\n";
            return 1;
        }
        engine.run();
        out << "předpisů: " << engine.actCount() << ", bloků: " << engine.blockCount()
            << ", skupin: " << engine.groupCount() << '\n';
        // The texts are read through the same transaction the engine searched in.
        ttexts texts(data.tadata);
        if (a.tsv)
            printTsv(engine.result(), texts, out);
        else
            printBlocks(engine.result(), texts, data.tadata, regs, out);
        // The warning goes to err, so the result lines on out stay parseable. It is given only
        // when not in editorial mode and the engine reports that it hit its group limit.
        if (!engine.editorial && engine.limitReached())
            err << QStringLiteral("Příliš mnoho vyhledaných slov - zobrazím jich pouze %1\n")
                       .arg(engine.groupLimit());
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kodex::cli
