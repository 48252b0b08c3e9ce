// The act register and the version register: every act and every version of the collection in
// memory, built once at start-up together with the act list table SEZNAM.
//
// The viewer, the history functions and the search ask "which version of this act is valid on
// this day" and "which act and version does this change event or level belong to" many times
// per screen, so both registers are flat arrays sorted by identifier and looked up by
// interpolation search, and the build reads the big query over acts and events exactly once.
// The process-wide integer sets of listed, marked and shown acts live beside the registers
// because every list operation uses them together.
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/tsetofinteger.h"

namespace kodex::db {
class Transaction;
}

namespace kodex::list {

// One act of KODEXY with its validity and the run of its versions in the version register.
struct tregulation {
    qint32 id = 0;
    QString title;  // NAZEV2, at most 80 characters
    qint32 number = 0;
    qint32 year = 0;
    qint32 periodical = 0;
    QString periodicalAbbreviation;  // at most 5 characters
    qint32 issue = 0;
    qint32 published = 0;  // day number, 0 when unknown
    qint32 firstPage = 0;
    qint32 lastPage = 0;
    bool amending = false;
    bool implementing = false;
    qint32 inForceFrom = 0;   // day number of the "A" event, 0 when null
    qint32 inForceUntil = 0;  // last day in force, 0 when not repealed
    qint32 repealingAct = -1;
    qint32 firstVersion = 0;  // index into the version register
    qint32 versionCount = 0;
    bool hasText = false;
};

// One change event of kind "A" or "N" of an act.
struct tversion {
    qint32 changeEvent = 0;
    qint32 causingAct = 0;
    qint32 part = 0;
    bool phased = false;  // the causing act has, for this act, an event with part above 1
    QChar kind;
    qint32 effectiveFrom = 0;  // day number
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
    qint32 act = 0;  // index into the act register
};

// The answer of the version look-ups; the numbers are 0 when nothing was found.
struct tversionref {
    bool found = false;
    qint32 changeEvent = 0;
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
};

// The act register: act records in ascending identifier order.
class tregulationsobj {
  public:
    tregulationsobj();

    void clear();
    // Appends a record; identifiers must arrive in ascending order.
    void append(const tregulation& act);
    qint32 count() const { return static_cast<qint32>(acts_.size()); }
    const tregulation& at(qint32 index) const { return acts_[static_cast<size_t>(index)]; }
    tregulation& at(qint32 index) { return acts_[static_cast<size_t>(index)]; }

    // The index of the first record with the identifier, or -1.
    qint32 actIndex(qint32 id) const;
    // The record of the act, or nullptr for an unknown act.
    const tregulation* find(qint32 id) const;
    // True when the act is known and has text.
    bool hasText(qint32 id) const;
    // (in force from, in force until); (0, 0) for an unknown act.
    std::pair<qint32, qint32> actDates(qint32 id) const;
    // "%d/%d %s %s" (number, year, periodical abbreviation, title) or "%d/%d %s" without the
    // title; empty for an unknown act.
    QString actLabel(qint32 id, bool withTitle) const;

  private:
    std::vector<tregulation> acts_;
};

// The version register: version records in build order (by act, kind, effective date, order),
// with an index array over them in ascending change event order.
class tlevelsobj {
  public:
    tlevelsobj();

    void clear();
    void append(const tversion& version);
    qint32 count() const { return static_cast<qint32>(versions_.size()); }
    const tversion& at(qint32 index) const { return versions_[static_cast<size_t>(index)]; }
    tversion& at(qint32 index) { return versions_[static_cast<size_t>(index)]; }

    // Rebuilds the index array; call once every record is in.
    void buildIndex();
    // The index of the record of the change event, or -1. Requires buildIndex() after the last
    // append.
    qint32 versionIndex(qint32 changeEvent) const;

  private:
    std::vector<tversion> versions_;
    std::vector<qint32> byChangeEvent_;
};

// Reports build progress: called with the number of acts read so far, at every multiple of 200.
using tbuildprogress = std::function<void(int actsRead)>;

// The registers and the process-wide act sets.
class tregisters {
  public:
    tregulationsobj acts;
    tlevelsobj versions;
    tsetofinteger listed;  // every act written to SEZNAM
    tsetofinteger marked;  // the user's marked acts (persistent, see marked.h)
    tsetofinteger shown;   // the acts that pass the current filter (filter.h fills it)

    // Builds both registers from the data database and writes one SEZNAM row per act with text
    // into the temporary database; listed is refilled, marked and shown are left alone. Both
    // transactions must be active and stay so (nothing is committed here); SEZNAM must exist
    // and be empty, its indexes are best created afterwards. Every row of SEZNAM gets PORADI 0,
    // which is the order number of every act outside an area of law: the filter then only has
    // to write PORADI where an area gives another number. db::Error passes on unchanged; the
    // registers are then incomplete and must not be used.
    void build(db::Transaction& dataTransaction, db::Transaction& tempTransaction,
               const tbuildprogress& progress = {});

    // Raised by every build: what was worked out from the registers before is stale when it
    // differs.
    quint64 generation = 0;

    // The number of slots the word search keeps for intervals: the smallest multiple of 8192
    // greater than the number of listed acts (set by build).
    qint32 wordSearchIntervalSize = 8192;

    // The validity test used everywhere; a bound of 0 means no bound. With inForce set: is D
    // within [from, to] (for a symbolic D: is from exactly D). Without: did validity end before
    // D, i.e. 1 <= to <= D - 1 (for a symbolic D: is to exactly D).
    static bool valid(bool inForce, qint32 day, qint32 from, qint32 to);

    // The version of the act to show on day. requireActValid makes an act that is not in force
    // on day give no version. Takes the last version with text effective on day, falling back
    // to the first record, and when that has no text to the last record with text.
    tversionref versionOnDate(qint32 actId, qint32 day, bool requireActValid) const;
    // The first version of the act whose level range contains level.
    tversionref versionOfLevel(qint32 level, qint32 actId) const;
    // "Novela č. " (with prefix) + the label of the causing act without title, then " (Část
    // %d)" when the version is phased; empty for an unknown change event.
    QString amendmentLabel(qint32 changeEvent, bool withPrefix) const;
    // "Část %d" when force is set or part is above 1, else empty.
    static QString partLabel(qint32 part, bool force);
    // The status line of the version of the act on day: "Ve znění: n/y   " for amendments,
    // "Znění platné od  <date>" and, when a later version or a repeal ends it, "  do  <date>"
    // (with "  (zrušeno)" after a repeal). Dates use dateText(). Empty for an unknown act or
    // when the version's causing act is not in the register.
    QString versionText(qint32 actId, qint32 day) const;

  private:
    // The record index of the version to show on day (the first record when none qualifies).
    qint32 lastVersionOnDay(const tregulation& act, qint32 day) const;
};

// The process-wide registers.
tregisters& registers();

}  // namespace kodex::list
