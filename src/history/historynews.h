// The work behind the three history windows, without windows: the latest changes of one act
// version against the versions before it, what is new in all acts (or in the shown ones) over
// a period of effective dates, and the history of one provision through the versions of its
// act. Each fills its tables of the temporary database (HNOVINKY, HNOVINKYV, HHLADINY and
// HZMENY) with the comparison of versioncompare.h and reads them back as rows for a grid, a
// printout or kodex-cli.
//
// Filling a table runs in transactions of its own on the temporary database: a failure rolls
// back silently and leaves the table as it was, which is what the windows then show.
#pragma once

#include <QString>
#include <vector>

#include "core/tsetofinteger.h"

namespace kodex::db {
class Database;
class Transaction;
}  // namespace kodex::db
namespace kodex::list {
class tregisters;
}

namespace kodex::history {

// The errors and the information the windows show.
extern const QString kVersionNotFound;    // "Novela nebyla nalezena"
extern const QString kNotAmended;         // "Předpis nebyl novelizován\r\nZměny lze ..."
extern const QString kProvisionNotFound;  // "Ustanovení nebylo nalezeno"

// The label of a kind of change: "Původní znění" for "A" (or "Nový předpis" where acts are
// listed as new), "Novela", "Oprava", "Úplné znění", "Zrušení", "???" for anything else.
QString kindLabel(QChar kind, bool newActs);

// ---- Latest changes in one act ----

// One entry of "Změny od:": a version record before the chosen one.
struct tlatestbase {
    qint32 changeEvent = 0;
    QString text;  // "<effective date>  -  <amendment label with prefix>"
};

enum class tlateststatus { ok, notFound, notAmended };

// The versions the latest changes of version idn may start from, oldest first: back from the
// record before idn's, over the records of the same act and day, to the first record of the
// act with an earlier day (the act's first record when there is none).
struct tlatestchoice {
    tlateststatus status = tlateststatus::notFound;
    std::vector<tlatestbase> bases;
};
tlatestchoice latestChangeBases(const list::tregisters& registers, qint32 idn);

// The result of comparing two versions for the latest changes.
struct tlatestresult {
    bool ok = false;  // both versions have a NOVELY row and a provision list
    qint32 oldDate = 0;
    qint32 newDate = 0;
    qint32 act = 0;         // KODEX of the new version
    qint32 causingAct = 0;  // NOVELA of the new version
    qint32 rows = 0;        // rows of HNOVINKY after the comparison
};

// Compares the whole act between versions oldIdn and newIdn of the data database (data
// active) and writes HNOVINKY in a transaction of its own on temp; a failure of that
// transaction is rolled back silently. When a version has no row or no list, nothing is
// written and ok is false. Raises db::Error for failures of the data database.
tlatestresult computeLatestChanges(db::Transaction& data, db::Database& temp, qint32 oldIdn,
                                   qint32 newIdn);

// A row of HNOVINKY with its path label.
struct tnewsrow {
    qint32 id = 0;
    qint32 idh = 0;
    qint32 idhx = 0;
    qint32 predchudce = 0;
    qint32 hierarchie = 0;
    QString zmena;
    QString nazev;  // path label of IDH without act and title, at most 240 characters
};
// The rows of HNOVINKY in ID order; data (active) gives the labels.
std::vector<tnewsrow> readNews(db::Database& temp, db::Transaction& data,
                               const list::tregisters& registers);

// ---- What is new ----

// Fills HNOVINKYV with every change event effective from..to whose causing act has an event of
// kind "A"; with shownOnly, only the events of acts in that set. Returns false when the filling
// failed and was rolled back (the table then keeps what it held). Failures of the deletion
// and of the data database are swallowed the same way.
bool fillWhatsNew(db::Transaction& data, db::Database& temp, const list::tregisters& registers,
                  qint32 from, qint32 to, const tsetofinteger* shownOnly);

struct twhatsnewrow {
    qint32 id = 0;  // the change event
    qint32 kodex = 0;
    qint32 novela = 0;
    QString nazev;
    qint32 cislo = 0;
    qint32 rok = 0;
    qint32 ucinnostod = 0;
    QChar druhZmeny;
    QString label;
    bool text = false;
    bool textx = false;
};

// The indexes of HNOVINKYV ("HUCINNOSTOD", "HNAZEVD", ...): true for a known name.
bool isWhatsNewIndex(const QString& index);
// The rows of HNOVINKYV in the order of index (HUCINNOSTOD when unknown).
std::vector<twhatsnewrow> readWhatsNew(db::Database& temp, const QString& index);
// The index after a click on a column title, given the one in force: the first click sorts
// dates and years descending and the other columns ascending, each further click reverses.
// column is "UCINNOSTOD", "ROK", "LABEL", "NAZEV" or "CISLO"; current for any other.
QString whatsNewIndexAfterClick(const QString& column, const QString& current);

// "Datum od:" for "Datum do:" to: the same day of the previous month, or its last day when that
// month is shorter.
qint32 monthBefore(qint32 to);

// ---- History of a provision ----

enum class thistorystatus { ok, notFound };

// Fills HHLADINY and HZMENY for the provision standing at level: every version of kind "A" or
// "N" with a wording of it, compared unit against unit with the version before; versions
// whose unit did not change are removed. notFound when level has no provision text (nothing
// is touched). A failure while the tables are filled rolls them back silently; ok is still
// returned. Raises db::Error for a failure of the first read.
thistorystatus fillProvisionHistory(db::Transaction& data, db::Database& temp, qint32 level);

struct tlevelrow {
    qint32 idn = 0;
    qint32 idnx = 0;
    qint32 hzacatek = 0;
    qint32 levell = 0;
    qint32 levelx = 0;
    bool zmena = false;
    QChar druhZmeny;
    qint32 faze = 0;
    qint32 ucinnostod = 0;
    QString nazev;
    qint32 cislo = 0;
    qint32 rok = 0;
    QString label;  // kind label ("Původní znění" for "A")
    QString part;   // "Část %d" when faze is above 1, else empty
};
// The rows of HHLADINY in LEVELL order (rows of one day in the order they were written).
std::vector<tlevelrow> readHistoryLevels(db::Database& temp);

struct tchangerow {
    qint32 id = 0;
    qint32 idn = 0;
    qint32 idh = 0;
    qint32 idhx = 0;
    qint32 predchudce = 0;
    qint32 hierarchie = 0;
    QString zmena;
    QString nazev;  // as tnewsrow::nazev
};
// The rows of HZMENY of version idn in the order they were written.
std::vector<tchangerow> readHistoryChanges(db::Database& temp, db::Transaction& data,
                                           const list::tregisters& registers, qint32 idn);

}  // namespace kodex::history
