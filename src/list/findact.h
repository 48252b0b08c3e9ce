// Going to an act: the search by title words (in all their grammatical forms), number, year and
// periodical, the found set it leaves behind for the status bar, the grid's highlighting and
// Tab / Shift+Tab, and the two ways out when the act is not where the user looks (an act the
// filter hides, an amending act whose text lives only in the acts it amended).
//
// The search state is one per process because the list grid draws by it and applying a filter
// ends it, wherever either happens.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/tsetofinteger.h"

namespace kodex::db {
class Transaction;
}

namespace kodex::list {

class Tdata;
class tlistview;
struct tlistrow;

// One typed word, upper-cased, with its grammatical forms (empty: not in the dictionary).
struct tfindword {
    QString word;
    QSet<QString> forms;
};

class tfindstate {
  public:
    std::vector<tfindword> words;
    qint32 number = 0;  // 0 = no condition
    qint32 year = 0;
    qint32 periodical = 0;
    tsetofinteger found;
    // What the status bar shows as the area while the found acts are those an amending act
    // amended ("Co novelizuje 55/2010 Sb."); empty otherwise. The filter's own area name is
    // never replaced, so applying the filter again brings it back.
    QString areaCaption;

    // Some word, number, year or periodical is set.
    bool active() const;
    // The words occur in the title in their order, each in a title word of its own: a word
    // with forms equals one of them after the title word's punctuation is trimmed, a word
    // without forms is contained in the title word. No words match every title. spans, when
    // given, receives (start, length) of the matching title words.
    bool titleMatches(const QString& title,
                      std::vector<std::pair<int, int>>* spans = nullptr) const;
    // The title matches and number, year and periodical are 0 or equal the row's.
    bool rowMatches(const QString& title, std::optional<qint32> cislo, std::optional<qint32> rok,
                    std::optional<qint32> periodikum) const;
    bool rowMatches(const tlistrow& row) const;
    // Ends the search: no found acts, no words, no number, year or periodical.
    void end();
};

// The process-wide search state.
tfindstate& findState();

// The area name the status bar shows: the search's caption while it replaces the area, else the
// display name of the current filter's area.
QString shownAreaName(const Tdata& data);

// The forms of an upper-cased word: every SLOVNIK word with the same base, the word among
// them; empty when the word is not in the dictionary (or cannot be, being longer than the
// column). Database errors count as "not in the dictionary".
QSet<QString> wordForms(db::Transaction& data, const QString& word);

// The three text fields of the go-to-act dialog.
struct tfindfields {
    QString title;
    QString number;
    QString year;
};
// Number and year typed one field too far to the left (a title of a whole number from 1 to
// 999, a number field of a year from 1901 to 2099, an empty year field) move one field to the
// right; other fields are returned as they are.
tfindfields shiftedFields(const tfindfields& fields);

// The dialog's OK after the shift and the histories: counts 80, 81 and 82 for the non-blank
// title, number and year fields, stores filterFound as the option "Filter found", and goes to
// the act with the trimmed title, the number field as a whole number (0 otherwise), the
// periodical code (0 for none) and the year field through the two-digit-year rule.
void findActs(Tdata& data, tlistview& view, const tfindfields& fields, qint32 periodical,
              bool filterFound);

// The search itself (see the file comment); restrict makes the list show only the found acts.
// Questions and "Nebyl nalezen žádný předpis" go through the current interaction.
void goToAct(Tdata& data, tlistview& view, const QString& title, qint32 number, qint32 periodical,
             qint32 year, bool restrict);

// Tab and Shift+Tab: the next (previous) row of the list after (before) row that matches the
// search; row itself when there is none.
int nextFoundRow(const Tdata& data, int row);
int previousFoundRow(const Tdata& data, int row);

// Esc in the list grid: when acts were found, ends the search and applies the current filter
// again, interactively. Returns whether it did.
bool escapeSearch(Tdata& data, tlistview& view);

}  // namespace kodex::list
