// The history windows' engine.
#include "history/historynews.h"

#include <QDate>
#include <algorithm>

#include "db/firebird.h"
#include "history/versioncompare.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "viewer/labels.h"

namespace kodex::history {

const QString kVersionNotFound = QStringLiteral("Novela nebyla nalezena");
const QString kNotAmended =
    QStringLiteral("Předpis nebyl novelizován\r\nZměny lze zobrazit jen pro novelizované znění");
const QString kProvisionNotFound = QStringLiteral("Ustanovení nebylo nalezeno");

namespace {

// Path labels from pathOf are cut to this many characters, the limit tnewsrow::nazev and
// tchangerow::nazev promise.
constexpr qsizetype kPathLabelLength = 240;
// fillWhatsNew cuts each LABEL to this many characters before inserting it into HNOVINKYV.
constexpr qsizetype kWhatsNewLabelLength = 32;

QChar kindOf(const QString& text) { return text.isEmpty() ? QChar() : text.at(0); }

// Shared by readNews and readHistoryChanges to label a row's IDH level, cut to kPathLabelLength.
QString pathOf(db::Transaction& data, const list::tregisters& registers, qint32 level) {
    return viewer::levelPathLabel(data, registers, level, false, false).left(kPathLabelLength);
}

// Rolls back a transaction that is still active, swallowing a failure of the rollback.
void rollbackQuietly(db::Transaction& tr) {
    // Runs inside catch handlers, so an error raised by the rollback itself must not escape and
    // replace the one being handled.
    try {
        if (tr.isActive()) tr.rollback();
    } catch (const db::Error&) {
    }
}

// act and causingAct are filled as soon as the NOVELY row exists, but found and date only when
// readVersion also succeeds; callers test found alone.
struct tversionrange {
    bool found = false;
    qint32 act = 0;
    qint32 causingAct = 0;
    qint32 date = 0;
    thprovisions list;
};

// Reads the version's level range HZACATEK..HKONEC from NOVELY and lets readVersion build its
// provision list from it; an unknown idn returns found false with every field zero.
tversionrange readVersionRange(db::Transaction& data, qint32 idn) {
    tversionrange r;
    db::Statement st(data);
    st.prepare(QStringLiteral(
        "select KODEX, NOVELA, UCINNOSTOD, HZACATEK, HKONEC from NOVELY where ID=:IDN"));
    st.setInt(QStringLiteral("IDN"), idn);
    st.execute();
    if (!st.next()) return r;
    r.act = qint32(st.getInt(0));
    r.causingAct = qint32(st.getInt(1));
    const qint32 date = st.getDate(2);
    const qint32 first = qint32(st.getInt(3));
    const qint32 last = qint32(st.getInt(4));
    // The cursor is closed before readVersion runs its own queries on the same data transaction.
    st.close();
    if (readVersion(data, first, last, r.list)) {
        r.found = true;
        r.date = date;
    }
    return r;
}

// The columns of each index of HNOVINKYV.
struct tindex {
    const char* name;
    const char* columns;
};
// Each name gives its ORDER BY columns ascending; the name followed by 'D' gives the same columns
// descending. Entry 3 is the fallback of orderBy.
constexpr tindex kWhatsNewIndexes[] = {{"HNAZEV", "NAZEV, CISLO, ROK"},
                                       {"HCISLO", "CISLO, ROK, NAZEV"},
                                       {"HROK", "ROK, CISLO, NAZEV"},
                                       {"HUCINNOSTOD", "UCINNOSTOD, ROK, CISLO"},
                                       {"HLABEL", "LABEL, ROK, CISLO"}};

// Resolves an index name to a fixed column list, so only these lists ever reach the SQL of
// readWhatsNew. Example: "HROKD" splits "ROK, CISLO, NAZEV" and gives "ROK desc, CISLO desc, NAZEV
// desc".
QString orderBy(const QString& index) {
    for (const tindex& i : kWhatsNewIndexes) {
        const QString name = QLatin1String(i.name);
        if (index == name) return QLatin1String(i.columns);
        if (index == name + QLatin1Char('D')) {
            QStringList columns = QString::fromLatin1(i.columns).split(QStringLiteral(", "));
            for (QString& c : columns) c += QStringLiteral(" desc");
            return columns.join(QStringLiteral(", "));
        }
    }
    // An unknown name sorts as HUCINNOSTOD: "UCINNOSTOD, ROK, CISLO".
    return QLatin1String(kWhatsNewIndexes[3].columns);
}

}  // namespace

QString kindLabel(QChar kind, bool newActs) {
    // A null QChar has code 0 and falls to the default label.
    switch (kind.unicode()) {
        case u'A':
            return newActs ? QStringLiteral("Nový předpis") : QStringLiteral("Původní znění");
        case u'N':
            return QStringLiteral("Novela");
        case u'O':
            return QStringLiteral("Oprava");
        case u'P':
            return QStringLiteral("Úplné znění");
        case u'Z':
            return QStringLiteral("Zrušení");
        default:
            return QStringLiteral("???");
    }
}

tlatestchoice latestChangeBases(const list::tregisters& registers, qint32 idn) {
    tlatestchoice choice;
    const list::tlevelsobj& versions = registers.versions;
    // A negative index means idn is not among the registers' versions, and the status stays
    // notFound.
    const qint32 k = versions.versionIndex(idn);
    if (k < 0) return choice;
    const list::tversion& chosen = versions.at(k);
    choice.status = tlateststatus::notAmended;
    // Only a version of kind 'N' has earlier records to compare against; any other kind reports
    // notAmended.
    if (chosen.kind != QLatin1Char('N')) return choice;
    // Walks back over the records of the same act with the same effective date as the chosen one.
    // Example: act records at indexes 3..7 with days d1, d2, d2, d3, d3 and k = 7: index 6 shares
    // d3, so s stops at 5 (day d2).
    qint32 s = k - 1;
    while (s >= 0 && versions.at(s).act == chosen.act &&
           versions.at(s).effectiveFrom == chosen.effectiveFrom)
        --s;
    // If s is still a record of the act, it is the latest record with an earlier day and is
    // included (5 in the example, giving bases 5 and 6). Otherwise s is another act's record or
    // -1, and the bases start at the act's first record, s + 1.
    const qint32 b = (s >= 0 && versions.at(s).act == chosen.act) ? s : s + 1;
    // b equal to k means the chosen record is the act's first one, so there is nothing to compare
    // against: notAmended.
    if (b >= k) return choice;
    choice.status = tlateststatus::ok;
    // Bases are listed oldest first, from b up to the record before k.
    for (qint32 r = b; r < k; ++r) {
        const list::tversion& v = versions.at(r);
        choice.bases.push_back(
            {v.changeEvent, QStringLiteral("%1  -  %2")
                                .arg(list::dateText(v.effectiveFrom),
                                     registers.amendmentLabel(v.changeEvent, true))});
    }
    return choice;
}

tlatestresult computeLatestChanges(db::Transaction& data, db::Database& temp, qint32 oldIdn,
                                   qint32 newIdn) {
    tlatestresult result;
    const tversionrange older = readVersionRange(data, oldIdn);
    // Failures of the data database in readVersionRange are not caught here and reach the caller.
    if (!older.found) return result;
    const tversionrange newer = readVersionRange(data, newIdn);
    if (!newer.found) return result;
    // ok is set once both versions are read, even if the write to HNOVINKY fails below.
    result.ok = true;
    result.oldDate = older.date;
    result.newDate = newer.date;
    result.act = newer.act;
    result.causingAct = newer.causingAct;
    // The same Transaction object is restarted after a rollback, so the fallback count runs in a
    // fresh transaction on temp.
    db::Transaction tr(temp);
    try {
        tr.start();
        // compareLists writes its result to HNOVINKY through tr, and keptCount gives the number of
        // rows reported as result.rows.
        result.rows = keptCount(compareLists(older.list, newer.list, tr));
        tr.commit();
    } catch (const db::Error&) {
        rollbackQuietly(tr);
        // The table keeps what it held; count that.
        try {
            tr.start();
            db::Statement st(tr);
            st.execute(QStringLiteral("select count(*) from HNOVINKY"));
            // An empty result set counts as 0 rows.
            result.rows = st.next() ? qint32(st.getInt(0)) : 0;
            st.close();
            tr.commit();
        } catch (const db::Error&) {
            rollbackQuietly(tr);
            result.rows = 0;
        }
    }
    return result;
}

std::vector<tnewsrow> readNews(db::Database& temp, db::Transaction& data,
                               const list::tregisters& registers) {
    std::vector<tnewsrow> rows;
    db::Transaction tr(temp);
    // No error is caught here: a db::Error from the temp database reaches the caller.
    tr.start();
    db::Statement st(tr);
    st.execute(QStringLiteral(
        "select ID, IDH, IDHX, PREDCHUDCE, HIERARCHIE, ZMENA from HNOVINKY order by ID"));
    while (st.next())
        rows.push_back({qint32(st.getInt(0)), qint32(st.getInt(1)), qint32(st.getInt(2)),
                        qint32(st.getInt(3)), qint32(st.getInt(4)), st.getString(5), QString()});
    tr.commit();
    // The labels come from the data database in a second pass, after the rows have been read and
    // the temp transaction committed.
    for (tnewsrow& row : rows) row.nazev = pathOf(data, registers, row.idh);
    return rows;
}

bool fillWhatsNew(db::Transaction& data, db::Database& temp, const list::tregisters& registers,
                  qint32 from, qint32 to, const tsetofinteger* shownOnly) {
    db::Transaction tr(temp);
    try {
        // The old rows are deleted before the insertion transaction starts; if the deletion fails,
        // false is returned and nothing is inserted.
        db::executeImmediate(tr, QStringLiteral("delete from HNOVINKYV"), true);
    } catch (const db::Error&) {
        return false;
    }
    try {
        tr.start();
        db::Statement select(data);
        // Z gives the act's title, number and year. M is a NOVELY row of kind "A" whose KODEX is
        // the event's causing act, so an event whose causing act has no such row is left out.
        select.prepare(QStringLiteral(
            "select N.ID, N.KODEX, N.NOVELA, Z.NAZEV2 AS NAZEV, Z.CISLO, Z.ROK, N.UCINNOSTOD, "
            "N.DRUH_ZMENY, N.FAZE, N.HZACATEK, M.HZACATEK as HZACATEKX from KODEXY Z, NOVELY N, "
            "NOVELY M where Z.ID=N.KODEX and N.UCINNOSTOD>=:OD and N.UCINNOSTOD<=:DO and "
            "M.KODEX=N.NOVELA and M.DRUH_ZMENY=:PUVODNI"));
        select.setDate(QStringLiteral("OD"), from);
        select.setDate(QStringLiteral("DO"), to);
        select.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
        db::Statement insert(tr);
        insert.prepare(QStringLiteral(
            "insert into HNOVINKYV (ID, KODEX, NOVELA, NAZEV, CISLO, ROK, UCINNOSTOD, DRUH_ZMENY, "
            "LABEL, TEXT, TEXTX) values (:ID, :KODEX, :NOVELA, :NAZEV, :CISLO, :ROK, :UCINNOSTOD, "
            ":DRUH_ZMENY, :LABEL, :TEXT, :TEXTX)"));
        select.execute();
        while (select.next()) {
            const qint32 act = qint32(select.getInt(1));
            // With shownOnly null every act is listed; otherwise events of acts outside the set
            // are skipped before any column is read.
            if (shownOnly != nullptr && !shownOnly->contains(act)) continue;
            const qint32 id = qint32(select.getInt(0));
            const QString kind = select.getString(7);
            // A 'N' event is labelled with its amendment label; any other kind gets its kind label
            // with newActs true, so 'A' reads "Nový předpis".
            const QString label = kind == QStringLiteral("N") ? registers.amendmentLabel(id, true)
                                                              : kindLabel(kindOf(kind), true);
            insert.setInt(QStringLiteral("ID"), id);
            insert.setInt(QStringLiteral("KODEX"), act);
            insert.setInt(QStringLiteral("NOVELA"), select.getInt(2));
            insert.setString(QStringLiteral("NAZEV"), select.getString(3));
            insert.setInt(QStringLiteral("CISLO"), select.getInt(4));
            insert.setInt(QStringLiteral("ROK"), select.getInt(5));
            insert.setDate(QStringLiteral("UCINNOSTOD"), select.getDate(6));
            insert.setString(QStringLiteral("DRUH_ZMENY"), kind);
            insert.setString(QStringLiteral("LABEL"), label.left(kWhatsNewLabelLength));
            // TEXT and TEXTX hold 1 or 0, according to whether the event's HZACATEK and the
            // causing act's HZACATEK (selected as HZACATEKX) are positive.
            insert.setInt(QStringLiteral("TEXT"), select.getInt(9) > 0 ? 1 : 0);
            insert.setInt(QStringLiteral("TEXTX"), select.getInt(10) > 0 ? 1 : 0);
            insert.execute();
        }
        tr.commit();
        return true;
    } catch (const db::Error&) {
        rollbackQuietly(tr);
        return false;
    }
}

// Accepts exactly the names orderBy resolves without its fallback, with or without the trailing
// 'D'. Example: "HLABELD" is true and "LABEL" is false.
bool isWhatsNewIndex(const QString& index) {
    for (const tindex& i : kWhatsNewIndexes) {
        const QString name = QLatin1String(i.name);
        if (index == name || index == name + QLatin1Char('D')) return true;
    }
    return false;
}

std::vector<twhatsnewrow> readWhatsNew(db::Database& temp, const QString& index) {
    std::vector<twhatsnewrow> rows;
    db::Transaction tr(temp);
    tr.start();
    db::Statement st(tr);
    // ID last, so that rows equal in the index's columns keep one order.
    st.execute(QStringLiteral("select ID, KODEX, NOVELA, NAZEV, CISLO, ROK, UCINNOSTOD, "
                              "DRUH_ZMENY, LABEL, TEXT, TEXTX from HNOVINKYV order by %1, ID")
                   .arg(orderBy(index)));
    while (st.next()) {
        twhatsnewrow r;
        r.id = qint32(st.getInt(0));
        r.kodex = qint32(st.getInt(1));
        r.novela = qint32(st.getInt(2));
        r.nazev = st.getString(3);
        r.cislo = qint32(st.getInt(4));
        r.rok = qint32(st.getInt(5));
        r.ucinnostod = st.getDate(6);
        r.druhZmeny = kindOf(st.getString(7));
        r.label = st.getString(8);
        r.text = st.getInt(9) != 0;
        r.textx = st.getInt(10) != 0;
        rows.push_back(std::move(r));
    }
    tr.commit();
    return rows;
}

// Example: with current "HROKD", a click on ROK gives "HROK" and a second click gives "HROKD"
// again. From any other index, a first click on ROK gives "HROKD".
QString whatsNewIndexAfterClick(const QString& column, const QString& current) {
    struct tclick {
        const char* column;
        const char* first;
        const char* second;
    };
    static constexpr tclick clicks[] = {{"UCINNOSTOD", "HUCINNOSTODD", "HUCINNOSTOD"},
                                        {"ROK", "HROKD", "HROK"},
                                        {"LABEL", "HLABEL", "HLABELD"},
                                        {"NAZEV", "HNAZEV", "HNAZEVD"},
                                        {"CISLO", "HCISLO", "HCISLOD"}};
    for (const tclick& c : clicks) {
        if (column != QLatin1String(c.column)) continue;
        // Any current value other than the column's first index, including another column's index,
        // gives that first index.
        return current == QLatin1String(c.first) ? QString::fromLatin1(c.second)
                                                 : QString::fromLatin1(c.first);
    }
    // A column not in the table leaves the order unchanged.
    return current;
}

qint32 monthBefore(qint32 to) {
    // Day numbers count from this origin, so to is turned into a QDate, moved back one month and
    // counted again.
    const QDate origin(1899, 12, 30);
    // QDate::addMonths clamps to the last valid day, so 31 March goes back to the last day of
    // February.
    return qint32(origin.daysTo(origin.addDays(to).addMonths(-1)));
}

thistorystatus fillProvisionHistory(db::Transaction& data, db::Database& temp, qint32 level) {
    // The provision's PREDCHUDCE links its wordings across versions; every level whose provision
    // shares it is collected below.
    qint32 predchudce = 0;
    {
        db::Statement st(data);
        st.prepare(
            QStringLiteral("select U.PREDCHUDCE from HLADINY H, USTANOVENI U where H.ID=:ID and "
                           "U.ID=H.USTANOVENI"));
        st.setInt(QStringLiteral("ID"), level);
        st.execute();
        // This first read is not inside a try: its failures reach the caller, and on notFound no
        // table has been touched.
        if (!st.next()) return thistorystatus::notFound;
        predchudce = qint32(st.getInt(0));
        st.close();
    }
    struct tversionrow {
        qint32 idh = 0;
        qint32 idn = 0;
        qint32 date = 0;
    };
    db::Transaction tr(temp);
    try {
        tr.start();
        // HHLADINY is emptied inside tr, so a later failure rolls the deletion back too.
        db::executeImmediate(tr, QStringLiteral("delete from HHLADINY"));
        std::vector<tversionrow> versions;
        {
            db::Statement select(data);
            // Picks each level of a linked provision that lies within an 'A' or 'N' version's
            // level range, ordered by provision and level, which is the order in which the walk
            // below compares them.
            select.prepare(QStringLiteral(
                "select H.ID as IDH, N.ID as IDN, N.UCINNOSTOD, N.DRUH_ZMENY, N.FAZE, Z.NAZEV2, "
                "Z.CISLO, Z.ROK from HLADINY H, USTANOVENI U, NOVELY N, KODEXY Z where "
                "U.ID=H.USTANOVENI and U.PREDCHUDCE=:ID and N.KODEX=U.KODEX and N.HZACATEK<=H.ID "
                "and N.HKONEC>=H.ID and (N.DRUH_ZMENY=:PUVODNI or N.DRUH_ZMENY=:NOVELA) and "
                "Z.ID=N.NOVELA order by U.ID, H.ID"));
            select.setInt(QStringLiteral("ID"), predchudce);
            select.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
            select.setString(QStringLiteral("NOVELA"), QStringLiteral("N"));
            db::Statement insert(tr);
            insert.prepare(QStringLiteral(
                "insert into HHLADINY (HZACATEK, IDN, LEVELL, DRUH_ZMENY, FAZE, UCINNOSTOD, NAZEV, "
                "CISLO, ROK) values (:HZACATEK, :IDN, :LEVELL, :DRUH_ZMENY, :FAZE, :UCINNOSTOD, "
                ":NAZEV, :CISLO, :ROK)"));
            select.execute();
            while (select.next()) {
                const tversionrow row{qint32(select.getInt(0)), qint32(select.getInt(1)),
                                      select.getDate(2)};
                insert.setInt(QStringLiteral("HZACATEK"), row.idh);
                insert.setInt(QStringLiteral("IDN"), row.idn);
                // LEVELL and UCINNOSTOD both receive the version's effective date;
                // readHistoryLevels sorts on LEVELL.
                insert.setDate(QStringLiteral("LEVELL"), row.date);
                insert.setString(QStringLiteral("DRUH_ZMENY"), select.getString(3));
                insert.setInt(QStringLiteral("FAZE"), select.getInt(4));
                insert.setDate(QStringLiteral("UCINNOSTOD"), row.date);
                insert.setString(QStringLiteral("NAZEV"), select.getString(5));
                insert.setInt(QStringLiteral("CISLO"), select.getInt(6));
                insert.setInt(QStringLiteral("ROK"), select.getInt(7));
                insert.execute();
                versions.push_back(row);
            }
        }
        db::executeImmediate(tr, QStringLiteral("delete from HZMENY"));
        // No commit until the walk is done: a failure on the way must leave both tables as
        // they were, and a commit here would already have emptied them.

        db::Statement update(tr);
        update.prepare(
            QStringLiteral("update HHLADINY set IDNX=:IDNX, LEVELX=:LEVELX, ZMENA=:ZMENA where "
                           "HZACATEK=:HZACATEK"));
        db::Statement copy(tr);
        copy.prepare(QStringLiteral(
            "select IDH, IDHX, PREDCHUDCE, HIERARCHIE, ZMENA from HNOVINKY order by IDH"));
        db::Statement insert(tr);
        insert.prepare(QStringLiteral(
            "insert into HZMENY (ID, IDN, IDH, IDHX, PREDCHUDCE, HIERARCHIE, ZMENA) values (:ID, "
            ":IDN, :IDH, :IDHX, :PREDCHUDCE, :HIERARCHIE, :ZMENA)"));
        thprovisions previous;
        qint32 previousVersion = 0;
        qint32 previousDate = 0;
        qint32 id = 0;
        // Each version's unit is compared with the one before it; the first is compared with an
        // empty list, so it counts as changed whenever compareLists keeps any row for it.
        for (const tversionrow& row : versions) {
            thprovisions current;
            readUnit(data, row.idh, current);
            const bool changed = keptCount(compareLists(previous, current, tr)) != 0;
            update.setInt(QStringLiteral("IDNX"), previousVersion);
            // The first row's previous date is day 0, which is stored as null and reads as 0.
            update.setDate(QStringLiteral("LEVELX"), previousDate);
            update.setInt(QStringLiteral("ZMENA"), changed ? 1 : 0);
            // Rows are matched by HZACATEK, the level id written for this version above.
            update.setInt(QStringLiteral("HZACATEK"), row.idh);
            update.execute();
            // The copy is run again for each version, so it reads what HNOVINKY holds after that
            // version's comparison.
            copy.execute();
            while (copy.next()) {
                // The running id numbers HZMENY rows across all versions in the order they are
                // written, which readHistoryChanges uses to order them.
                insert.setInt(QStringLiteral("ID"), ++id);
                insert.setInt(QStringLiteral("IDN"), row.idn);
                insert.setInt(QStringLiteral("IDH"), copy.getInt(0));
                insert.setInt(QStringLiteral("IDHX"), copy.getInt(1));
                insert.setInt(QStringLiteral("PREDCHUDCE"), copy.getInt(2));
                insert.setInt(QStringLiteral("HIERARCHIE"), copy.getInt(3));
                insert.setString(QStringLiteral("ZMENA"), copy.getString(4));
                insert.execute();
            }
            previous = std::move(current);
            previousVersion = row.idn;
            previousDate = row.date;
        }
        // HZMENY is cleared first, because its subquery finds the unchanged versions through the
        // HHLADINY rows that the next statement deletes.
        db::executeImmediate(tr, QStringLiteral("delete from HZMENY where IDN in (select IDN from "
                                                "HHLADINY where ZMENA=0)"));
        db::executeImmediate(tr, QStringLiteral("delete from HHLADINY where ZMENA=0"));
        tr.commit();
    } catch (const db::Error&) {
        rollbackQuietly(tr);
    }
    // ok is returned even when the filling was rolled back; the tables then keep their old
    // contents.
    return thistorystatus::ok;
}

std::vector<tlevelrow> readHistoryLevels(db::Database& temp) {
    std::vector<tlevelrow> rows;
    db::Transaction tr(temp);
    tr.start();
    db::Statement st(tr);
    st.execute(QStringLiteral(
        "select IDN, IDNX, HZACATEK, LEVELL, LEVELX, ZMENA, DRUH_ZMENY, FAZE, UCINNOSTOD, NAZEV, "
        "CISLO, ROK from HHLADINY"));
    // The SELECT has no ORDER BY; rows are ordered by the sort below.
    while (st.next()) {
        tlevelrow r;
        r.idn = qint32(st.getInt(0));
        r.idnx = qint32(st.getInt(1));
        r.hzacatek = qint32(st.getInt(2));
        r.levell = st.getDate(3);
        r.levelx = st.getDate(4);
        r.zmena = st.getInt(5) != 0;
        r.druhZmeny = kindOf(st.getString(6));
        r.faze = qint32(st.getInt(7));
        r.ucinnostod = st.getDate(8);
        r.nazev = st.getString(9);
        r.cislo = qint32(st.getInt(10));
        r.rok = qint32(st.getInt(11));
        r.label = kindLabel(r.druhZmeny, false);
        // Example: faze 3 gives "Část 3", while faze 0 or 1 gives no part.
        r.part = r.faze > 1 ? QStringLiteral("Část %1").arg(r.faze) : QString();
        rows.push_back(std::move(r));
    }
    tr.commit();
    // The natural order is the order of writing, which breaks ties of one day.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const tlevelrow& a, const tlevelrow& b) { return a.levell < b.levell; });
    return rows;
}

std::vector<tchangerow> readHistoryChanges(db::Database& temp, db::Transaction& data,
                                           const list::tregisters& registers, qint32 idn) {
    std::vector<tchangerow> rows;
    db::Transaction tr(temp);
    tr.start();
    db::Statement st(tr);
    st.prepare(
        QStringLiteral("select ID, IDN, IDH, IDHX, PREDCHUDCE, HIERARCHIE, ZMENA from "
                       "HZMENY where IDN=:IDN order by ID"));
    // Only the changes copied for version idn are read; the other versions' rows stay in HZMENY.
    st.setInt(QStringLiteral("IDN"), idn);
    st.execute();
    while (st.next())
        rows.push_back({qint32(st.getInt(0)), qint32(st.getInt(1)), qint32(st.getInt(2)),
                        qint32(st.getInt(3)), qint32(st.getInt(4)), qint32(st.getInt(5)),
                        st.getString(6), QString()});
    tr.commit();
    // As in readNews, the labels are looked up after the temp transaction has been committed.
    for (tchangerow& row : rows) row.nazev = pathOf(data, registers, row.idh);
    return rows;
}

}  // namespace kodex::history
