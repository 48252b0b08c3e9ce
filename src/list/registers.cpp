// The registers' build from the data database and their look-ups.
#include "list/registers.h"

#include <algorithm>
#include <optional>

#include "core/helpers.h"
#include "db/firebird.h"
#include "list/datetext.h"

namespace kodex::list {

namespace {

// The starting capacity of the act register; further growth goes through appendGrowing.
constexpr qint32 kActCapacity = 24576;
constexpr qint32 kVersionCapacity = 32768;
// The growth step of both registers. It also rounds wordSearchIntervalSize at the end of build.
constexpr qint32 kGrowthStep = 8192;
// build reports progress after every 200 acts read.
constexpr int kProgressStep = 200;
// The title length the act register keeps; insertListRow cuts SEZNAM titles to the same 80
// characters.
constexpr int kTitleLength = 80;

// Joins acts, their change events and their periodicals, keeping only kinds A, N and Z. The rows
// arrive ordered by act, then kind, then effective date, then PORADI. build relies on this: each
// act's rows come together, its A rows first and a Z row last.
const QString kBuildSql = QStringLiteral(
    "select Z.ID, N.ID as IDN, Z.NAZEV2 AS NAZEV, Z.CISLO, Z.ROK, Z.PERIODIKUM, Z.CASTKA, "
    "Z.VYDANO, Z.ODSTRANY, Z.DOSTRANY, Z.NOVELA,        N.NOVELA as IDZN, N.UCINNOSTOD, N.FAZE, "
    "N.DRUH_ZMENY, N.PORADI, N.HZACATEK, N.HKONEC, P.ZKRATKA from KODEXY Z, NOVELY N, CPERIODIKA "
    "P where Z.ID=N.KODEX and (N.DRUH_ZMENY=:PUVODNI or DRUH_ZMENY=:NOVELA or "
    "N.DRUH_ZMENY=:ZRUSENI) and Z.PERIODIKUM=P.KODPERIODIKA order by N.KODEX, N.DRUH_ZMENY, "
    "N.UCINNOSTOD, N.PORADI");

// Ascending ids, so build can walk this list in step with the acts, which arrive in ascending id
// order.
const QString kImplementingSql = QStringLiteral("select PROVADI from PROVADI order by PROVADI");

// PORADI is written as 0 here so that an unfiltered list never needs an update of it.
const QString kInsertSql = QStringLiteral(
    "insert into SEZNAM (ID, NAZEV, CISLO, CISLOD, ROK, ROKD, PERIODIKUM, PERIODIKUMZKRATKA, "
    "CASTKA, CASTKAD, NOVELA, PROVADECKA, UCINNOSTOD, UCINNOSTDO, PORADI) values (:ID, :NAZEV, "
    ":CISLO, :CISLOD, :ROK, :ROKD, :PERIODIKUM, :PERIODIKUMZKRATKA, :CASTKA, :CASTKAD, :NOVELA, "
    ":PROVADECKA, :UCINNOSTOD, :UCINNOSTDO, 0)");

// Interpolation search for key over the ascending values value(0) .. value(count - 1); returns
// the first index holding key, or -1. Identifiers are nearly dense, so a probe usually lands
// on or next to the key; after a few unlucky probes the search halves instead, which bounds
// the worst case by a binary search.
template <class Value>
qint32 interpolationSearch(qint32 count, qint32 key, Value value) {
    // Example: ten values 10..19 and key 15 give the probe 0 + (15-10)*9/9 = 5, which holds 15 at
    // the first try.
    qint32 low = 0;
    qint32 high = count - 1;
    int probes = 0;
    while (low <= high) {
        const qint64 lowValue = value(low);
        const qint64 highValue = value(high);
        // Ending here when the key lies outside [lowValue, highValue] also keeps the interpolated
        // probe between low and high.
        if (key < lowValue || key > highValue) return -1;
        qint32 probe;
        // Equal end values would divide by zero, and after 8 probes the search bisects. The 64-bit
        // values keep the product (key - lowValue) * (high - low) from overflowing.
        if (highValue == lowValue || ++probes > 8) {
            probe = low + (high - low) / 2;
        } else {
            probe =
                low + static_cast<qint32>((key - lowValue) * (high - low) / (highValue - lowValue));
        }
        const qint64 probeValue = value(probe);
        if (probeValue == key) {
            while (probe > 0 && value(probe - 1) == key) --probe;
            return probe;
        }
        if (probeValue < key) {
            low = probe + 1;
        } else {
            high = probe - 1;
        }
    }
    return -1;
}

template <class Record>
void appendGrowing(std::vector<Record>& records, const Record& record) {
    // The vector grows by a fixed 8192 records rather than by the library's own growth.
    if (records.size() == records.capacity()) records.reserve(records.capacity() + kGrowthStep);
    records.push_back(record);
}

// One row of the build query with the columns it needs, nulls kept where SEZNAM keeps them.
struct tbuildrow {
    qint32 id = 0;
    // The IDN column, the change event's own id.
    qint32 changeEvent = 0;
    QString title;
    std::optional<qint32> number;
    std::optional<qint32> year;
    std::optional<qint32> periodical;
    std::optional<qint32> issue;
    qint32 published = 0;
    qint32 firstPage = 0;
    qint32 lastPage = 0;
    qint32 amending = 0;
    // The IDZN column, the act that caused the change.
    qint32 causingAct = 0;
    qint32 effectiveFrom = 0;
    // Kept separately because the value getDate returns does not show a null. build checks it on a
    // repeal row.
    bool effectiveFromNull = true;
    qint32 part = 0;
    // The first character of DRUH_ZMENY, or a null QChar when it is empty, which then equals none
    // of 'A', 'N' or 'Z'.
    QChar kind;
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
    QString abbreviation;
};

// Reads the build query's rows one after the other; columns are looked up by name once.
class tbuildreader {
  public:
    // Looks up each column's position by name once, so next reads by index.
    explicit tbuildreader(db::Statement& statement)
        : st_(statement),
          id_(statement.column(QStringLiteral("ID"))),
          changeEvent_(statement.column(QStringLiteral("IDN"))),
          title_(statement.column(QStringLiteral("NAZEV"))),
          number_(statement.column(QStringLiteral("CISLO"))),
          year_(statement.column(QStringLiteral("ROK"))),
          periodical_(statement.column(QStringLiteral("PERIODIKUM"))),
          issue_(statement.column(QStringLiteral("CASTKA"))),
          published_(statement.column(QStringLiteral("VYDANO"))),
          firstPage_(statement.column(QStringLiteral("ODSTRANY"))),
          lastPage_(statement.column(QStringLiteral("DOSTRANY"))),
          amending_(statement.column(QStringLiteral("NOVELA"))),
          causingAct_(statement.column(QStringLiteral("IDZN"))),
          effectiveFrom_(statement.column(QStringLiteral("UCINNOSTOD"))),
          part_(statement.column(QStringLiteral("FAZE"))),
          kind_(statement.column(QStringLiteral("DRUH_ZMENY"))),
          firstLevel_(statement.column(QStringLiteral("HZACATEK"))),
          lastLevel_(statement.column(QStringLiteral("HKONEC"))),
          abbreviation_(statement.column(QStringLiteral("ZKRATKA"))) {}

    // Fetches the next row into row; false at the end.
    bool next(tbuildrow& row) {
        if (!st_.next()) return false;
        row.id = integer(id_);
        row.changeEvent = integer(changeEvent_);
        row.title = st_.getString(title_);
        row.number = optionalInteger(number_);
        row.year = optionalInteger(year_);
        row.periodical = optionalInteger(periodical_);
        row.issue = optionalInteger(issue_);
        row.published = st_.getDate(published_);
        row.firstPage = integer(firstPage_);
        row.lastPage = integer(lastPage_);
        row.amending = integer(amending_);
        row.causingAct = integer(causingAct_);
        // The null flag is read as well as the date; the date is stored whatever getDate returns
        // for a null.
        row.effectiveFromNull = st_.isNull(effectiveFrom_);
        row.effectiveFrom = st_.getDate(effectiveFrom_);
        row.part = integer(part_);
        const QString kind = st_.getString(kind_);
        row.kind = kind.isEmpty() ? QChar() : kind.at(0);
        row.firstLevel = integer(firstLevel_);
        row.lastLevel = integer(lastLevel_);
        // The abbreviation is trimmed of surrounding white space before it reaches the register
        // and SEZNAM.
        row.abbreviation = st_.getString(abbreviation_).trimmed();
        return true;
    }

  private:
    // getInt's result is narrowed to 32 bits.
    qint32 integer(int column) const { return static_cast<qint32>(st_.getInt(column)); }
    std::optional<qint32> optionalInteger(int column) const {
        if (st_.isNull(column)) return std::nullopt;
        return integer(column);
    }

    db::Statement& st_;
    int id_, changeEvent_, title_, number_, year_, periodical_, issue_, published_, firstPage_,
        lastPage_, amending_, causingAct_, effectiveFrom_, part_, kind_, firstLevel_, lastLevel_,
        abbreviation_;
};

// A null stays null in both the plain and the negated column. A value goes negated when negate is
// set, for example 55 as -55 in CISLOD.
void bindOptional(db::Statement& st, const QString& name, std::optional<qint32> value,
                  bool negate) {
    if (value) {
        st.setInt(name, negate ? -qint64(*value) : qint64(*value));
    } else {
        st.setNull(name);
    }
}

// The nullable columns come from the query row head, so SEZNAM keeps their nulls; the flags and
// dates come from the finished register entry.
void insertListRow(db::Statement& insert, const tbuildrow& head, const tregulation& act) {
    insert.setInt(QStringLiteral("ID"), act.id);
    // SEZNAM holds 80 characters; a longer publisher title would fail the insert and with it
    // the whole start-up, so the list gets the same cut title as the register.
    insert.setString(QStringLiteral("NAZEV"), head.title.left(80));
    bindOptional(insert, QStringLiteral("CISLO"), head.number, false);
    bindOptional(insert, QStringLiteral("CISLOD"), head.number, true);
    bindOptional(insert, QStringLiteral("ROK"), head.year, false);
    bindOptional(insert, QStringLiteral("ROKD"), head.year, true);
    bindOptional(insert, QStringLiteral("PERIODIKUM"), head.periodical, false);
    insert.setString(QStringLiteral("PERIODIKUMZKRATKA"), head.abbreviation);
    bindOptional(insert, QStringLiteral("CASTKA"), head.issue, false);
    bindOptional(insert, QStringLiteral("CASTKAD"), head.issue, true);
    // The flags are stored as 1 or 0.
    insert.setInt(QStringLiteral("NOVELA"), act.amending ? 1 : 0);
    insert.setInt(QStringLiteral("PROVADECKA"), act.implementing ? 1 : 0);
    insert.setDate(QStringLiteral("UCINNOSTOD"), act.inForceFrom);
    insert.setDate(QStringLiteral("UCINNOSTDO"), act.inForceUntil);
    insert.execute();
}

// A version has text only when both its first and last level are positive.
bool hasLevels(const tversion& version) { return version.firstLevel > 0 && version.lastLevel > 0; }

}  // namespace

// ---- tregulationsobj ----

tregulationsobj::tregulationsobj() { acts_.reserve(kActCapacity); }

// Clearing keeps the reserved capacity.
void tregulationsobj::clear() { acts_.clear(); }

void tregulationsobj::append(const tregulation& act) { appendGrowing(acts_, act); }

// The search needs acts_ ascending by id, which holds because build appends them in the query's
// order by act.
qint32 tregulationsobj::actIndex(qint32 id) const {
    return interpolationSearch(count(), id, [this](qint32 i) { return acts_[size_t(i)].id; });
}

const tregulation* tregulationsobj::find(qint32 id) const {
    const qint32 index = actIndex(id);
    return index < 0 ? nullptr : &acts_[size_t(index)];
}

bool tregulationsobj::hasText(qint32 id) const {
    const tregulation* act = find(id);
    return act != nullptr && act->hasText;
}

// An unknown id gives {0, 0}.
std::pair<qint32, qint32> tregulationsobj::actDates(qint32 id) const {
    const tregulation* act = find(id);
    if (act == nullptr) return {0, 0};
    return {act->inForceFrom, act->inForceUntil};
}

// Gives "number/year abbreviation", for example "55/2010 Sb.", with the title appended when asked;
// an unknown id gives an empty string.
QString tregulationsobj::actLabel(qint32 id, bool withTitle) const {
    const tregulation* act = find(id);
    if (act == nullptr) return {};
    QString label =
        QStringLiteral("%1/%2 %3").arg(act->number).arg(act->year).arg(act->periodicalAbbreviation);
    if (withTitle) label += QLatin1Char(' ') + act->title;
    return label;
}

// ---- tlevelsobj ----

tlevelsobj::tlevelsobj() { versions_.reserve(kVersionCapacity); }

// Both vectors are cleared so the index never points past the versions.
void tlevelsobj::clear() {
    versions_.clear();
    byChangeEvent_.clear();
}

void tlevelsobj::append(const tversion& version) { appendGrowing(versions_, version); }

// byChangeEvent_ holds positions into versions_, sorted by change event. The sort is stable, so
// equal change events keep their append order. It must run after the last append; build calls it
// once at the end.
void tlevelsobj::buildIndex() {
    byChangeEvent_.resize(versions_.size());
    for (size_t i = 0; i < versions_.size(); ++i) byChangeEvent_[i] = static_cast<qint32>(i);
    std::stable_sort(byChangeEvent_.begin(), byChangeEvent_.end(), [this](qint32 a, qint32 b) {
        return versions_[size_t(a)].changeEvent < versions_[size_t(b)].changeEvent;
    });
}

// The position found in the sorted index is mapped back to an index into versions_; -1 when the
// change event is unknown.
qint32 tlevelsobj::versionIndex(qint32 changeEvent) const {
    const qint32 position = interpolationSearch(
        static_cast<qint32>(byChangeEvent_.size()), changeEvent,
        [this](qint32 i) { return versions_[size_t(byChangeEvent_[size_t(i)])].changeEvent; });
    return position < 0 ? -1 : byChangeEvent_[size_t(position)];
}

// ---- tregisters ----

void tregisters::build(db::Transaction& dataTransaction, db::Transaction& tempTransaction,
                       const tbuildprogress& progress) {
    // The generation changes before any reading, so it has already moved even if the build throws
    // later.
    ++generation;
    db::Statement query(dataTransaction);
    query.prepare(kBuildSql);
    query.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
    query.setString(QStringLiteral("NOVELA"), QStringLiteral("N"));
    query.setString(QStringLiteral("ZRUSENI"), QStringLiteral("Z"));
    query.execute();
    db::Statement implementingActs(dataTransaction);
    // A second cursor in the same transaction; the loop advances it alongside the acts.
    implementingActs.execute(kImplementingSql);

    db::Statement insert(tempTransaction);
    insert.prepare(kInsertSql);
    acts.clear();
    versions.clear();
    listed.clear();

    tbuildreader reader(query);
    tbuildrow row;
    // Reads one row ahead: row always holds the next row not yet consumed, and haveRow says
    // whether there is one.
    bool haveRow = reader.next(row);
    bool haveImplementing = implementingActs.next();
    int actsRead = 0;
    std::vector<qint32> phasedCausingActs;

    while (haveRow) {
        // A row that is not an act's A row, reached outside an act's own group, is skipped; an act
        // without an A row contributes nothing.
        if (row.kind != QLatin1Char('A')) {
            haveRow = reader.next(row);
            continue;
        }
        ++actsRead;
        // Progress is reported at 200, 400 and so on acts.
        if (progress && actsRead % kProgressStep == 0) progress(actsRead);

        // Copied because the next reads overwrite row.
        const tbuildrow head = row;
        tregulation act;
        act.id = head.id;
        act.title = head.title.left(kTitleLength);
        act.number = head.number.value_or(0);
        act.year = head.year.value_or(0);
        act.periodical = head.periodical.value_or(0);
        act.periodicalAbbreviation = head.abbreviation;
        act.issue = head.issue.value_or(0);
        act.published = head.published;
        act.firstPage = head.firstPage;
        act.lastPage = head.lastPage;
        act.amending = head.amending != 0;
        act.inForceFrom = head.effectiveFrom;
        // An act's versions are contiguous in the version register and start here.
        act.firstVersion = versions.count();
        const qint32 actIndex = acts.count();

        phasedCausingActs.clear();
        // Takes the current A row and every following row of the same act up to its Z row or the
        // next act, each as one version.
        do {
            tversion version;
            version.changeEvent = row.changeEvent;
            version.causingAct = row.causingAct;
            version.part = row.part;
            version.kind = row.kind;
            version.effectiveFrom = row.effectiveFrom;
            version.firstLevel = row.firstLevel;
            version.lastLevel = row.lastLevel;
            version.act = actIndex;
            if (hasLevels(version)) act.hasText = true;
            // A part above 1 marks its causing act as phased; that act's versions of this act are
            // labelled after the loop.
            if (version.part > 1) phasedCausingActs.push_back(version.causingAct);
            versions.append(version);
            ++act.versionCount;
            haveRow = reader.next(row);
        } while (haveRow && row.id == head.id && row.kind != QLatin1Char('Z'));

        // Only a Z row with a date ends validity. Example: a repeal effective on 1 January 2011
        // leaves the act in force until 31 December 2010.
        if (haveRow && row.id == head.id && row.kind == QLatin1Char('Z') &&
            !row.effectiveFromNull) {
            act.inForceUntil = dayBefore(row.effectiveFrom);
            act.repealingAct = row.causingAct;
        }

        // Both lists ascend, so implementing ids below this act are passed over once and never
        // revisited.
        while (haveImplementing && implementingActs.getInt(0) < act.id)
            haveImplementing = implementingActs.next();
        act.implementing = haveImplementing && implementingActs.getInt(0) == act.id;

        while (haveRow && row.id == head.id) haveRow = reader.next(row);

        // An amending act that takes effect in parts labels every version it causes with its
        // part, the first part included; only its events for this act count.
        if (!phasedCausingActs.empty()) {
            // Only this act's versions are relabelled, so a causing act's part on another act does
            // not count here.
            for (qint32 i = act.firstVersion; i < versions.count(); ++i) {
                tversion& version = versions.at(i);
                version.phased = std::find(phasedCausingActs.begin(), phasedCausingActs.end(),
                                           version.causingAct) != phasedCausingActs.end();
            }
        }

        // Every act with an A row enters the act register, but only acts with text enter SEZNAM
        // and the listed set.
        acts.append(act);
        if (act.hasText) {
            insertListRow(insert, head, act);
            listed.add(act.id);
        }
    }
    // The cursor is closed only when rows remain unread.
    if (haveImplementing) implementingActs.close();

    versions.buildIndex();
    // The listed count is rounded up to a strictly greater multiple of 8192. Example: 20000 gives
    // (2 + 1) * 8192 = 24576, and exactly 16384 also gives 24576.
    wordSearchIntervalSize = (listed.count() / kGrowthStep + 1) * kGrowthStep;
}

// For an ordinary day, inForce asks whether from <= day <= to, where 0 means no bound. Example:
// from 100, to 200 and day 150 give true. Otherwise it asks whether to is a real day before day,
// meaning repealed earlier; to 0 never is. Days at or after kOpenEndDate compare only for
// equality.
bool tregisters::valid(bool inForce, qint32 day, qint32 from, qint32 to) {
    if (inForce) {
        if (day >= kOpenEndDate) return from == day;
        return (from == 0 || day >= from) && (to == 0 || day <= to);
    }
    if (day >= kOpenEndDate) return to == day;
    return to >= 1 && to <= day - 1;
}

qint32 tregisters::lastVersionOnDay(const tregulation& act, qint32 day) const {
    // The first version is the default even when it has no text or is not yet effective; a later
    // version replaces it only when it has text and is effective on day. Because versions ascend
    // by effective date within their kind, the last match wins.
    qint32 taken = act.firstVersion;
    const qint32 end = act.firstVersion + act.versionCount;
    for (qint32 i = act.firstVersion + 1; i < end; ++i) {
        const tversion& version = versions.at(i);
        if (hasLevels(version) && valid(true, day, version.effectiveFrom, 0)) taken = i;
    }
    return taken;
}

tversionref tregisters::versionOnDate(qint32 actId, qint32 day, bool requireActValid) const {
    const tregulation* act = acts.find(actId);
    if (act == nullptr || act->versionCount == 0) return {};
    if (requireActValid && !valid(true, day, act->inForceFrom, act->inForceUntil)) return {};
    qint32 taken = lastVersionOnDay(*act, day);
    // When the chosen version has no text, the last version with text is taken instead. If none
    // has text, the first version is returned with its levels.
    if (!hasLevels(versions.at(taken))) {
        for (qint32 i = act->firstVersion + act->versionCount - 1; i >= act->firstVersion; --i) {
            if (hasLevels(versions.at(i))) {
                taken = i;
                break;
            }
        }
    }
    const tversion& version = versions.at(taken);
    return {true, version.changeEvent, version.firstLevel, version.lastLevel};
}

// Returns the first version of the act whose level range contains level; an unknown act or level
// gives the default reference.
tversionref tregisters::versionOfLevel(qint32 level, qint32 actId) const {
    const tregulation* act = acts.find(actId);
    if (act == nullptr) return {};
    for (qint32 i = act->firstVersion; i < act->firstVersion + act->versionCount; ++i) {
        const tversion& version = versions.at(i);
        if (version.firstLevel <= level && level <= version.lastLevel)
            return {true, version.changeEvent, version.firstLevel, version.lastLevel};
    }
    return {};
}

QString tregisters::partLabel(qint32 part, bool force) {
    // Part 1 or lower gives no label unless force is set.
    if (force || part > 1) return QStringLiteral("Část %1").arg(part);
    return {};
}

// Example: a phased part 2 caused by act 55/2010 Sb. gives "Novela č. 55/2010 Sb. (Část 2)"; an
// unknown change event gives an empty string.
QString tregisters::amendmentLabel(qint32 changeEvent, bool withPrefix) const {
    const qint32 index = versions.versionIndex(changeEvent);
    if (index < 0) return {};
    const tversion& version = versions.at(index);
    QString label = withPrefix ? QStringLiteral("Novela č. ") : QString();
    label += acts.actLabel(version.causingAct, false);
    if (version.phased) label += QStringLiteral(" (%1)").arg(partLabel(version.part, true));
    return label;
}

QString tregisters::versionText(qint32 actId, qint32 day) const {
    const tregulation* act = acts.find(actId);
    if (act == nullptr || act->versionCount == 0) return {};
    const qint32 taken = lastVersionOnDay(*act, day);
    const tversion& version = versions.at(taken);
    const tregulation* causing = acts.find(version.causingAct);
    if (causing == nullptr) return {};

    QString text;
    // The original version (kind A) gets no "Ve znění" prefix.
    if (version.kind != QLatin1Char('A'))
        text = QStringLiteral("Ve znění: %1/%2   ").arg(causing->number).arg(causing->year);
    // The end date only makes sense after a start date, so it hangs on it.
    if (version.effectiveFrom != 0) {
        text += QStringLiteral("Znění platné od  %1").arg(dateText(version.effectiveFrom));
        const qint32 last = act->firstVersion + act->versionCount - 1;
        // A later version exists, so this one ends the day before the next one takes effect; only
        // the last version can show the repeal date.
        if (taken != last) {
            text += QStringLiteral("  do  %1")
                        .arg(dateText(dayBefore(versions.at(taken + 1).effectiveFrom)));
        } else if (act->inForceUntil != 0) {
            text += QStringLiteral("  do  %1  (zrušeno)").arg(dateText(act->inForceUntil));
        }
    }
    return text;
}

tregisters& registers() {
    static tregisters instance;
    return instance;
}

}  // namespace kodex::list
