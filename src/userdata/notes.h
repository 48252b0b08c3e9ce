// The user's notes: one rich-text document per provision and user, in the profile table
// POZNAMKY, keyed by the act and path of the provision's first version so that the note
// follows the provision through all its versions.
//
// tnotes does the database work of the note editor and the list of notes (open or create,
// load, save, delete, the rows of the list in one of six orders) and keeps the note index,
// the (act, path) pairs of the current user's notes, with a generation counter that the
// viewer compares to know when to ask again. Every statement carries the user's UID. Each
// operation runs in a profile transaction of its own, committed at its end and rolled back on
// a failure, so no other transaction of the program ever holds the notes' rows.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kodex {
namespace db {
class Database;
class Transaction;
}  // namespace db
namespace list {
class tregisters;
}
}  // namespace kodex

namespace kodex::userdata {

// The key of a note: the act and path of the provision's first version.
struct tnotekey {
    qint32 act = 0;
    QString path;
    bool operator==(const tnotekey&) const = default;
};

// The key of the note of level idh (a HLADINY row) through the PREDCHUDCE of its provision;
// nothing when the level or the first version's row does not exist. data must be active.
// Raises db::Error.
std::optional<tnotekey> noteKeyOfLevel(db::Transaction& data, qint32 idh);

// The name a new note of level idh gets: the level's path label with the act label and without
// the title. Raises db::Error.
QString noteName(db::Transaction& data, const list::tregisters& registers, qint32 idh);

// The plain text of an RTF note, lines joined with CR LF; empty for an empty or unreadable
// document. Damaged RTF gives what could be read.
QString notePlainText(const QByteArray& rtf);

// A note as the editor loads it.
struct tnote {
    QString name;
    QByteArray text;  // RTF; empty when TEXT is null
};

// The six orders of the list of notes, named as the profile's indexes: PNAZEV, PNAZEVD,
// PVYTVORENI, PVYTVORENID, PZMENA, PZMENAD; none until a heading is clicked.
enum class tnoteorder { none, name, nameDesc, created, createdDesc, changed, changedDesc };
// The order a click on heading column (0 name, 1 created, 2 changed) selects: the ascending
// index, unless it is the current order, in which case the descending one.
tnoteorder nextNoteOrder(tnoteorder current, int column);
// The index name of an order; empty for none.
QString noteOrderIndex(tnoteorder order);

// One row of the list of notes.
struct tnoterow {
    tnotekey key;
    QString name;
    double created = 0;  // fractional day numbers; 0 when null
    double changed = 0;
};

class tnotes {
  public:
    // Works on profile (attached) for user uid. Nothing is read until reload().
    tnotes(db::Database& profile, qint32 uid) : profile_(profile), uid_(uid) {}

    qint32 uid() const { return uid_; }
    db::Database& profile() { return profile_; }

    // Inserts the note of key with name, VYTVORENI = ZMENA = now, when the user has none, and
    // counts activity 63 then. Returns true when it inserted the row. Raises db::Error (the
    // transaction rolled back).
    bool openOrCreate(const tnotekey& key, const QString& name);
    // The user's note of key; nothing when there is no such row. Raises db::Error.
    std::optional<tnote> load(const tnotekey& key);
    // Writes text (RTF) as the note of key with ZMENA = now, then reloads the index. Raises
    // db::Error (rolled back; the index is not reloaded then).
    void save(const tnotekey& key, const QByteArray& rtf);
    // Deletes the user's note of key, counting activity 64; a failure is rolled back and
    // swallowed. The index is reloaded in every case.
    void remove(const tnotekey& key);
    // The list's delete: no activity, a failure passes on; the index is reloaded in every case.
    void removeListed(const tnotekey& key);

    // Reads the user's (act, path) pairs anew and moves the generation on; then onReloaded
    // runs. Raises db::Error (the index then stays as it was).
    void reload();
    // Whether the index holds exactly (act, path).
    bool exists(qint32 act, const QString& path) const;
    const std::vector<std::pair<qint32, QString>>& index() const { return index_; }
    quint32 generation() const { return generation_; }

    // The plain text of the note of provision (a USTANOVENI row; the viewer passes its
    // PREDCHUDCE) for the gutter hint: the row's act and path read in data, then the note.
    // Empty when either is missing. Raises db::Error.
    QString hintText(db::Transaction& data, qint32 provision);

    // The user's notes in order (none: the order of the primary key). Raises db::Error.
    std::vector<tnoterow> rows(tnoteorder order);

    // Runs after every successful reload (the open act tab refreshes its marks).
    std::function<void()> onReloaded;

  private:
    db::Database& profile_;
    qint32 uid_;
    std::vector<std::pair<qint32, QString>> index_;
    quint32 generation_ = 0;
};

}  // namespace kodex::userdata
