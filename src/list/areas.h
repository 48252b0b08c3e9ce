// Areas of law: choosing one for the list (the area chooser's OK), the editorial look, and the
// editor of the user's own areas with its rules and storage.
//
// An area is stored in SADY as a blob of 8-byte little-endian records (act, position). While
// the editor is open, the edited area's order lives in SEZNAM.PORADIX, written as positions are
// handed out, and in memory beside it, so that the editor's grid is rebuilt from memory after
// every change instead of rereading the whole list. The user's work reaches the profile only
// when the area is saved: on choosing another area, creating one, and closing the editor.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/tsetofinteger.h"
#include "list/filter.h"

namespace kodex::db {
class Statement;
}

namespace kodex::list {

class Tdata;
class tlistview;
struct tareaentry;

// The stored form of an area: the acts in order as (act, 1), (act, 2), ...
QByteArray encodeArea(const std::vector<qint32>& actsInOrder);

// The area chooser's OK with the entry: counts 12 for a publisher's area and 20 for a user's
// (nothing for "* Všechny předpisy *"), resets the current filter to the default filter keeping
// its working date, sets the entry's area and applies the filter interactively with the
// entry's text as the area name.
void chooseArea(Tdata& data, const tareaentry& entry, tlistview& view);

// The caption of the editorial look action.
QString editorialLookCaption();
// The editorial look: asks (No by default) and on Yes counts 105 and, when the data database
// has the area "Redakční sada", shows it as a publisher's area in the default filter with the
// working date kept, orders the list by "IPORADI" and goes to the first row. Returns whether
// the look was set.
bool applyEditorialLook(Tdata& data, tlistview& view);

// One member as the editor's grid shows it (the SEZNAM columns).
struct tarearow {
    qint32 id = 0;
    QString nazev;
    std::optional<qint32> cislo;
    std::optional<qint32> rok;
    QString zkratka;
    std::optional<qint32> castka;
};

struct tuserarea {
    qint32 id = 0;
    QString name;
};

// The area editor. Profile and temporary database errors are rolled back and pass on
// (db::Error), except while deleting, where they are swallowed.
class tareaeditor {
  public:
    explicit tareaeditor(Tdata& data);

    static constexpr int kNameLength = 30;

    // Opens the editor: counts 47, reads the rows of SEZNAM for the grid and loads the user's
    // areas with none chosen. Nothing happens when it is open.
    void open();
    // Saves the edited area and closes the editor (also when the save fails, which passes on).
    void close();
    bool isOpen() const { return open_; }

    // The user's areas by name, as the choice box lists them.
    const std::vector<tuserarea>& areas() const { return areas_; }
    // The edited area, -1 when none is chosen; its index in areas(), -1 when none.
    qint32 editedArea() const { return edited_; }
    int editedIndex() const;
    QString editedName() const;

    // Saves the edited area and loads the chosen one, in one profile transaction.
    void choose(qint32 area);
    // Saves the edited area (nothing when none is chosen): the members in their order as
    // records (act, 1), (act, 2)... into SADA and their number into POCET.
    void save();
    // A new area from the typed name (the input box's text; cancelling is the caller's):
    // counts 48, trims the name and cuts it to 30 characters; refuses an empty name with the
    // error "Neplatný název" and a name equal, ignoring case, to one of the user's areas with
    // "Oblast práva s tímto názvem již existuje - zadejte jiný název". Otherwise saves the
    // edited area, creates the new one (empty, POCET 0) and chooses it. Returns whether it was
    // created.
    bool create(const QString& typedName);
    // Deletes the edited area after the question "Opravdu chcete odstranit oblast práva
    // \"%s\" ?" (Yes by default); counts 49; afterwards no area is chosen. Returns whether it
    // was deleted; database errors are swallowed.
    bool remove();

    // The members in their order (acts that are not in the list have no row).
    const std::vector<tarearow>& rows() const { return rows_; }
    // The row of the act in rows(), -1 when it is not a member.
    int rowOfAct(qint32 act) const;
    int memberCount() const { return static_cast<int>(rows_.size()); }
    int selectedCount() const { return selected_.count(); }
    bool isSelected(qint32 act) const { return selected_.contains(act); }

    // Adds the act at the end (a member moves there); returns its row.
    int addOne(qint32 act);
    // Appends every act the list shows, in the list's order, or only the marked ones, with the
    // progress window "Přidávám předpisy"; a member moves to its new place. Returns the row to
    // go to (0, or -1 without members).
    int appendShown(bool markedOnly);
    // Removes the member of row; returns the row to go to: the member that followed it, else the
    // last row (-1 without members).
    int removeOne(int row);
    void removeAll();
    void removeSelected();
    // Swaps the member of row with the one before (after) it; returns the moved member's row.
    // The first member does not move up, the last not down.
    int moveUp(int row);
    int moveDown(int row);

    // The selection keys of the grid: Insert toggles a row, "*" inverts, "+" selects all,
    // "-" clears.
    void toggleSelected(int row);
    void invertSelection();
    void selectAll();
    void clearSelection();

    // The full title (KODEXY.NAZEV1) of the act, empty when unknown.
    QString fullTitle(qint32 act);

  private:
    void loadAreas(qint32 choose);
    void readListRows();
    void givePosition(db::Statement& update, qint32 act);
    int swap(int row, int other);
    void refresh();

    Tdata& data_;
    bool open_ = false;
    std::vector<tuserarea> areas_;
    qint32 edited_ = -1;
    tsetofinteger members_;
    tsetofinteger selected_;
    qint32 counter_ = 0;
    std::unordered_map<qint32, qint32> positions_;
    std::unordered_map<qint32, tarearow> listRows_;
    std::vector<tarearow> rows_;
};

}  // namespace kodex::list
