// The user's notes.
#include "userdata/notes.h"

#include <QTextDocument>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "platform/rtf.h"
#include "userdata/work.h"
#include "viewer/labels.h"

namespace kodex::userdata {

namespace {

// Binds the three key parameters, so every statement using it must name :UID, :KODEX and :CESTA.
// Each note statement thereby carries the user's UID.
void bindKey(db::Statement& st, qint32 uid, const tnotekey& key) {
    st.setInt(QStringLiteral("UID"), uid);
    st.setInt(QStringLiteral("KODEX"), key.act);
    st.setString(QStringLiteral("CESTA"), key.path);
}

}  // namespace

// The key comes from V, the predecessor of the level's provision U, not from U itself. The result
// is nullopt when the level, its provision or that predecessor yields no row.
std::optional<tnotekey> noteKeyOfLevel(db::Transaction& data, qint32 idh) {
    db::Statement st(data);
    st.prepare(
        QStringLiteral("select V.KODEX, V.CESTA from HLADINY H, USTANOVENI U, USTANOVENI V "
                       "where H.ID=:ID and U.ID=H.USTANOVENI and V.ID=U.PREDCHUDCE"));
    st.setInt(QStringLiteral("ID"), idh);
    st.execute();
    if (!st.next()) return std::nullopt;
    tnotekey key{qint32(st.getInt(0)), st.getString(1)};
    st.close();
    return key;
}

QString noteName(db::Transaction& data, const list::tregisters& registers, qint32 idh) {
    // The label of level idh as levelPathLabel builds it with these two flags. openOrCreate stores
    // at most its first 180 characters.
    return viewer::levelPathLabel(data, registers, idh, true, false);
}

QString notePlainText(const QByteArray& rtf) {
    // An empty blob and RTF that readRtf rejects both give an empty text.
    if (rtf.isEmpty()) return {};
    QTextDocument document;
    if (!readRtf(rtf, document)) return {};
    QString text = document.toPlainText();
    // Paragraph and line separators of the document become the CR LF of the hint.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // The separators become "\n" first, and only then does every "\n" become "\r\n". So "a",
    // paragraph separator, "b" ends as "a\r\nb" with no doubled break.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

tnoteorder nextNoteOrder(tnoteorder current, int column) {
    // Clicking the column that is sorted ascending turns it descending. Any other current order,
    // descending included, gives that column ascending, so column 0 cycles name, nameDesc, name.
    // Columns other than 0 to 2 keep the current order.
    switch (column) {
        case 0:
            return current == tnoteorder::name ? tnoteorder::nameDesc : tnoteorder::name;
        case 1:
            return current == tnoteorder::created ? tnoteorder::createdDesc : tnoteorder::created;
        case 2:
            return current == tnoteorder::changed ? tnoteorder::changedDesc : tnoteorder::changed;
        default:
            return current;
    }
}

// Each order maps to one index name; none has no index and gives an empty string.
QString noteOrderIndex(tnoteorder order) {
    switch (order) {
        case tnoteorder::name:
            return QStringLiteral("PNAZEV");
        case tnoteorder::nameDesc:
            return QStringLiteral("PNAZEVD");
        case tnoteorder::created:
            return QStringLiteral("PVYTVORENI");
        case tnoteorder::createdDesc:
            return QStringLiteral("PVYTVORENID");
        case tnoteorder::changed:
            return QStringLiteral("PZMENA");
        case tnoteorder::changedDesc:
            return QStringLiteral("PZMENAD");
        case tnoteorder::none:
            break;
    }
    return {};
}

bool tnotes::openOrCreate(const tnotekey& key, const QString& name) {
    twork work(profile_);
    db::Statement st(work.tr);
    st.prepare(QStringLiteral(
        "select KODEX from POZNAMKY where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
    bindKey(st, uid_, key);
    st.execute();
    const bool found = st.next();
    st.close();
    // Only a missing note is inserted. An existing note is left untouched, and the call then
    // returns false.
    if (!found) {
        st.prepare(
            QStringLiteral("insert into POZNAMKY (UID, KODEX, CESTA, NAZEV, VYTVORENI, ZMENA) "
                           "values (:UID, :KODEX, :CESTA, :NAZEV, :VYTVORENI, :ZMENA)"));
        bindKey(st, uid_, key);
        // The column holds at most 180 characters; a longer label keeps its start.
        st.setString(QStringLiteral("NAZEV"), name.left(180));
        // One value for both, so that creation and last change are equal to the last digit.
        const double created = dateTimeNumber(now());
        st.setTimestamp(QStringLiteral("VYTVORENI"), created);
        st.setTimestamp(QStringLiteral("ZMENA"), created);
        st.execute();
    }
    work.commit();
    // Counted only after the commit, so an insert that throws is not counted.
    if (!found) usageCounters().count(usage::notesWritten);
    return !found;
}

std::optional<tnote> tnotes::load(const tnotekey& key) {
    twork work(profile_);
    db::Statement st(work.tr);
    st.prepare(QStringLiteral(
        "select NAZEV, TEXT from POZNAMKY where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
    bindKey(st, uid_, key);
    st.execute();
    std::optional<tnote> note;
    // nullopt when the user has no note at this key.
    if (st.next()) note = tnote{st.getString(0), st.getBlob(1)};
    st.close();
    work.commit();
    return note;
}

void tnotes::save(const tnotekey& key, const QByteArray& rtf) {
    {
        twork work(profile_);
        db::Statement st(work.tr);
        // Only updates an existing row. With no row for the key, nothing is written and no error
        // is raised. The reload below runs after the transaction has ended and is skipped when the
        // update throws.
        st.prepare(
            QStringLiteral("update POZNAMKY set ZMENA=:ZMENA, TEXT=:TEXT "
                           "where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
        bindKey(st, uid_, key);
        st.setTimestamp(QStringLiteral("ZMENA"), dateTimeNumber(now()));
        st.setBlob(QStringLiteral("TEXT"), rtf);
        st.execute();
        work.commit();
    }
    reload();
}

void tnotes::remove(const tnotekey& key) {
    // Counted before the delete, so a deletion that then fails is still counted.
    usageCounters().count(usage::notesDeleted);
    try {
        twork work(profile_);
        db::Statement st(work.tr);
        st.prepare(QStringLiteral(
            "delete from POZNAMKY where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
        bindKey(st, uid_, key);
        st.execute();
        work.commit();
    } catch (const db::Error&) {
        // A note that cannot be deleted now stays; the index below shows what is there.
    }
    // Only db::Error is swallowed here; any other exception leaves without the reload.
    reload();
}

void tnotes::removeListed(const tnotekey& key) {
    // Unlike remove, this counts nothing, passes every error on and reloads in both cases.
    try {
        twork work(profile_);
        db::Statement st(work.tr);
        st.prepare(QStringLiteral(
            "delete from POZNAMKY where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
        bindKey(st, uid_, key);
        st.execute();
        work.commit();
    } catch (...) {
        reload();
        throw;
    }
    reload();
}

void tnotes::reload() {
    twork work(profile_);
    db::Statement st(work.tr);
    // The count sizes the reservation and caps the rows read below. qMax keeps a negative count
    // from being used as a size.
    st.prepare(QStringLiteral("select count(*) as POCET from POZNAMKY where UID=:UID"));
    st.setInt(QStringLiteral("UID"), uid_);
    st.execute();
    const qint64 count = st.next() ? st.getInt(0) : 0;
    st.close();
    std::vector<std::pair<qint32, QString>> index;
    index.reserve(size_t(qMax<qint64>(count, 0)));
    st.prepare(QStringLiteral("select KODEX, CESTA from POZNAMKY where UID=:UID"));
    st.setInt(QStringLiteral("UID"), uid_);
    st.execute();
    // A note written by another program between the two reads waits for the next reload.
    while (qint64(index.size()) < count && st.next())
        index.emplace_back(qint32(st.getInt(0)), st.getString(1));
    st.close();
    work.commit();
    // index_ is replaced only after the commit. A failure on the way keeps the old index and the
    // old generation, and onReloaded does not run.
    index_ = std::move(index);
    ++generation_;
    if (onReloaded) onReloaded();
}

bool tnotes::exists(qint32 act, const QString& path) const {
    // Scans the in-memory index only, so the answer reflects the last reload, not the database.
    for (const auto& [a, p] : index_)
        if (a == act && p == path) return true;
    return false;
}

QString tnotes::hintText(db::Transaction& data, qint32 provision) {
    db::Statement st(data);
    // The provision is looked up in the caller's data transaction, and the note text in a profile
    // transaction of its own. The result is empty when the provision or the note is missing.
    st.prepare(QStringLiteral("select KODEX, CESTA from USTANOVENI where ID=:ID"));
    st.setInt(QStringLiteral("ID"), provision);
    st.execute();
    if (!st.next()) return {};
    const tnotekey key{qint32(st.getInt(0)), st.getString(1)};
    st.close();
    QByteArray rtf;
    {
        twork work(profile_);
        db::Statement note(work.tr);
        note.prepare(QStringLiteral(
            "select TEXT from POZNAMKY where UID=:UID and KODEX=:KODEX and CESTA=:CESTA"));
        bindKey(note, uid_, key);
        note.execute();
        if (note.next()) rtf = note.getBlob(0);
        note.close();
        work.commit();
    }
    return notePlainText(rtf);
}

std::vector<tnoterow> tnotes::rows(tnoteorder order) {
    QString sql =
        QStringLiteral("select KODEX, CESTA, NAZEV, VYTVORENI, ZMENA from POZNAMKY where UID=:UID");
    // The orders of the six indexes; the key breaks ties so that the order is stable.
    switch (order) {
        case tnoteorder::name:
            sql += QStringLiteral(" order by NAZEV, KODEX, CESTA");
            break;
        case tnoteorder::nameDesc:
            sql += QStringLiteral(" order by NAZEV desc, KODEX, CESTA");
            break;
        case tnoteorder::created:
            sql += QStringLiteral(" order by VYTVORENI, KODEX, CESTA");
            break;
        case tnoteorder::createdDesc:
            sql += QStringLiteral(" order by VYTVORENI desc, KODEX, CESTA");
            break;
        case tnoteorder::changed:
            sql += QStringLiteral(" order by ZMENA, KODEX, CESTA");
            break;
        case tnoteorder::changedDesc:
            sql += QStringLiteral(" order by ZMENA desc, KODEX, CESTA");
            break;
        case tnoteorder::none:
            sql += QStringLiteral(" order by KODEX, CESTA");
            break;
    }
    twork work(profile_);
    db::Statement st(work.tr);
    st.prepare(sql);
    st.setInt(QStringLiteral("UID"), uid_);
    st.execute();
    std::vector<tnoterow> rows;
    while (st.next()) {
        tnoterow row;
        row.key = {qint32(st.getInt(0)), st.getString(1)};
        row.name = st.getString(2);
        // A null timestamp becomes 0, and the same holds for the change column.
        row.created = st.isNull(3) ? 0 : st.getTimestamp(3);
        row.changed = st.isNull(4) ? 0 : st.getTimestamp(4);
        rows.push_back(std::move(row));
    }
    work.commit();
    return rows;
}

}  // namespace kodex::userdata
