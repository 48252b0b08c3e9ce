// The user's bookmarks.
#include "userdata/bookmarks.h"

#include "db/firebird.h"
#include "userdata/work.h"

namespace kodex::userdata {

// Shown by displayName for any index that is not assigned, including indexes outside 0 to 9.
const QString kUnassignedBookmark = QStringLiteral("<nepřiřazena>");

void tbookmarks::reload() {
    // Emptying the slots before the query means a failed read leaves all ten slots empty rather
    // than stale, because the exception leaves before slots_ = read.
    for (tbookmarkslot& s : slots_) s = tbookmarkslot();
    std::array<tbookmarkslot, kBookmarkSlots> read;
    {
        twork work(profile_);
        db::Statement st(work.tr);
        st.prepare(QStringLiteral("select ID, KODEX, CESTA, NAZEV from ZALOZKY where UID=:UID"));
        st.setInt(QStringLiteral("UID"), uid_);
        st.execute();
        while (st.next()) {
            const qint64 id = st.getInt(0);
            // Rows with an ID outside 0 to 9 or with a null KODEX or CESTA are skipped. A cleared
            // row, with all three values null, therefore leaves its slot empty, and a row with ID
            // 12 is ignored.
            if (id < 0 || id >= kBookmarkSlots || st.isNull(1) || st.isNull(2)) continue;
            read[size_t(id)] = {qint32(st.getInt(1)), st.getString(2), st.getString(3)};
        }
        work.commit();
    }
    // The new table is swapped in only after the commit, so readers never see half-read slots.
    slots_ = read;
    // Moves on only after a completed read. The viewer compares this number with the one it saw
    // last to decide when to ask again.
    ++generation_;
    if (onReloaded) onReloaded();
}

bool tbookmarks::assigned(int index) const {
    return index >= 0 && index < kBookmarkSlots && slots_[size_t(index)].assigned();
}

QString tbookmarks::displayName(int index) const {
    return assigned(index) ? slots_[size_t(index)].name : kUnassignedBookmark;
}

int tbookmarks::slotOf(qint32 act, const QString& path) const {
    for (int i = 0; i < kBookmarkSlots; ++i)
        if (slots_[size_t(i)].act == act && slots_[size_t(i)].path == path) return i;
    return -1;
}

// The row is kept with KODEX, CESTA and NAZEV set to null, which reload's null test then reads as
// an empty slot.
void tbookmarks::clearRow(int index) {
    twork work(profile_);
    db::Statement st(work.tr);
    st.prepare(QStringLiteral(
        "update ZALOZKY set KODEX=:KODEX, CESTA=:CESTA, NAZEV=:NAZEV where UID=:UID and ID=:ID"));
    st.setNull(QStringLiteral("KODEX"));
    st.setNull(QStringLiteral("CESTA"));
    st.setNull(QStringLiteral("NAZEV"));
    st.setInt(QStringLiteral("UID"), uid_);
    st.setInt(QStringLiteral("ID"), index);
    st.execute();
    work.commit();
}

void tbookmarks::clear(int index) {
    // The reload runs whether the update succeeded or threw, so the slot table matches the
    // database. The error is passed on after the reload.
    try {
        clearRow(index);
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

void tbookmarks::set(int index, qint32 act, const QString& name, const QString& path) {
    // One place never carries two bookmarks: the mark moves to the new slot.
    for (int other = slotOf(act, path); other >= 0; other = slotOf(act, path)) clear(other);
    // Each clear above reloads, so slotOf sees the new state and the loop stops once no slot marks
    // the place. If slot index itself marked it, it is cleared there and written again here.
    try {
        twork work(profile_);
        db::Statement st(work.tr);
        st.prepare(QStringLiteral("select ID from ZALOZKY where UID=:UID and ID=:ID"));
        st.setInt(QStringLiteral("UID"), uid_);
        st.setInt(QStringLiteral("ID"), index);
        st.execute();
        // A slot gets its row only the first time it is used, so the row may be missing: then
        // insert, else update.
        const bool exists = st.next();
        st.close();
        st.prepare(exists ? QStringLiteral("update ZALOZKY set KODEX=:KODEX, CESTA=:CESTA, "
                                           "NAZEV=:NAZEV where UID=:UID and ID=:ID")
                          : QStringLiteral("insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) "
                                           "values (:UID, :ID, :KODEX, :CESTA, :NAZEV)"));
        st.setInt(QStringLiteral("UID"), uid_);
        st.setInt(QStringLiteral("ID"), index);
        st.setInt(QStringLiteral("KODEX"), act);
        st.setString(QStringLiteral("CESTA"), path);
        // A name longer than 80 characters keeps its first 80.
        st.setString(QStringLiteral("NAZEV"), name.left(kBookmarkNameLength));
        st.execute();
        work.commit();
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

bool tbookmarks::toggle(int index, qint32 act, const QString& path, const QString& name,
                        bool explicitly) {
    if (index < 0 || index >= kBookmarkSlots) return false;
    const tbookmarkslot& s = slots_[size_t(index)];
    // Worked case: slot 3 marks (5, "a"). Explicitly at (5, "a"), the slot is cleared and false is
    // returned; at (5, "b"), it is set to the new place. From the menu, an assigned slot 3 is
    // cleared wherever it points, and only an empty slot is set.
    const bool clearIt = explicitly ? (s.act == act && s.path == path) : s.assigned();
    if (clearIt) {
        clear(index);
        return false;
    }
    set(index, act, name, path);
    return true;
}

trenameoutcome tbookmarks::rename(int index, const QString& typed) {
    trenameoutcome outcome;
    const QString name = typed.trimmed();
    // The comparison is made after trimming, so "  Zákon " against the name "Zákon" writes
    // nothing. An out-of-range index also ends as unchanged, with no reload.
    if (index < 0 || index >= kBookmarkSlots || name == slots_[size_t(index)].name) return outcome;
    if (name.isEmpty()) {
        outcome.result = trenameresult::empty;
        outcome.message = QStringLiteral("Název záložky nemůže být prázdný");
        return outcome;
    }
    if (name.size() > kBookmarkNameLength) {
        outcome.result = trenameresult::tooLong;
        outcome.message =
            QStringLiteral("Název záložky je příliš dlouhý (%1 znaků)\r\nJe povoleno max. %2 znaků")
                .arg(name.size())
                .arg(kBookmarkNameLength);
        // The too-long case reloads although nothing was written; the empty case returns without a
        // reload.
        reload();
        return outcome;
    }
    try {
        twork work(profile_);
        db::Statement st(work.tr);
        st.prepare(
            QStringLiteral("select ID from ZALOZKY where UID=:UID and ID<>:ID and NAZEV=:NAZEV"));
        st.setInt(QStringLiteral("UID"), uid_);
        st.setInt(QStringLiteral("ID"), index);
        st.setString(QStringLiteral("NAZEV"), name);
        st.execute();
        if (st.next()) {
            outcome.result = trenameresult::duplicate;
            // The ID of the first matching row; the message below shows this ID.
            outcome.otherSlot = qint32(st.getInt(0));
            st.close();
            work.commit();
            outcome.message =
                QStringLiteral("Záložka \"%1\" již existuje (%2)\r\nZadejte jiný název")
                    .arg(name)
                    .arg(outcome.otherSlot);
        } else {
            st.prepare(QStringLiteral("update ZALOZKY set NAZEV=:NAZEV where UID=:UID and ID=:ID"));
            st.setInt(QStringLiteral("UID"), uid_);
            st.setInt(QStringLiteral("ID"), index);
            st.setString(QStringLiteral("NAZEV"), name);
            st.execute();
            work.commit();
            outcome.result = trenameresult::renamed;
        }
    } catch (...) {
        reload();
        throw;
    }
    // Reached after a duplicate as well as after a write, so both end with a reload.
    reload();
    return outcome;
}

}  // namespace kodex::userdata
