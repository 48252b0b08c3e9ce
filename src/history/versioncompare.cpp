// The version history engine.
#include "history/versioncompare.h"

#include "db/firebird.h"

namespace kodex::history {

namespace {

// Lists grow in steps of this many entries while a unit is read level by level.
constexpr size_t kUnitStep = 512;

// The first letters of DRUHTEXTU that the readers and hideSubUnits test: reference texts are
// dropped, remarks may share their unit's depth, and plain texts may lie deeper.
constexpr QChar kReference = u'R';
constexpr QChar kRemark = u'O';
constexpr QChar kText = u'T';

// An empty DRUHTEXTU gives a null QChar, which equals none of the three kinds.
QChar kindOf(const db::Statement& st, int column) {
    const QString kind = st.getString(column);
    return kind.isEmpty() ? QChar() : kind.at(0);
}

// The index of the first entry from `from` on with predchudce, or list.size().
size_t findFrom(const thprovisions& list, size_t from, qint32 predchudce) {
    // A linear scan. alignLists calls it once for each probed entry, so a long stretch without
    // partners costs time proportional to the product of the two list lengths.
    for (size_t k = from; k < list.size(); ++k)
        if (list[k].predchudce == predchudce) return k;
    return list.size();
}

// Takes level, identity, depth and kind from p; idhx and the kind of change come from the caller,
// and the entry starts as kept.
tmapentry entryFor(const thprovision& p, qint32 idhx, qint32 zmena) {
    return tmapentry{p.idh, idhx, p.predchudce, p.hierarchie, zmena, p.druhtextu, true};
}

}  // namespace

QString changeLabel(qint32 zmena) {
    switch (zmena) {
        case kRemoved:
            return QStringLiteral("Vypuštěno");
        case kInserted:
            return QStringLiteral("Nově vloženo");
        case kNewWording:
            return QStringLiteral("Změna textu");
        default:
            return {};
    }
}

bool readVersion(db::Transaction& tr, qint32 firstLevel, qint32 lastLevel, thprovisions& list) {
    list.clear();
    // Checked before any query. A range of one level (first equal to last) is rejected.
    if (firstLevel <= 0 || firstLevel >= lastLevel) return false;
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "select H.ID as IDH, U.ID, U.HIERARCHIE, U.PREDCHUDCE, U.DRUHTEXTU from HLADINY H, "
        "USTANOVENI U where H.ID>=:HZACATEK and H.ID<=:HKONEC and U.ID=H.USTANOVENI order by "
        "H.ID"));
    st.setInt(QStringLiteral("HZACATEK"), firstLevel);
    st.setInt(QStringLiteral("HKONEC"), lastLevel);
    st.execute();
    // Room for one entry per level in the range, for example 3 for levels 10..12. shrink_to_fit
    // returns what the dropped "R" rows leave unused.
    list.reserve(size_t(lastLevel - firstLevel + 1));
    bool any = false;
    while (st.next()) {
        // Set for reference rows too, so a range holding only "R" texts returns true with an empty
        // list.
        any = true;
        const QChar kind = kindOf(st, 4);
        if (kind == kReference) continue;
        // Column 3 is PREDCHUDCE and column 2 is HIERARCHIE, which matches the field order of
        // thprovision.
        list.push_back({qint32(st.getInt(0)), qint32(st.getInt(1)), qint32(st.getInt(3)),
                        qint32(st.getInt(2)), kind});
    }
    list.shrink_to_fit();
    return any;
}

bool readUnit(db::Transaction& tr, qint32 level, thprovisions& list) {
    list.clear();
    if (level <= 0) return false;
    db::Statement st(tr);
    // This query orders its columns differently from readVersion, with DRUHTEXTU at 3 and
    // PREDCHUDCE at 4, so the lambda reads them at other indexes.
    st.prepare(QStringLiteral(
        "select H.ID as IDH, U.ID, U.HIERARCHIE, U.DRUHTEXTU, U.PREDCHUDCE from HLADINY H, "
        "USTANOVENI U where H.ID=:ID and U.ID=H.USTANOVENI"));
    const auto read = [&st](qint32 id, thprovision& p) {
        // One prepared statement is reused for every level, so the cursor is closed before each
        // new parameter and again after the single row is read.
        st.close();
        st.setInt(QStringLiteral("ID"), id);
        st.execute();
        const bool found = st.next();
        if (found)
            p = {qint32(st.getInt(0)), qint32(st.getInt(1)), qint32(st.getInt(4)),
                 qint32(st.getInt(2)), kindOf(st, 3)};
        st.close();
        return found;
    };
    const auto add = [&list](const thprovision& p) {
        if (p.druhtextu == kReference) return;
        // The list grows by 512 entries at a time instead of by the vector's own growth.
        if (list.size() == list.capacity()) list.reserve(list.size() + kUnitStep);
        list.push_back(p);
    };
    thprovision unit;
    if (!read(level, unit)) return false;
    // A unit whose own level is of kind "R" is not added, yet the call still returns true, with an
    // empty list.
    add(unit);
    const qint32 depth = unit.hierarchie;
    if (depth == 0) return true;
    // Walks consecutive level IDs. It stops at the first missing ID, at a shallower level, at a
    // non-remark of the same depth, or at a deeper level whose kind is not "O", "T" or "R". Deeper
    // "R" levels keep the walk going, but add drops them.
    for (qint32 next = level + 1;; ++next) {
        thprovision p;
        if (!read(next, p)) break;
        if (p.hierarchie < depth) break;
        if (p.hierarchie == depth && p.druhtextu != kRemark) break;
        if (p.hierarchie > depth && p.druhtextu != kRemark && p.druhtextu != kText &&
            p.druhtextu != kReference)
            break;
        add(p);
    }
    return true;
}

tmap alignLists(const thprovisions& oldList, const thprovisions& newList) {
    tmap map;
    map.reserve(oldList.size() + newList.size());
    const size_t n = newList.size();
    const size_t o = oldList.size();
    size_t i = 0;  // new
    size_t j = 0;  // old
    qint32 anchorNew = 0;
    qint32 anchorOld = 0;
    while (i < n || j < o) {
        // Equal PREDCHUDCE means the same provision; only a different USTANOVENI.ID marks a new
        // wording. Each matched pair becomes the anchor for the inserts and removals that follow
        // it.
        if (i < n && j < o && newList[i].predchudce == oldList[j].predchudce) {
            if (newList[i].idu != oldList[j].idu)
                map.push_back(entryFor(newList[i], oldList[j].idh, kNewWording));
            anchorNew = newList[i].idh;
            anchorOld = oldList[j].idh;
            ++i;
            ++j;
            continue;
        }
        // Probe both lists in turn; the first partner found fixes the pair.
        size_t pairNew = n;
        size_t pairOld = o;
        size_t p = i;
        size_t q = j;
        bool found = false;
        // Alternates one step in the new list with one step in the old. Example: old [A,B,C] and
        // new [A,C] at i=1, j=1: C is found in old at 2, so pairNew=1 and pairOld=2. No insert is
        // made, and B is removed with idhx set to A's new level.
        while (!found && (p < n || q < o)) {
            if (p < n) {
                const size_t x = findFrom(oldList, j, newList[p].predchudce);
                if (x < o) {
                    pairNew = p;
                    pairOld = x;
                    found = true;
                    break;
                }
                ++p;
            }
            if (q < o) {
                const size_t y = findFrom(newList, i, oldList[q].predchudce);
                if (y < n) {
                    pairNew = y;
                    pairOld = q;
                    found = true;
                    break;
                }
                ++q;
            }
        }
        // When no partner exists at all, the pair stays (n, o), so every remaining new entry is
        // inserted, every remaining old entry removed, and the loop ends. Inserts go into the map
        // before removals.
        for (size_t k = i; k < pairNew; ++k)
            map.push_back(entryFor(newList[k], anchorOld, kInserted));
        for (size_t k = j; k < pairOld; ++k)
            map.push_back(entryFor(oldList[k], anchorNew, kRemoved));
        i = pairNew;
        j = pairOld;
    }
    return map;
}

void hideSubUnits(tmap& map) {
    size_t k = 0;
    while (k < map.size()) {
        const tmapentry& unit = map[k];
        // Entries already hidden are skipped over and are never tested as units themselves.
        if (unit.hierarchie >= 6) {
            size_t m = k + 1;
            while (m < map.size()) {
                const tmapentry& e = map[m];
                // A covered entry must lie exactly m−k levels after the unit. Example: a unit at
                // idh 100 covers the entries at 101 and 102 that sit at positions k+1 and k+2; a
                // gap in levels ends the run.
                const bool consecutive = qint64(e.idh) == qint64(unit.idh) + qint64(m - k);
                const bool inside = e.hierarchie > unit.hierarchie ||
                                    (e.hierarchie == unit.hierarchie && e.druhtextu == kRemark);
                if (!consecutive || !inside) break;
                ++m;
            }
            if (m > k + 1) {
                for (size_t r = k + 1; r < m; ++r) map[r].keep = false;
                k = m;
                continue;
            }
        }
        ++k;
    }
}

void writeNews(db::Transaction& tr, const tmap& map) {
    // Every earlier row is deleted first, so the table holds only this map.
    db::executeImmediate(tr, QStringLiteral("delete from HNOVINKY"));
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "insert into HNOVINKY (ID, IDH, IDHX, PREDCHUDCE, HIERARCHIE, ZMENA) values (:ID, :IDH, "
        ":IDHX, :PREDCHUDCE, :HIERARCHIE, :ZMENA)"));
    for (size_t k = 0; k < map.size(); ++k) {
        const tmapentry& e = map[k];
        if (!e.keep) continue;
        // ID is the position in the whole map, so hidden entries leave gaps in the IDs.
        st.setInt(QStringLiteral("ID"), qint64(k) + 1);
        st.setInt(QStringLiteral("IDH"), e.idh);
        st.setInt(QStringLiteral("IDHX"), e.idhx);
        st.setInt(QStringLiteral("PREDCHUDCE"), e.predchudce);
        st.setInt(QStringLiteral("HIERARCHIE"), e.hierarchie);
        st.setString(QStringLiteral("ZMENA"), changeLabel(e.zmena));
        st.execute();
    }
}

tmap compareLists(const thprovisions& oldList, const thprovisions& newList, db::Transaction& tr) {
    tmap map = alignLists(oldList, newList);
    hideSubUnits(map);
    writeNews(tr, map);
    return map;
}

qint32 keptCount(const tmap& map) {
    qint32 count = 0;
    for (const tmapentry& e : map) count += e.keep ? 1 : 0;
    return count;
}

}  // namespace kodex::history
