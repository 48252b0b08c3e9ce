// The act information.
#include "sidewin/actinfo.h"

#include <algorithm>

#include "core/helpers.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "viewer/labels.h"

namespace kodex::sidewin {

namespace {

using list::tregulation;
using list::tversion;

// Width of the "Část" column. visibleColumns() adds it to the title column whenever the column is
// hidden, so the total width stays the same.
constexpr int kPartWidth = 48;

// Database column names of the fields. titleClick() turns them into index names by prefixing "I"
// and, for descending order, appending "D".
QString fieldName(tinfofield field) {
    switch (field) {
        case tinfofield::kind:
            return QStringLiteral("DRUH_ZMENY");
        case tinfofield::number:
            return QStringLiteral("CISLO");
        case tinfofield::year:
            return QStringLiteral("ROK");
        case tinfofield::part:
            return QStringLiteral("FAZE");
        case tinfofield::title:
            return QStringLiteral("NAZEV");
        case tinfofield::abbreviation:
            return QStringLiteral("ZKRATKA");
        case tinfofield::from:
            return QStringLiteral("UCINNOSTOD");
        case tinfofield::until:
            return QStringLiteral("UCINNOSTDO");
    }
    return {};
}

// The sort indexes of each table (the descending forms are implied).
bool hasIndex(int page, tinfofield field) {
    // Number, year, title and date from are sortable on every page. Kind is sortable only on the
    // amended-by page, and abbreviation and until only on the implemented-by page. Part is never
    // sortable, so a click on "Část" does nothing.
    switch (field) {
        case tinfofield::number:
        case tinfofield::year:
        case tinfofield::title:
        case tinfofield::from:
            return true;
        case tinfofield::kind:
            return page == kInfoAmendedBy;
        case tinfofield::abbreviation:
        case tinfofield::until:
            return page == kInfoImplementedBy;
        case tinfofield::part:
            return false;
    }
    return false;
}

// build() fills the pages from kInfoAmendedBy to kInfoRepeals. Among those, the default case
// serves kInfoRepeals, where the from field holds the "Zrušeno k" date.
std::vector<tinfocolumn> columnsOf(int page) {
    using F = tinfofield;
    switch (page) {
        case kInfoAmendedBy:
            return {{QStringLiteral("Popis"), 80, F::kind},
                    {QStringLiteral("Číslo"), 32, F::number},
                    {QStringLiteral("Rok"), 32, F::year},
                    {QStringLiteral("Část"), kPartWidth, F::part},
                    {QStringLiteral("Název"), 414, F::title},
                    {QStringLiteral("Účinnost od"), 80, F::from}};
        case kInfoImplementedBy:
            return {{QStringLiteral("Číslo"), 32, F::number},
                    {QStringLiteral("Rok"), 32, F::year},
                    {QStringLiteral("Period."), 44, F::abbreviation},
                    {QStringLiteral("Název"), 418, F::title},
                    {QStringLiteral("Účinnost od"), 80, F::from},
                    {QStringLiteral("Účinnost do"), 80, F::until}};
        case kInfoAmends:
            return {{QStringLiteral("Číslo"), 32, F::number},
                    {QStringLiteral("Rok"), 32, F::year},
                    {QStringLiteral("Název"), 495, F::title},
                    {QStringLiteral("Účinnost od"), 80, F::from},
                    {QStringLiteral("Část"), kPartWidth, F::part}};
        case kInfoImplements:
            return {{QStringLiteral("Číslo"), 32, F::number},
                    {QStringLiteral("Rok"), 32, F::year},
                    {QStringLiteral("Název"), 544, F::title},
                    {QStringLiteral("Účinnost od"), 80, F::from}};
        default:
            return {{QStringLiteral("Číslo"), 32, F::number},
                    {QStringLiteral("Rok"), 32, F::year},
                    {QStringLiteral("Název"), 544, F::title},
                    {QStringLiteral("Zrušeno k"), 80, F::from}};
    }
}

// Compares two rows by one field; 0 when equal.
int compareField(const tinforow& a, const tinforow& b, tinfofield field) {
    // cmp is a three-way comparison on scalar values. Titles and abbreviations instead compare
    // case-insensitively with QString::compare, which returns any sign, not only -1, 0 or 1.
    const auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (field) {
        case tinfofield::kind:
            return cmp(a.kind.unicode(), b.kind.unicode());
        case tinfofield::number:
            return cmp(a.number, b.number);
        case tinfofield::year:
            return cmp(a.year, b.year);
        case tinfofield::part:
            return cmp(a.part, b.part);
        case tinfofield::title:
            return a.title.compare(b.title, Qt::CaseInsensitive);
        case tinfofield::abbreviation:
            return a.abbreviation.compare(b.abbreviation, Qt::CaseInsensitive);
        case tinfofield::from:
            return cmp(a.from, b.from);
        case tinfofield::until:
            return cmp(a.until, b.until);
    }
    return 0;
}

// The key fields of each index; the row ID settles what they leave equal.
std::vector<tinfofield> indexFields(tinfofield field) {
    // Number and year break ties on each other. For example, when sorting by number, 5/2001 comes
    // before 5/2005; every other field is a key of its own.
    if (field == tinfofield::number) return {tinfofield::number, tinfofield::year};
    if (field == tinfofield::year) return {tinfofield::year, tinfofield::number};
    return {field};
}

QString citation(const tregulation& act) {
    // For example, number 89, year 2012 and abbreviation A give "89/2012 A".
    return QStringLiteral("%1/%2 %3").arg(act.number).arg(act.year).arg(act.periodicalAbbreviation);
}

}  // namespace

QString infoPageCaption(int page) {
    // Indexed by page number, so the order of these captions must follow the page constants. A
    // page out of range gets an empty caption.
    static const QString captions[kInfoPageCount] = {
        QStringLiteral("Obecné"),          QStringLiteral("Čím je novelizován"),
        QStringLiteral("Čím je prováděn"), QStringLiteral("Co novelizuje"),
        QStringLiteral("Co provádí"),      QStringLiteral("Co zrušuje")};
    return page >= 0 && page < kInfoPageCount ? captions[page] : QString();
}

// Covers the four change kinds that fillAmendedBy selects. Any other code is shown as the
// character itself.
QString changeKindText(QChar kind) {
    switch (kind.unicode()) {
        case 'A':
            return QStringLiteral("Původní znění");
        case 'N':
            return QStringLiteral("Novela");
        case 'O':
            return QStringLiteral("Oprava");
        case 'Z':
            return QStringLiteral("Zrušení");
        default:
            return QString(kind);
    }
}

// ---- tinfolist ----

tinfolist::tinfolist(int page, std::vector<tinfocolumn> columns)
    : page_(page), columns_(std::move(columns)) {}

// When no row has a part above 1, the part column is dropped and its width goes to the title. On
// the amended-by page, for example, the title grows from 414 to 462.
std::vector<tinfocolumn> tinfolist::visibleColumns() const {
    std::vector<tinfocolumn> shown;
    for (const tinfocolumn& c : columns_)
        if (c.field != tinfofield::part || partShown) shown.push_back(c);
    if (!partShown)
        for (tinfocolumn& c : shown)
            if (c.field == tinfofield::title) c.width += kPartWidth;
    return shown;
}

QString tinfolist::cellText(const tinforow& row, tinfofield field) const {
    switch (field) {
        case tinfofield::kind:
            return changeKindText(row.kind);
        case tinfofield::number:
            return QString::number(row.number);
        case tinfofield::year:
            return QString::number(row.year);
        case tinfofield::part:
            return row.partText;
        case tinfofield::title:
            return row.title;
        case tinfofield::abbreviation:
            return row.abbreviation;
        case tinfofield::from:
            return list::dateText(row.from);
        case tinfofield::until:
            return list::dateText(row.until);
    }
    return {};
}

// order_ holds the name of the current index. Clicking the field that is sorted ascending sorts it
// descending. Any other click, including a click on the same field while it is descending, sorts
// ascending. Returns false for fields with no index, and leaves the rows and order_ unchanged.
bool tinfolist::titleClick(tinfofield field) {
    if (!hasIndex(page_, field)) return false;
    const QString index = QLatin1Char('I') + fieldName(field);
    // "IUCINNOSTOD" ends in "D" too, so the direction is told by comparing with the name.
    const bool descending = order_ == index;
    order_ = descending ? index + QLatin1Char('D') : index;
    sortBy(field, descending);
    return true;
}

// The row id is the last key, so no two rows compare equal and the order repeats from sort to sort
// even though std::sort is not stable. In descending order every key is reversed, the id included.
void tinfolist::sortBy(tinfofield field, bool descending) {
    const std::vector<tinfofield> keys = indexFields(field);
    std::sort(rows.begin(), rows.end(), [&](const tinforow& a, const tinforow& b) {
        for (tinfofield f : keys) {
            const int c = compareField(a, b, f);
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return descending ? a.id > b.id : a.id < b.id;
    });
}

// Ids are given when a list is filled and do not change on sorting. A caller can therefore find
// the same row again after a sort; the result is -1 when no row has the id.
int tinfolist::rowOfId(qint32 id) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return int(i);
    return -1;
}

// ---- tactinfo ----

bool tactinfo::build(db::Transaction& tr, const list::tregisters& registers, qint32 idn,
                     qint32 date) {
    // An idn that is not a known version returns false before anything is changed. Otherwise every
    // list is rebuilt from nothing. fillGeneral runs last because it reads countValue of the
    // amended-by and implemented-by lists.
    const qint32 index = registers.versions.versionIndex(idn);
    if (index < 0) return false;
    registers_ = &registers;
    idn_ = idn;
    date_ = date;
    // The version's act field is an index into the act register, used with at(); the act's id is
    // stored instead.
    act_ = registers.acts.at(registers.versions.at(index).act).id;
    for (int page = kInfoAmendedBy; page <= kInfoRepeals; ++page)
        list(page) = tinfolist(page, columnsOf(page));
    phasedCausing.clear();
    phasedAmended.clear();
    fillAmendedBy(tr);
    fillImplementation(
        tr, kInfoImplementedBy,
        QStringLiteral("select PROVADI from PROVADI where KODEX=:ID order by PROVADI"), true);
    fillAmends();
    fillImplementation(tr, kInfoImplements,
                       QStringLiteral("select KODEX from PROVADI where PROVADI=:ID order by KODEX"),
                       false);
    fillRepeals();
    fillGeneral(tr);
    return true;
}

// ownDates collects the effective dates of those versions of the act that the act itself causes,
// which leaves out the versions that amendments cause. The act's versions sit together in the
// register, from firstVersion for versionCount entries.
void tactinfo::fillGeneral(db::Transaction& tr) {
    const list::tregisters& regs = *registers_;
    const tregulation& act = *regs.acts.find(act_);
    QStringList ownDates;
    for (qint32 i = act.firstVersion; i < act.firstVersion + act.versionCount; ++i) {
        const tversion& v = regs.versions.at(i);
        if (v.causingAct == act.id) ownDates << list::dateText(v.effectiveFrom);
    }
    QString until;
    if (act.inForceUntil > 0) {
        until =
            QStringLiteral("%1     Zrušeno předpisem: %2")
                .arg(list::dateText(act.inForceUntil), regs.acts.actLabel(act.repealingAct, false));
    }
    // The third value of every line is true when the periodical is not 4. For periodical 4 it
    // stays true only for the title, number, published and full-title lines. The pages line also
    // needs both page numbers to be at least 1.
    const bool other = act.periodical != 4;
    const bool pages = act.firstPage >= 1 && act.lastPage >= 1;
    general = {
        {QStringLiteral("Název:"), act.title, true},
        {QStringLiteral("Číslo:"), citation(act), true},
        {QStringLiteral("Částka:"), QString::number(act.issue), other},
        {QStringLiteral("Vydáno:"), shortDate(act.published), true},
        {QStringLiteral("Strana:"), QStringLiteral("%1 až %2").arg(act.firstPage).arg(act.lastPage),
         other && pages},
        {QStringLiteral("Účinnost od:"), ownDates.join(QStringLiteral(",   ")), other},
        {QStringLiteral("Účinnost do:"), until, other},
        {QStringLiteral("Počet novel:"), QString::number(countValue(kInfoAmendedBy)), other},
        {QStringLiteral("Počet prováděček:"), QString::number(countValue(kInfoImplementedBy)),
         other},
        {QStringLiteral("Celý název:"), viewer::fullTitle(tr, act.id), true},
    };
    // The version fields are cleared and set again only for a version of kind 'N'. The causing
    // act's citation and full title are filled only when that act is in the register.
    const tversion& version = regs.versions.at(regs.versions.versionIndex(idn_));
    amendment = version.kind == QLatin1Char('N');
    versionFrom.clear();
    versionCitation.clear();
    versionTitle.clear();
    if (amendment) {
        versionFrom = list::dateText(version.effectiveFrom);
        if (const tregulation* causing = regs.acts.find(version.causingAct)) {
            versionCitation = citation(*causing);
            versionTitle = viewer::fullTitle(tr, causing->id);
        }
    }
}

// Row ids run from 1 in the query's order. Titles are cut to 80 characters. A blank kind becomes a
// null QChar, which matches no kind. A repeal row can be shown when its causing act is in the
// register; any other row can be shown when its start value is above 0.
void tactinfo::fillAmendedBy(db::Transaction& tr) {
    const list::tregisters& regs = *registers_;
    tinfolist& l = list(kInfoAmendedBy);
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "select N.ID as IDN, N.KODEX, N.NOVELA , Z.CISLO, Z.ROK, Z.NAZEV2, N.UCINNOSTOD, "
        "N.DRUH_ZMENY, N.FAZE, N.HZACATEK from KODEXY Z, NOVELY N where N.KODEX=:ID and "
        "Z.ID=N.NOVELA and (N.DRUH_ZMENY=:PUVODNI or N.DRUH_ZMENY=:NOVELA or "
        "N.DRUH_ZMENY=:OPRAVA or N.DRUH_ZMENY=:ZRUSENI) order by N.KODEX, N.DRUH_ZMENY, "
        "N.UCINNOSTOD, N.PORADI"));
    st.setInt(QStringLiteral("ID"), act_);
    st.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
    st.setString(QStringLiteral("NOVELA"), QStringLiteral("N"));
    st.setString(QStringLiteral("OPRAVA"), QStringLiteral("O"));
    st.setString(QStringLiteral("ZRUSENI"), QStringLiteral("Z"));
    st.execute();
    qint32 id = 0;
    while (st.next()) {
        tinforow row;
        row.id = ++id;
        row.idn = qint32(st.getInt(0));
        row.act = qint32(st.getInt(1));
        row.causing = qint32(st.getInt(2));
        row.number = qint32(st.getInt(3));
        row.year = qint32(st.getInt(4));
        row.title = st.getString(5).left(80);
        row.from = st.getDate(6);
        const QString kind = st.getString(7).trimmed();
        row.kind = kind.isEmpty() ? QChar() : kind.at(0);
        row.part = qint32(st.getInt(8));
        const qint64 start = st.getInt(9);
        row.canShow =
            row.kind == QLatin1Char('Z') ? regs.acts.find(row.causing) != nullptr : start > 0;
        row.canShowCausing = row.kind == QLatin1Char('N') && regs.acts.hasText(row.causing);
        if (row.part > 1) phasedCausing.add(row.causing);
        l.rows.push_back(row);
    }
    st.close();
    // This second pass runs after every row is read. If causing act 7 has rows for parts 1 and 2,
    // the part-2 row marks act 7 as phased, and then both rows get a part label, including the
    // part-1 row.
    for (tinforow& row : l.rows) {
        if (row.part > 1) l.partShown = true;
        if (row.part > 1 || phasedCausing.contains(row.causing))
            row.partText = list::tregisters::partLabel(row.part, true);
    }
}

// Rows whose act is missing from the register are skipped, so ids stay consecutive among the rows
// kept. Only the implemented-by page passes true, and its columns show the abbreviation and the
// date until.
void tactinfo::fillImplementation(db::Transaction& tr, int page, const QString& sql,
                                  bool withPeriodicalAndEnd) {
    const list::tregisters& regs = *registers_;
    tinfolist& l = list(page);
    db::Statement st(tr);
    st.prepare(sql);
    st.setInt(QStringLiteral("ID"), act_);
    st.execute();
    qint32 id = 0;
    while (st.next()) {
        const tregulation* act = regs.acts.find(qint32(st.getInt(0)));
        if (act == nullptr) continue;
        tinforow row;
        row.id = ++id;
        row.act = act->id;
        row.number = act->number;
        row.year = act->year;
        row.title = act->title;
        row.from = act->inForceFrom;
        if (withPeriodicalAndEnd) {
            row.abbreviation = act->periodicalAbbreviation;
            row.until = act->inForceUntil;
        }
        row.canShow = act->hasText;
        l.rows.push_back(row);
    }
    st.close();
}

// Scans every version in the register for amendments of kind 'N' caused by this act. idn holds the
// version's change event, and a row can be shown only when firstLevel is above 0. Parts are
// labelled as in fillAmendedBy, keyed by the amended act.
void tactinfo::fillAmends() {
    const list::tregisters& regs = *registers_;
    tinfolist& l = list(kInfoAmends);
    qint32 id = 0;
    for (qint32 i = 0; i < regs.versions.count(); ++i) {
        const tversion& v = regs.versions.at(i);
        if (v.causingAct != act_ || v.kind != QLatin1Char('N')) continue;
        const tregulation& amended = regs.acts.at(v.act);
        tinforow row;
        row.id = ++id;
        row.act = amended.id;
        row.idn = v.changeEvent;
        row.number = amended.number;
        row.year = amended.year;
        row.title = amended.title;
        row.from = v.effectiveFrom;
        row.part = v.part;
        row.canShow = v.firstLevel > 0;
        if (row.part > 1) phasedAmended.add(row.act);
        l.rows.push_back(row);
    }
    for (tinforow& row : l.rows) {
        if (row.part > 1) l.partShown = true;
        if (row.part > 1 || phasedAmended.contains(row.act))
            row.partText = list::tregisters::partLabel(row.part, true);
    }
}

// Scans every act for those whose repealing act is this one; row ids follow register order.
void tactinfo::fillRepeals() {
    const list::tregisters& regs = *registers_;
    tinfolist& l = list(kInfoRepeals);
    qint32 id = 0;
    for (qint32 i = 0; i < regs.acts.count(); ++i) {
        const tregulation& act = regs.acts.at(i);
        if (act.repealingAct != act_) continue;
        tinforow row;
        row.id = ++id;
        row.act = act.id;
        row.number = act.number;
        row.year = act.year;
        row.title = act.title;
        // The day after the last day in force; a symbolic date names no day to add one to.
        row.from = act.inForceUntil > 0 && act.inForceUntil < kOpenEndDate ? act.inForceUntil + 1
                                                                           : act.inForceUntil;
        row.canShow = act.hasText;
        l.rows.push_back(row);
    }
}

QString tactinfo::countLabel(int page) const {
    if (page == kInfoAmendedBy) return QStringLiteral("Počet novel:");
    if (page == kInfoImplementedBy) return QStringLiteral("Počet prováděček:");
    return QStringLiteral("Počet předpisů:");
}

// On the amended-by page only rows of kind 'N' count, so the original, corrections and repeals are
// left out. Every other page counts all its rows.
int tactinfo::countValue(int page) const {
    const tinfolist& l = list(page);
    if (page != kInfoAmendedBy) return int(l.rows.size());
    return int(std::count_if(l.rows.begin(), l.rows.end(),
                             [](const tinforow& r) { return r.kind == QLatin1Char('N'); }));
}

// Finds the row of the version the info was built for. The index is in the current sort order, and
// the result is -1 when no row has that change event.
int tactinfo::amendmentRow() const {
    const tinfolist& l = list(kInfoAmendedBy);
    for (size_t i = 0; i < l.rows.size(); ++i)
        if (l.rows[i].idn == idn_) return int(i);
    return -1;
}

// The general page is never hidden. When nothing implements the act, amended-by is hidden unless
// it is requested or has a row other than 'A'. A request for implemented-by then moves to
// implements if that page has rows. For example, with implemented-by empty and implements holding
// two rows, implements becomes active and implemented-by is hidden.
std::vector<int> tactinfo::pagesShown(int requested, int& active) const {
    std::array<bool, kInfoPageCount> shown;
    shown.fill(true);
    const auto empty = [this](int page) { return list(page).rows.empty(); };
    if (empty(kInfoImplementedBy)) {
        const auto& rows = list(kInfoAmendedBy).rows;
        const bool beyondFirst = std::any_of(
            rows.begin(), rows.end(), [](const tinforow& r) { return r.kind != QLatin1Char('A'); });
        if (requested != kInfoAmendedBy && !beyondFirst) shown[kInfoAmendedBy] = false;
        if (requested == kInfoImplementedBy && !empty(kInfoImplements)) requested = kInfoImplements;
        if (requested != kInfoImplementedBy) shown[kInfoImplementedBy] = false;
    }
    for (int page : {kInfoAmends, kInfoImplements, kInfoRepeals})
        if (empty(page) && page != requested) shown[size_t(page)] = false;
    // A requested repeals or general page, or a number out of range, makes the general page
    // active.
    active = requested >= kInfoAmendedBy && requested <= kInfoImplements ? requested : kInfoGeneral;
    std::vector<int> pages;
    for (int page = 0; page < kInfoPageCount; ++page)
        if (shown[size_t(page)]) pages.push_back(page);
    return pages;
}

// Returns the default value when the page or row is out of range or the row cannot be shown. An
// amendment version opens on the build date when the version valid on that date is this row's
// change event; otherwise it opens on the row's effective date.
tinfoopening tactinfo::opening(int page, int rowIndex, bool causing, qint32 workingDate) const {
    tinfoopening o;
    if (page < kInfoAmendedBy || page > kInfoRepeals) return o;
    const tinfolist& l = list(page);
    if (rowIndex < 0 || rowIndex >= int(l.rows.size())) return o;
    const tinforow& row = l.rows[size_t(rowIndex)];
    const list::tregisters& regs = *registers_;
    switch (page) {
        case kInfoAmendedBy:
            if (causing) {
                if (!row.canShowCausing) return o;
                o = {tinfoopening::actAtDate, row.causing, 0, date_};
            } else if (!row.canShow) {
                return o;
            } else if (row.kind == QLatin1Char('Z')) {
                o = {tinfoopening::actAskingDate, row.causing, 0, workingDate};
            } else {
                const list::tversionref onDate = regs.versionOnDate(row.act, date_, false);
                const qint32 day = onDate.found && onDate.changeEvent == row.idn ? date_ : row.from;
                o = {tinfoopening::version, row.act, row.idn, day};
            }
            break;
        case kInfoImplementedBy: {
            if (!row.canShow) return o;
            // Opens on the build date when that date lies within the act's validity. Otherwise it
            // opens on the last day in force if one is set, and on the first day if not.
            qint32 day = date_;
            if (!list::tregisters::valid(true, date_, row.from, row.until))
                day = row.until > 0 ? row.until : row.from;
            o = {tinfoopening::actAtDate, row.act, 0, day};
            break;
        }
        case kInfoAmends:
            if (!row.canShow) return o;
            o = {tinfoopening::version, row.act, row.idn, row.from};
            break;
        case kInfoImplements:
            if (!row.canShow) return o;
            o = {tinfoopening::actAtDate, row.act, 0, row.from};
            break;
        case kInfoRepeals: {
            // The repealed act's last day in force, the day before "Zrušeno k".
            if (!row.canShow) return o;
            const list::tregulation* repealed = regs.acts.find(row.act);
            o = {tinfoopening::actAtDate, row.act, 0, repealed ? repealed->inForceUntil : 0};
            break;
        }
        default:
            break;
    }
    return o;
}

// Lines follow the order of general, each as label and value and each followed by an empty CRLF
// line.
QString tactinfo::generalText() const {
    QString text;
    for (const tinfoline& line : general)
        text += line.label + QLatin1Char(' ') + line.value + QStringLiteral("\r\n\r\n");
    return text;
}

// Both label and value are HTML-escaped, so characters such as "<" in a title appear as text.
QString tactinfo::generalHtml() const {
    QString html;
    for (const tinfoline& line : general)
        html += QStringLiteral("<b>") + line.label.toHtmlEscaped() + QStringLiteral("</b> ") +
                line.value.toHtmlEscaped() + QStringLiteral("<br><br>");
    return html;
}

// Copies only the visible columns, with the rows in their current sort order, so the copied text
// matches what the list shows.
QString tactinfo::listText(int page) const {
    const tinfolist& l = list(page);
    const std::vector<tinfocolumn> columns = l.visibleColumns();
    QStringList titles;
    for (const tinfocolumn& c : columns) titles << c.heading;
    QList<QStringList> rows;
    for (const tinforow& row : l.rows) {
        QStringList cells;
        for (const tinfocolumn& c : columns) cells << l.cellText(row, c.field);
        rows << cells;
    }
    return gridCopyText(titles, rows);
}

}  // namespace kodex::sidewin
