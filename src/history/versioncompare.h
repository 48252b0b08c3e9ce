// Which provisions changed between two versions of an act, or between two wordings of one
// provision with everything it contains: both are read into provision lists in level order,
// the lists are aligned through the provisions' first wording (PREDCHUDCE), a changed unit
// hides its changed sub-units, and the result replaces the content of HNOVINKY in the
// temporary database, where the history windows and kodex-cli read it.
//
// The alignment is linear while the lists agree; where they part, it probes both lists in
// turn, one entry at a time, and resynchronises on the first entry found in the rest of the
// other list, however far ahead. That choice decides which provisions a user sees as removed
// and inserted when provisions were moved, so it is kept exactly as it is.
#pragma once

#include <QChar>
#include <QString>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::history {

// One level of a version or unit.
struct thprovision {
    qint32 idh = 0;         // HLADINY.ID
    qint32 idu = 0;         // USTANOVENI.ID standing at the level
    qint32 predchudce = 0;  // the provision's identity across versions
    qint32 hierarchie = 0;  // depth
    QChar druhtextu;        // kind of text
};
using thprovisions = std::vector<thprovision>;

// Kinds of change of a map entry.
constexpr qint32 kRemoved = 1;
constexpr qint32 kInserted = 2;
constexpr qint32 kNewWording = 3;

// One detected change.
struct tmapentry {
    qint32 idh = 0;   // new level for kinds 2 and 3, old level for kind 1
    qint32 idhx = 0;  // counterpart level (see alignLists), 0 when none
    qint32 predchudce = 0;
    qint32 hierarchie = 0;
    qint32 zmena = 0;
    QChar druhtextu;
    bool keep = true;  // false when hidden by its unit
};
using tmap = std::vector<tmapentry>;

// "Vypuštěno" (1), "Nově vloženo" (2), "Změna textu" (3); empty for anything else.
QString changeLabel(qint32 zmena);

// Reads the levels firstLevel..lastLevel of the data database (tr active) into list, leaving
// out texts of kind "R". False with an empty list unless firstLevel is above 0 and below
// lastLevel, and when the range holds no level. Raises db::Error.
bool readVersion(db::Transaction& tr, qint32 firstLevel, qint32 lastLevel, thprovisions& list);

// Reads the unit at level: the level itself and the levels after it that it contains (deeper
// texts of kinds "T" and "O", and "O" texts at its own depth; a unit of depth 0 is alone);
// kind "R" is left out. False with an empty list when level is not above 0 or does not exist.
// Raises db::Error.
bool readUnit(db::Transaction& tr, qint32 level, thprovisions& list);

// The change map of oldList against newList. Kind 3 (same provision, other text) carries the
// old level in idhx; kind 2 the old level of the last pair matched before it; kind 1 the new
// level of the last pair matched before it; 0 before the first pair. Every entry is kept.
tmap alignLists(const thprovisions& oldList, const thprovisions& newList);

// Hides the entries that a changed unit of depth 6 or more covers: the run of entries after it
// on consecutive levels that are deeper, or as deep and of kind "O".
void hideSubUnits(tmap& map);

// Replaces the rows of HNOVINKY in tr (the temporary database, active) with the kept entries
// of map; ID is the entry's 1-based position in the map. Raises db::Error; the caller rolls
// its transaction back.
void writeNews(db::Transaction& tr, const tmap& map);

// alignLists, hideSubUnits and writeNews in one: the caller starts tr on the temporary
// database, commits afterwards and rolls back when this raises db::Error. Returns the map.
tmap compareLists(const thprovisions& oldList, const thprovisions& newList, db::Transaction& tr);

// The number of kept entries of map.
qint32 keptCount(const tmap& map);

}  // namespace kodex::history
