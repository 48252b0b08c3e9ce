// Choosing an area, the editorial look, and the area editor.
#include "list/areas.h"

#include <QtEndian>
#include <algorithm>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/filterform.h"
#include "list/listview.h"
#include "list/registers.h"
#include "list/tdata.h"

namespace kodex::list {

namespace {

const QString kEditorialArea = QStringLiteral("Redakční sada");

// One unit of work in a transaction that may already be running for someone else: started
// when idle and then committed, committed retaining when it was running; rolled back on
// failure.
class twork {
  public:
    // Records whether the transaction was idle before starting it, so that commit() knows whether
    // this unit of work owns it. If the work is never committed, the destructor rolls back
    // whatever is active, including work already running in someone else's transaction.
    explicit twork(db::Transaction& tr) : tr_(tr), own_(!tr.isActive()) {
        if (own_) tr_.start();
    }
    ~twork() {
        if (done_) return;
        try {
            if (tr_.isActive()) tr_.rollback();
        } catch (const db::Error&) {
            // The failure that matters is the one already passing on.
        }
    }
    // Copying is forbidden so that exactly one object commits or rolls back each unit of work.
    twork(const twork&) = delete;
    twork& operator=(const twork&) = delete;

    // An owned transaction ends with commit. A borrowed one is committed retaining, so it stays
    // active for whoever started it. done_ is set only after the commit returns, so a failing
    // commit still triggers the rollback in the destructor.
    void commit() {
        if (own_) {
            tr_.commit();
        } else {
            tr_.commitRetaining();
        }
        done_ = true;
    }

  private:
    db::Transaction& tr_;
    bool own_;
    bool done_ = false;
};

// Maps a null column to an empty optional, as the tarearow fields expect.
std::optional<qint32> optionalInteger(const db::Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return static_cast<qint32>(st.getInt(column));
}

// Shared by givePosition() and swap(). Each unit of work prepares it once and executes it per act.
const QString kPositionSql = QStringLiteral("update SEZNAM set PORADIX=:PORADIX where ID=:ID");

}  // namespace

// Each act takes 8 bytes: the act, then its 1-based position, both as 4-byte little-endian. For
// example, {17, 42} gives 16 bytes holding 17, 1, 42, 2. An empty vector gives an empty blob.
QByteArray encodeArea(const std::vector<qint32>& actsInOrder) {
    QByteArray blob(static_cast<qsizetype>(actsInOrder.size()) * 8, '\0');
    auto* bytes = reinterpret_cast<uchar*>(blob.data());
    for (size_t i = 0; i < actsInOrder.size(); ++i) {
        qToLittleEndian<qint32>(actsInOrder[i], bytes + 8 * i);
        qToLittleEndian<qint32>(static_cast<qint32>(i + 1), bytes + 8 * i + 4);
    }
    return blob;
}

void chooseArea(Tdata& data, const tareaentry& entry, tlistview& view) {
    // Entry id 0 is the entry for all acts and is not counted.
    if (entry.id != 0)
        usageCounters().count(entry.user ? usage::filterUserArea : usage::filterArea);
    // The working date is saved before the reset to the default filter and put back afterwards.
    // The area counts as a user's only when it is a real area.
    const double date = data.currentFilter.ucinnost;
    data.currentFilter = data.defaultFilterRec;
    data.currentFilter.ucinnost = date;
    data.currentFilter.sada = entry.id;
    data.currentFilter.sadauziv = entry.id != 0 && entry.user;
    applyFilterInteractive(data, entry.text, view);
}

QString editorialLookCaption() { return QStringLiteral("Nastavit vzhled \"Kodex verze 3.6\""); }

// Returns false when the user answers No or SADY has no area of that name. The data transaction is
// started when idle and is not committed here.
bool applyEditorialLook(Tdata& data, tlistview& view) {
    if (!currentInteraction().question(
            QStringLiteral("Pozor - tato funkce změní filtr a pořadí předpisů\r\n\r\nNastaví:\r\n "
                           "Oblast práva = \"Redakční sada\"\r\n Pořadí předpisů = \"Původní "
                           "redakční pořadí\"\r\n\r\nSkutečně nastavit vzhled \"Kodex verze "
                           "3.6\" ?"),
            false))
        return false;
    usageCounters().count(usage::editorialLook);
    qint32 area = 0;
    {
        if (!data.tadata.isActive()) data.tadata.start();
        db::Statement st(data.tadata);
        st.prepare(QStringLiteral("select ID from SADY where NAZEV=:NAZEV"));
        st.setString(QStringLiteral("NAZEV"), kEditorialArea);
        st.execute();
        const bool found = st.next();
        if (found) {
            area = static_cast<qint32>(st.getInt(0));
            st.close();
        }
        // The statement is closed only when a row was found; the early return comes after that.
        if (!found) return false;
    }
    // This is the same reset as chooseArea(), but the area is always a publisher's.
    const double date = data.currentFilter.ucinnost;
    data.currentFilter = data.defaultFilterRec;
    data.currentFilter.ucinnost = date;
    data.currentFilter.sada = area;
    data.currentFilter.sadauziv = false;
    data.applyCurrentFilter(kEditorialArea);
    // The list is refreshed before the view is told that its rows changed. The current row is then
    // 0, or -1 without a list or rows.
    data.setOrder(QStringLiteral("IPORADI"));
    if (data.list) data.list->refresh();
    view.rowsChanged();
    view.setCurrentRow(data.list && data.list->rowCount() > 0 ? 0 : -1);
    return true;
}

// ---- The editor ----

tareaeditor::tareaeditor(Tdata& data) : data_(data) {}

// The grid's rows are read before any area loads, because refresh() builds rows only from
// listRows_. open_ is set only after success, so a failure leaves the editor closed and the next
// open() tries again.
void tareaeditor::open() {
    if (open_) return;
    usageCounters().count(usage::areaDefine);
    readListRows();
    twork work(data_.taprofile);
    loadAreas(-1);
    work.commit();
    open_ = true;
}

// open_ is cleared before saving, so the editor counts as closed even when the save throws.
void tareaeditor::close() {
    if (!open_) return;
    open_ = false;
    save();
}

int tareaeditor::editedIndex() const {
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (areas_[i].id == edited_) return static_cast<int>(i);
    }
    return -1;
}

QString tareaeditor::editedName() const {
    const int index = editedIndex();
    return index < 0 ? QString() : areas_[static_cast<size_t>(index)].name;
}

// Prefers the in-memory list, whose seznam() reads SEZNAM when it has not yet been read. Without a
// list, the columns are read from SEZNAM in the temporary transaction.
void tareaeditor::readListRows() {
    listRows_.clear();
    if (data_.list) {
        for (const tlistrow& list : data_.list->seznam()) {
            listRows_.emplace(list.id, tarearow{list.id, list.nazev, list.cislo, list.rok,
                                                list.periodikumzkratka, list.castka});
        }
        return;
    }
    twork work(data_.tatemp);
    db::Statement st(data_.tatemp);
    st.execute(QStringLiteral(
        "select ID, NAZEV, CISLO, ROK, PERIODIKUMZKRATKA, CASTKA from SEZNAM order by ID"));
    while (st.next()) {
        tarearow row;
        row.id = static_cast<qint32>(st.getInt(0));
        row.nazev = st.getString(1);
        row.cislo = optionalInteger(st, 2);
        row.rok = optionalInteger(st, 3);
        row.zkratka = st.getString(4);
        row.castka = optionalInteger(st, 5);
        listRows_.emplace(row.id, std::move(row));
    }
    work.commit();
}

// Runs in the profile transaction that the caller's twork holds. Members, selection, positions and
// counter_ are reset first, so the chosen area is renumbered from 1. Each record gets the next
// position in the order decodeArea returns the records, and the stored positions are not used.
// When choose is not found (for example -1), no area is edited.
void tareaeditor::loadAreas(qint32 choose) {
    members_.clear();
    selected_.clear();
    positions_.clear();
    counter_ = 0;
    areas_.clear();
    QByteArray chosenRecords;
    bool chosenFound = false;
    {
        db::Statement st(data_.taprofile);
        st.prepare(
            QStringLiteral("select ID, NAZEV, SADA from SADY where UID=:UID order by NAZEV"));
        st.setInt(QStringLiteral("UID"), data_.uid);
        st.execute();
        while (st.next()) {
            const auto id = static_cast<qint32>(st.getInt(0));
            areas_.push_back({id, st.getString(1)});
            if (id == choose) {
                chosenFound = true;
                chosenRecords = st.getBlob(2);
            }
        }
    }
    if (chosenFound) {
        const tsadapredpisu records = decodeArea(chosenRecords);
        tprogress& progress = currentProgress();
        progress.show(static_cast<int>(records.size()), QStringLiteral("Načítám oblast práva"));
        try {
            twork work(data_.tatemp);
            db::Statement update(data_.tatemp);
            update.prepare(kPositionSql);
            for (const tsadaclen& record : records) {
                givePosition(update, record.act);
                progress.step();
            }
            work.commit();
        } catch (...) {
            progress.hide();
            throw;
        }
        progress.hide();
    }
    edited_ = chosenFound ? choose : -1;
    refresh();
}

// counter_ only grows, so an act that is already a member gets a larger position and moves to the
// end. For example, with members at 1, 2, 3, adding the first again gives it 4. The list's copy of
// PORADIX is updated so that in-memory orders match the table.
void tareaeditor::givePosition(db::Statement& update, qint32 act) {
    ++counter_;
    update.setInt(QStringLiteral("PORADIX"), counter_);
    update.setInt(QStringLiteral("ID"), act);
    update.execute();
    positions_[act] = counter_;
    members_.add(act);
    if (data_.list) data_.list->setPoradix(act, counter_);
}

// Drops selected acts that are no longer members. Members without a list row or without a position
// are left out. Sorting the (position, act) pairs puts rows in position order; positions are
// unique because counter_ grows and swap() only exchanges them.
void tareaeditor::refresh() {
    selected_.intersectWith(members_);
    rows_.clear();
    std::vector<std::pair<qint32, qint32>> order;  // (position, act)
    members_.forEach([&](qint32 act) {
        const auto position = positions_.find(act);
        if (position != positions_.end() && listRows_.count(act))
            order.emplace_back(position->second, act);
    });
    std::sort(order.begin(), order.end());
    rows_.reserve(order.size());
    for (const auto& [position, act] : order) rows_.push_back(listRows_.at(act));
}

int tareaeditor::rowOfAct(qint32 act) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == act) return static_cast<int>(i);
    }
    return -1;
}

// Both steps share one profile unit of work, so a failing load also rolls back the save.
void tareaeditor::choose(qint32 area) {
    twork work(data_.taprofile);
    save();
    loadAreas(area);
    work.commit();
}

// The stored acts come from rows_, so members without a list row are not written. For example,
// rows A, B, C are stored as (A,1), (B,2), (C,3) with POCET 3.
void tareaeditor::save() {
    if (edited_ < 0) return;
    std::vector<qint32> acts;
    acts.reserve(rows_.size());
    for (const tarearow& row : rows_) acts.push_back(row.id);
    twork work(data_.taprofile);
    db::Statement st(data_.taprofile);
    st.prepare(
        QStringLiteral("update SADY set SADA=:SADA, POCET=:POCET where UID=:UID and ID=:ID"));
    st.setBlob(QStringLiteral("SADA"), encodeArea(acts));
    st.setInt(QStringLiteral("POCET"), static_cast<qint64>(acts.size()));
    st.setInt(QStringLiteral("UID"), data_.uid);
    st.setInt(QStringLiteral("ID"), edited_);
    st.execute();
    work.commit();
}

bool tareaeditor::create(const QString& typedName) {
    usageCounters().count(usage::areaDefineNew);
    // The name is trimmed and cut to kNameLength before being checked. The duplicate check
    // compares against the areas loaded in memory.
    const QString name = trimBlanks(typedName).left(kNameLength);
    if (name.isEmpty()) {
        currentInteraction().error(QStringLiteral("Neplatný název"));
        return false;
    }
    for (const tuserarea& area : areas_) {
        if (area.name.compare(name, Qt::CaseInsensitive) == 0) {
            currentInteraction().error(
                QStringLiteral("Oblast práva s tímto názvem již existuje - zadejte jiný název"));
            return false;
        }
    }
    twork work(data_.taprofile);
    // The edited area is saved first, in the same unit of work as the insert, so a failing insert
    // also rolls back that save.
    save();
    qint32 id = -1;
    {
        db::Statement st(data_.taprofile);
        // The new area's ID comes from the generator GEN_SADA. id stays -1 when no row is
        // returned.
        st.execute(QStringLiteral("select GEN_ID(GEN_SADA,1) from RDB$DATABASE"));
        if (st.next()) {
            id = static_cast<qint32>(st.getInt(0));
            st.close();
        }
    }
    {
        db::Statement st(data_.taprofile);
        st.prepare(
            QStringLiteral("insert into SADY (UID, ID, NAZEV, POCET, SADA) values (:UID, "
                           ":ID, :NAZEV, 0, NULL)"));
        st.setInt(QStringLiteral("UID"), data_.uid);
        st.setInt(QStringLiteral("ID"), id);
        st.setString(QStringLiteral("NAZEV"), name);
        st.execute();
    }
    loadAreas(id);
    work.commit();
    return true;
}

// Only db::Error is caught. twork has already rolled back the deletion and the reload when it
// returns false.
bool tareaeditor::remove() {
    if (edited_ < 0) return false;
    if (!currentInteraction().question(
            QStringLiteral("Opravdu chcete odstranit oblast práva \"%1\" ?").arg(editedName()),
            true))
        return false;
    usageCounters().count(usage::areaDefineDelete);
    try {
        twork work(data_.taprofile);
        {
            db::Statement st(data_.taprofile);
            st.prepare(QStringLiteral("delete from SADY where UID=:UID and ID=:ID"));
            st.setInt(QStringLiteral("UID"), data_.uid);
            st.setInt(QStringLiteral("ID"), edited_);
            st.execute();
        }
        loadAreas(-1);
        work.commit();
    } catch (const db::Error&) {
        // Deleting fails silently: the area stays as it was.
        return false;
    }
    return true;
}

int tareaeditor::addOne(qint32 act) {
    {
        // The position is committed before refresh(), so the grid is rebuilt only after the write
        // succeeds.
        twork work(data_.tatemp);
        db::Statement update(data_.tatemp);
        update.prepare(kPositionSql);
        givePosition(update, act);
        work.commit();
    }
    refresh();
    return rowOfAct(act);
}

// Without a list, nothing is appended and the progress window shows zero steps. refresh() runs on
// both paths, so the grid shows the positions handed out before a failure.
int tareaeditor::appendShown(bool markedOnly) {
    std::vector<qint32> acts;
    if (data_.list) {
        const tsetofinteger& marked = registers().marked;
        for (int i = 0; i < data_.list->rowCount(); ++i) {
            const qint32 act = data_.list->row(i).id;
            if (!markedOnly || marked.contains(act)) acts.push_back(act);
        }
    }
    tprogress& progress = currentProgress();
    progress.show(static_cast<int>(acts.size()), QStringLiteral("Přidávám předpisy"));
    try {
        twork work(data_.tatemp);
        db::Statement update(data_.tatemp);
        update.prepare(kPositionSql);
        for (const qint32 act : acts) {
            givePosition(update, act);
            progress.step();
        }
        work.commit();
    } catch (...) {
        progress.hide();
        refresh();
        throw;
    }
    progress.hide();
    refresh();
    return rows_.empty() ? -1 : 0;
}

// The following act is remembered before removal, because rows shift. For example, removing B from
// A, B, C returns C's new row, 1, and removing C returns size-1, which is 1. Only membership
// changes: the position and the table's PORADIX stay as they were.
int tareaeditor::removeOne(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return rows_.empty() ? -1 : 0;
    const qint32 next =
        row + 1 < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row) + 1].id : 0;
    members_.remove(rows_[static_cast<size_t>(row)].id);
    refresh();
    if (next != 0) return rowOfAct(next);
    return static_cast<int>(rows_.size()) - 1;
}

// counter_ is reset, so the next added act gets position 1 again. The table's PORADIX values are
// left alone.
void tareaeditor::removeAll() {
    members_.clear();
    positions_.clear();
    counter_ = 0;
    refresh();
}

// refresh() also trims the selection to the remaining members.
void tareaeditor::removeSelected() {
    members_.subtract(selected_);
    refresh();
}

int tareaeditor::swap(int row, int other) {
    const int count = static_cast<int>(rows_.size());
    // An invalid row gives 0, or -1 when the area is empty. An invalid other returns row
    // unchanged, which is how the first row refuses to move up and the last refuses to move down.
    if (row < 0 || row >= count) return count == 0 ? -1 : 0;
    if (other < 0 || other >= count) return row;
    const qint32 act = rows_[static_cast<size_t>(row)].id;
    const qint32 otherAct = rows_[static_cast<size_t>(other)].id;
    // The positions are exchanged in the table first, then in memory and in the list. For example,
    // with A at 3 in row 0 and B at 5 in row 1, moveDown(0) gives A 5 and B 3 and returns 1.
    const qint32 position = positions_[act];
    const qint32 otherPosition = positions_[otherAct];
    {
        twork work(data_.tatemp);
        db::Statement update(data_.tatemp);
        update.prepare(kPositionSql);
        update.setInt(QStringLiteral("PORADIX"), otherPosition);
        update.setInt(QStringLiteral("ID"), act);
        update.execute();
        update.setInt(QStringLiteral("PORADIX"), position);
        update.setInt(QStringLiteral("ID"), otherAct);
        update.execute();
        work.commit();
    }
    positions_[act] = otherPosition;
    positions_[otherAct] = position;
    if (data_.list) {
        data_.list->setPoradix(act, otherPosition);
        data_.list->setPoradix(otherAct, position);
    }
    refresh();
    return rowOfAct(act);
}

int tareaeditor::moveUp(int row) { return swap(row, row - 1); }

int tareaeditor::moveDown(int row) { return swap(row, row + 1); }

void tareaeditor::toggleSelected(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    selected_.toggle(rows_[static_cast<size_t>(row)].id);
}

// The new selection is every member that was not selected.
void tareaeditor::invertSelection() {
    tsetofinteger inverted = members_;
    inverted.subtract(selected_);
    selected_ = inverted;
}

void tareaeditor::selectAll() { selected_ = members_; }

void tareaeditor::clearSelection() { selected_.clear(); }

// Reads in the data transaction, starting it when idle, and does not commit it.
QString tareaeditor::fullTitle(qint32 act) {
    if (!data_.tadata.isActive()) data_.tadata.start();
    db::Statement st(data_.tadata);
    st.prepare(QStringLiteral("select NAZEV1 from KODEXY where ID=:ID"));
    st.setInt(QStringLiteral("ID"), act);
    st.execute();
    QString title;
    if (st.next()) {
        title = st.getString(0);
        st.close();
    }
    return title;
}

}  // namespace kodex::list
