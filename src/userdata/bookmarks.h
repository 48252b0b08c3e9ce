// The user's ten bookmarks: the profile table ZALOZKY, one row per slot once the slot was
// used, mirrored in a table of ten slots that the menus, the keys, the bookmark panel and the
// viewer's gutter read, with a generation counter the viewer compares to know when to ask
// again.
//
// tbookmarks does the database work (reload, set, clear, toggle, the checks of a rename) and
// never edits the slot table in place: every write ends with a reload, also when it failed, so
// memory and database agree afterwards. Every statement carries the user's UID; each write runs
// in a profile transaction of its own.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace kodex::db {
class Database;
}

namespace kodex::userdata {

constexpr int kBookmarkSlots = 10;
// The longest bookmark name the table holds.
constexpr int kBookmarkNameLength = 80;
// What the menus and the panel show for an empty slot.
extern const QString kUnassignedBookmark;  // "<nepřiřazena>"

struct tbookmarkslot {
    qint32 act = -1;  // -1: empty
    QString path;
    QString name;
    bool assigned() const { return act != -1; }
};

// The outcome of one name a rename offers.
enum class trenameresult {
    unchanged,  // equal to the current name after trimming: nothing written, the rename ends
    empty,      // refused: "Název záložky nemůže být prázdný"
    tooLong,    // refused: longer than 80 characters
    duplicate,  // refused: another of the user's rows has the name
    renamed,    // written
};

struct trenameoutcome {
    trenameresult result = trenameresult::unchanged;
    QString message;        // the error text of a refusal
    qint32 otherSlot = -1;  // duplicate: the ID of the row with that name
};

class tbookmarks {
  public:
    // Works on profile (attached) for user uid. All slots are empty until reload().
    tbookmarks(db::Database& profile, qint32 uid) : profile_(profile), uid_(uid) {}

    qint32 uid() const { return uid_; }

    // Reads the user's rows: a row fills slot ID only with KODEX and CESTA set and ID 0 to 9.
    // Moves the generation on and runs onReloaded. Raises db::Error (all slots then empty).
    void reload();
    const tbookmarkslot& slot(int index) const { return slots_[size_t(index)]; }
    // Whether index (0 to 9) is assigned.
    bool assigned(int index) const;
    // The name of a slot as the menus show it: its name, or "<nepřiřazena>".
    QString displayName(int index) const;
    // The lowest slot that marks exactly (act, path); -1 when none.
    int slotOf(qint32 act, const QString& path) const;
    quint32 generation() const { return generation_; }

    // Sets slot index to (act, path) with name, after clearing every slot that marks the same
    // place. Reloads in every case; db::Error passes on.
    void set(int index, qint32 act, const QString& name, const QString& path);
    // Empties slot index: the row stays with null values. Reloads in every case.
    void clear(int index);
    // The toggle at a place. explicitly (keys, panel): clears the slot when it marks exactly
    // this place, else sets it here. Otherwise (menu): clears an assigned slot wherever it
    // points, else sets it here. Returns true when the slot is assigned afterwards.
    bool toggle(int index, qint32 act, const QString& path, const QString& name, bool explicitly);

    // One pass of the rename loop with the text the user typed: trims it and writes it when it
    // is acceptable. A refusal carries its message; the caller shows it and asks again.
    // Reloads after a too-long or duplicate name and after the write, as the menus expect.
    trenameoutcome rename(int index, const QString& typed);

    // Runs after every successful reload.
    std::function<void()> onReloaded;

  private:
    void clearRow(int index);

    db::Database& profile_;
    qint32 uid_;
    std::array<tbookmarkslot, kBookmarkSlots> slots_;
    quint32 generation_ = 0;
};

}  // namespace kodex::userdata
