// The filter of the act list: the record tfilterrec, its text form and storage in the profile
// table FILTR, the tests a SEZNAM row must pass, and the evaluation that fills the set of shown
// acts and writes each act's position within the chosen area of law into PORADI.
//
// The filter's date is the working date of the whole program (the version of an act shown
// anywhere is the one valid on it), which is why the record survives from one run to the next.
// The evaluation runs on every change of the filter, so it reads SEZNAM once in ID order,
// merges the area's members by a second sorted cursor, and writes PORADI only where the value
// actually changes: every row starts with 0, the position outside any area. Over the list's rows
// in memory it writes nothing at all: the list carries the numbers to the table when the table
// is read again (tactlist::writeOrder()).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::list {

class tactlist;
class tregisters;

// The known periodicals as (name, code) pairs in code order, blank names already left out.
using tperiodicals = std::vector<std::pair<QString, qint32>>;

struct tfilterrec {
    double ucinnost = 0;  // working date as a day number; 0 = today; >= 73051 a text date
    qint32 cislood = 0;   // bounds of number and year, 0 = no bound
    qint32 cislodo = 0;
    qint32 rokod = 0;
    qint32 rokdo = 0;
    QString nazev;          // words the title must contain, in order
    qint32 sada = 0;        // area of law, 0 = all acts
    bool sadauziv = false;  // sada names an area of the user (profile) rather than the publisher's
    bool platne = true;
    bool platnepred = false;
    bool platnepo = false;
    bool oznacene = false;
    bool novely = false;
    bool provadecky = true;
    QString periodikum;  // accepted periodical codes, each followed by a backslash

    bool operator==(const tfilterrec& other) const = default;
};

// The filter of the button "Výchozí filtr": date 0, no bounds, acts in force, implementing acts
// but no amendments, and those of the periodicals 1, 2 and 3 that exist, in list order.
tfilterrec defaultFilter(const tperiodicals& periodicals);
// The filter of the button "Zobrazit vše": the default with all three date conditions,
// amendments, implementing acts and every periodical.
tfilterrec showAllFilter(const tperiodicals& periodicals);

// The working day of the filter: its date, or today when the date is 0.
qint32 workingDay(const tfilterrec& filter, qint32 today);

// ---- Text form ----

// One "key=value" line per field, each ended by CR LF, in field order; "Ucinnost" only when the
// date is not 0, as whole days since 30 December 1899; Booleans as -1 and 0.
QString filterToText(const tfilterrec& filter);
// Applies the lines of text over filter: exact-case keys, unknown keys ignored, values that do
// not convert leave their field alone, a last line without CR LF is ignored. Booleans take any
// whole number (not 0 is true) or True/False in any case.
void applyFilterText(const QString& text, tfilterrec& filter);
// The stored text read over the default filter with the date set to today.
tfilterrec filterFromText(const QString& text, const tfilterrec& defaults, qint32 today);

// ---- Storage in FILTR (profile database) ----

// The user's filter stored under name, read over the default filter with today's date; the
// default with today's date when there is none. profile must be active. A database error rolls
// profile back (the caller restarts it) and gives the default with today's date.
tfilterrec loadFilter(db::Transaction& profile, qint32 uid, const QString& name,
                      const tfilterrec& defaults, qint32 today);
// Stores filter under name for the user: a new row gets VYTVORENI and ZMENA = now, an existing
// one ZMENA = now (now as a fractional day number, see dateTimeNumber()). profile must be
// active; nothing is committed. A database error rolls profile back and passes on.
void saveFilter(db::Transaction& profile, qint32 uid, const QString& name, const tfilterrec& filter,
                double now);

// ---- Row tests ----

// `platne`: in force on day. Before the open-end date: from <= day <= to (0 = no bound);
// for a text date: from is exactly day.
bool inForceOn(qint32 day, qint32 from, qint32 to);
// `platnepred`: repealed before day. Before the open-end date: 1 <= to <= day - 1; for a text
// date: to is exactly day.
bool repealedBefore(qint32 day, qint32 to);
// `platnepo`: in force only after day. Before the open-end date: day <= from - 1 (from - 1
// only for real dates), or from is 0; for a text date: never.
bool inForceOnlyAfter(qint32 day, qint32 from);
// At least one of the checked date conditions holds; false when none is checked.
bool passesDates(const tfilterrec& filter, qint32 day, qint32 from, qint32 to);

// The title test: the pattern's words (upper-cased in code page 1250, split at characters with
// codes up to 32) must each be found inside a title word, in order, each in a later title word
// than the previous one. Case does not matter, diacritics do. Prepared once per evaluation.
class ttitlepattern {
  public:
    explicit ttitlepattern(const QString& pattern);
    bool matches(const QString& title) const;

  private:
    std::vector<QString> words_;
};
bool titleMatches(const QString& pattern, const QString& title);

// The accepted periodical codes of a `periodikum` string: each piece before a backslash that is
// a whole number; {1, 2, 3} when there is none.
std::vector<qint32> acceptedPeriodicals(const QString& periodikum);

// ---- Areas of law ----

struct tsadaclen {
    qint32 act = 0;
    qint32 order = 0;
};
using tsadapredpisu = std::vector<tsadaclen>;

// The members of a SADA blob: consecutive little-endian (act, order) pairs of 32-bit integers;
// bytes after the last whole pair are ignored.
tsadapredpisu decodeArea(const QByteArray& blob);
// The area display name cut before its last "    [" (the act count), or whole without one.
QString areaShortName(const QString& areaDisplayName);

// ---- Evaluation ----

// The connections the evaluation reads: SEZNAM in the temporary database, SADY in the data
// database or, for a user's area, in the profile database.
struct tfilterdatabases {
    db::Transaction& temp;
    db::Transaction& data;     // must be active
    db::Transaction& profile;  // started when not active
    qint32 uid = 0;
    qint32 today = 0;
};

struct tapplyresult {
    QString areaName;       // the display name as given
    QString areaShortName;  // cut before the act count, for the status bar
    // The list is ordered by area ("IPORADI"/"IPORADID") but no area is chosen: the caller
    // sets the order to "IROKD".
    bool orderFallback = false;
    // False when a database error cut the evaluation short; the acts accepted up to then are
    // shown (by design nothing is reported).
    bool complete = true;
};

// Called after each SEZNAM row read with the number read so far (the progress window).
using tfilterprogress = std::function<void(int rowsRead)>;

// Evaluates filter over SEZNAM: replaces registers.shown with the accepted acts (intersected
// with registers.marked when `oznacene`), and writes PORADI of accepted rows where it differs
// from the act's position in the area (0 without an area). The temporary transaction is
// started when not active and committed (committed retaining when it was active); an error
// while reading or writing SEZNAM rolls it back and ends the evaluation with the acts accepted
// so far. An error reading the area of law passes on (db::Error) after rolling back the profile
// transaction when the area is the user's. currentOrder is the list's order name.
// list, when given, keeps the rows of SEZNAM in memory (tactlist::seznam()): they are
// evaluated instead of reading the table, the order numbers are set in them and not written
// (the list writes them when the table is read again), and the temporary transaction is not
// used, so that the evaluation cannot fail half-way.
tapplyresult applyFilter(const tfilterrec& filter, const QString& areaDisplayName,
                         const QString& currentOrder, const tfilterdatabases& databases,
                         tregisters& registers, const tfilterprogress& progress = {},
                         tactlist* list = nullptr);

// ---- The working-date label of the main window ----

struct tdatelabel {
    QString text;
    // True for "Pracovní datum: ..." (shown in blue, a click opens the date-only filter).
    bool workingDate = false;
};

// "Předpisy k %s (do částky %s/%s Sb.)" with the data release (DATAKEDNI as date text,
// DOCASTKYCISLO, DOCASTKYROK) when day is today, 0 or a text date; else "Pracovní datum: %s"
// with the day as date text.
tdatelabel workingDateLabel(qint32 day, qint32 today, qint32 releaseDate,
                            const QString& issueNumber, const QString& issueYear);

}  // namespace kodex::list
