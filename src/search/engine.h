// The word search: from up to three typed word groups and a chosen set of acts and versions to
// one ordered array of occurrences, each marked with its act, version and block.
//
// For each group every word is looked up in the word index (in all grammatical forms through the
// dictionary, or only as typed), its occurrence lists are kept where they lie in the versions
// searched, and the group's occurrences are then sorted and chained into groups: one occurrence
// of every word of the group, all in one block, each within 15 characters of text after its
// predecessor. Only occurrences of found groups survive into the final array. The number of
// groups is bounded (500, 1,000 over all versions, none in editorial mode) so that a frequent
// word cannot flood the viewer.
//
// The engine knows no window: the dialog sets the queries and options and describes the main
// window's selection in a tscopecontext; progress goes to the current progress (core/
// progress.h), a damaged occurrence list to the current interaction. Database errors pass on.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/tsetofinteger.h"
#include "search/occurrencelist.h"

namespace kodex::db {
class Statement;
class Transaction;
}

namespace kodex::list {
class tregisters;
}

namespace kodex::search {

class tsearchindex;

// Where a search looks.
enum tscope : int {
    scopeOneAct = 0,
    scopeMarked = 1,
    scopeFiltered = 2,
    scopeAll = 3,
    scopeFoundText = 4,
};

// The options of a search, with their initial values; they live for the run of the program.
struct tsearchoptions {
    bool typedFormOnly = false;  // false: every grammatical form of each word
    int scope = scopeOneAct;     // a tscope
    bool footnotes = true;       // also occurrences in footnotes
    bool comments = false;       // also occurrences in editorial comments
    bool skipAmendments = true;  // leave out amending acts (not for one act)
    bool allVersions = false;    // every version instead of the one in force
};

// One row shown by the view of found text: the act, its version and the level.
struct tfoundrow {
    qint32 act = 0;
    qint32 idn = 0;
    qint32 idh = 0;
};

// The main window's state that chooses what is searched.
struct tscopecontext {
    qint32 workingDay = 0;  // the working date of the filter (day number)
    // One act: the active tab is a viewer (then its act and version at the current position,
    // the current row of the hit table in found text), else the act list's current row.
    bool viewerActive = false;
    qint32 viewerAct = 0;
    qint32 viewerIdn = 0;
    qint32 listAct = 0;
    // Marked and filtered acts (the registers' marked and shown sets when left null).
    const tsetofinteger* marked = nullptr;
    const tsetofinteger* filtered = nullptr;
    // The rows of the view of found text, in their order (scope 4).
    std::vector<tfoundrow> foundRows;
};

// The group limit when not in editorial mode: 500, over all versions 1,000.
constexpr int kGroupLimit = 500;
constexpr int kGroupLimitAllVersions = 1000;
constexpr int kNoGroupLimit = 2147483647;

// The step in which occurrence arrays grow.
constexpr size_t kOccurrenceStep = 102400;

// The most lists of one group read side by side; a group with more (a short prefix) reads them
// one after the other, each to its end.
constexpr size_t kListsSideBySide = 32;

class tsearchengine {
  public:
    // Words are looked up in data (the data database's transaction, active during searches);
    // acts and versions come from registers. Both must outlive the engine.
    tsearchengine(db::Transaction& data, const list::tregisters& registers);
    ~tsearchengine();
    tsearchengine(tsearchengine&&) noexcept;

    // The three word groups, typed as the user typed them, and the options.
    std::array<QString, 3> queries;
    tsearchoptions options;
    // Editorial mode (the system-wide flag "Redakce"): no group limit.
    bool editorial = false;
    // Kodex's own index of the data (searchindex.h). A search whose levels it covers reads it
    // instead of the publisher's lists, with the same result; null: the publisher's lists.
    std::shared_ptr<const tsearchindex> index;

    // Clears the set of acts and the intervals and fills them for options.scope from context
    // (the per-act rule for scopes 0 with all versions, 1, 2 and 3); returns their number. A search
    // with 0 intervals must not be started.
    int buildScope(const tscopecontext& context);
    // Runs the search over the intervals of the last buildScope. Fills result(), groupCount(),
    // actCount() and blockCount(). Database errors pass on; the result is then undefined.
    void run();

    // The group limit in force for the current options.
    int groupLimit() const;
    // The final array of the last search, sorted by (idh, offset); valid until the next run.
    const std::vector<tvyskytyex>& result() const { return groups_[0]; }
    int groupCount() const { return groupCount_; }
    int actCount() const { return actCount_; }
    int blockCount() const { return blockCount_; }
    // True when the last search stopped at the group limit.
    bool limitReached() const { return groupCount_ >= limit_; }
    const std::vector<tintervals>& intervals() const { return intervals_; }
    const tsetofinteger& acts() const { return acts_; }
    // The number of words of the three queries, without the cap per group (progress range).
    int queryWordCount() const;
    // The word groups of the last search read from index rather than the publisher's lists.
    int indexedGroups() const { return indexedGroups_; }

  private:
    // One stored list found for a word of the current group: where it is and what it stands for.
    struct tlistref {
        quint64 blob = 0;
        QString form;
        qint32 wordno = 0;
    };

    struct topenlist;
    // A list of the own index found for a word of the current group.
    struct tindexref {
        int word = 0;
        qint32 length = 0;
        qint32 wordno = 0;
    };
    // What a group searched in the own index came to.
    enum class tindexed { searched, damagedList, unsound };

    void addActIntervals(qint32 actIndex, bool applySkip);
    void addVersionInterval(qint32 actIndex, qint32 versionIndex);
    bool scopeUnchanged(const tscopecontext& context, const tsetofinteger* perActSet);
    db::Statement& statement(std::unique_ptr<db::Statement>& slot, const QString& sql);
    void lookUp(const QString& word, qint32 wordno, std::vector<tlistref>& lists);
    // Reads the lists of one group and groups their occurrences into occ; false when a list was
    // damaged (reported; the group then finds nothing).
    bool searchGroup(const std::vector<tlistref>& lists, const QStringList& words,
                     std::vector<tvyskytyex>& occ);
    void reportDamage(const std::vector<tlistref>& lists, const QStringList& words,
                      std::vector<std::unique_ptr<topenlist>>& open,
                      const std::vector<bool>& done);
    // The same as lookUp in the own index; false when a list found is damaged.
    bool lookUpIndexed(const QString& word, qint32 wordno, std::vector<tindexref>& lists);
    // The same as searchGroup over the own index's lists (none of them damaged); unsound when
    // the index broke its rules while read (the group is then searched again).
    tindexed searchGroupIndexed(const std::vector<tindexref>& lists, int wordCount,
                                std::vector<tvyskytyex>& occ);
    // True when the index covers the intervals of the last buildScope.
    bool indexCovers();
    // Chains occurrences from index from on into groups (in the order of the words when
    // ordered); false once the group limit is reached.
    bool chainPass(std::vector<tvyskytyex>& occurrences, size_t from, int words, bool ordered);

    db::Transaction& data_;
    const list::tregisters& registers_;
    qint32 day_ = 0;
    tsetofinteger acts_;
    std::vector<tintervals> intervals_;
    std::array<std::vector<tvyskytyex>, 3> groups_;
    // What the last scope of acts was built from; the same inputs give the same intervals.
    struct tscopekey {
        bool valid = false;
        int scope = -1;
        qint32 day = 0;
        bool allVersions = false;
        bool skipAmendments = false;
        quint64 registersGeneration = 0;
        tsetofinteger acts;
    } scopeKey_;
    std::unique_ptr<db::Statement> formsOf_, typedForm_, prefix_;
    // Whether index covers intervals_: -1 not known yet for the intervals built last.
    int covered_ = -1;
    const tsearchindex* coveredBy_ = nullptr;
    int groupCount_ = 0;
    int limit_ = kGroupLimit;
    int actCount_ = 0;
    int blockCount_ = 0;
    int indexedGroups_ = 0;
};

// The cut of the prefix fallback for a word of length characters: 0 for a word with a digit and
// for words up to 3 characters, then 1, 2, 3 for 4-5, 6-7, 8-9 characters and 4 from 10 on.
int prefixCut(const QString& word);
// The longest indexed word the prefix fallback accepts for the stem of word.
int prefixLimit(const QString& word);

// The message that the occurrence list of form is damaged and word therefore not searched.
QString damagedListMessage(const QString& form, const QString& word);

}  // namespace kodex::search
