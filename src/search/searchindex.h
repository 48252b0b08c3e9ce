// Kodex's own search index, kept beside the publisher's data database (or in the user's cache
// when the data folder is read-only): the dictionary of word forms and, for every indexed word,
// its occurrences restricted to the versions in force on the data's working date, the versions a
// default search reads. The publisher's lists cover every version of every act and are deflated
// as a whole, so a search over the versions in force inflates far more than it keeps; this file
// holds only what such a search keeps, in blocks of varint-coded entries with a skip key per
// block, so that a rare word costs no database round trip and a group skips the blocks of text
// where one of its words is missing.
//
// The index is optional: the engine uses it only when it is present, belongs to the database as
// it is now (its stamp), passes its checks and covers every level the search reads; otherwise the
// search reads the publisher's lists. Words whose publisher list is damaged are marked, and a
// group holding one is searched through the publisher's lists, so that the damage is reported
// exactly as before.
//
// File layout (little-endian), checked as a whole when opened:
//   header (32 bytes): magic "KDXSIDX1", format version, 0, file length (u64), CRC-32 of the
//   bytes after the header, 0
//   body: stamp, working day, level ranges indexed, words (sorted by their code page 1250 bytes),
//   word forms (sorted likewise) with the basic forms they belong to, basic forms with their
//   indexed forms, occurrence lists.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "search/occurrencelist.h"

namespace kodex::db {
class Transaction;
}

namespace kodex::list {
class tregisters;
}

namespace kodex::search {

// Entries per block of an indexed list; each block starts with a skip key.
constexpr int kIndexBlockEntries = 64;

// One decoded entry of an indexed list: the publisher's stored entry.
using tindexentry = tvyskyty;

class tsearchindex;

// Reads one indexed list in order, keeping entries the way the publisher's lists are filtered
// for a search (inside one of the intervals, passing the filter); can skip ahead by level.
class tindexcursor {
  public:
    tindexcursor(const tsearchindex& index, int word, const std::vector<tintervals>& intervals,
                 const tlistfilter& filter, qint32 length, qint32 wordno);
    // True while current() holds a kept entry.
    bool valid() const { return valid_; }
    // False when the list broke the index's rules while decoding (never with a checked file).
    bool sound() const { return sound_; }
    const tvyskytyex& current() const { return current_; }
    // Moves to the next kept entry.
    void next();
    // Moves to the first kept entry, from here on, whose block starts at level blockstart or
    // later; entries at levels below it are skipped with the skip keys, not decoded.
    void seekBlock(qint64 blockstart);

  private:
    bool decode(tindexentry& e);
    void advance();
    bool keep(const tindexentry& e);

    const unsigned char* data_ = nullptr;  // the entries
    const unsigned char* end_ = nullptr;
    const unsigned char* skips_ = nullptr;  // per block: first level (i32), byte offset (u32)
    quint32 blocks_ = 0;
    quint32 entries_ = 0;
    quint32 at_ = 0;  // entries decoded
    const unsigned char* p_ = nullptr;
    qint32 previousIdh_ = 0;
    qint32 previousOffset_ = 0;
    qint64 lastKey_ = std::numeric_limits<qint64>::min();
    const std::vector<tintervals>& intervals_;
    size_t interval_ = 0;
    tlistfilter filter_;
    tvyskytyex current_;
    bool valid_ = false;
    bool sound_ = true;
};

class tsearchindex {
  public:
    // Opens and checks the index file at path: false (and nothing held) when it is missing,
    // truncated, damaged, of another format or made for another stamp.
    static std::shared_ptr<const tsearchindex> open(const QString& path, const QString& stamp);
    // Checks bytes as an index file; the same rules as open. bytes stay owned by the index.
    static std::shared_ptr<const tsearchindex> fromBytes(QByteArray bytes, const QString& stamp);

    const QString& stamp() const { return stamp_; }
    qint32 workingDay() const { return workingDay_; }
    // True when every level of intervals is an indexed level.
    bool covers(const std::vector<tintervals>& intervals) const;

    // The words as the engine finds them in the publisher's tables, by their code page 1250
    // bytes: the number of the word with exactly these bytes, else -1.
    int word(const QByteArray& bytes) const;
    // The words beginning with bytes, in byte order.
    void wordsStartingWith(const QByteArray& bytes, std::vector<int>& words) const;
    // Appends the words sharing a basic form with the form bytes (the dictionary), each once.
    // False when the dictionary does not know the form.
    bool formsOf(const QByteArray& bytes, std::vector<int>& words) const;
    QByteArray wordBytes(int word) const;
    bool hasList(int word) const;
    // The publisher's list of the word is damaged: the word is searched in the publisher's list.
    bool damaged(int word) const;
    int wordCount() const { return int(wordCount_); }

  private:
    friend class tindexcursor;
    struct tword;
    bool check();
    int compareWord(quint32 word, const QByteArray& bytes, bool prefix) const;

    QByteArray bytes_;
    std::unique_ptr<QFile> file_;
    const unsigned char* base_ = nullptr;
    quint64 size_ = 0;
    QString stamp_;
    qint32 workingDay_ = 0;
    std::vector<std::pair<qint32, qint32>> ranges_;
    quint64 words_ = 0, wordCount_ = 0;
    quint64 forms_ = 0, formCount_ = 0;
    quint64 bases_ = 0, baseCount_ = 0;
    quint64 pool_ = 0, poolSize_ = 0;
    quint64 refs_ = 0, refCount_ = 0;
    quint64 lists_ = 0, listsSize_ = 0;

    const unsigned char* ptr(quint64 offset) const { return base_ + offset; }
};

// What a build wrote.
struct tindexbuildsummary {
    bool written = false;
    QString failure;      // why not written (clear Czech)
    qint64 bytes = 0;     // file size
    qint64 words = 0;     // words with an indexed list
    qint64 entries = 0;   // entries kept
    qint32 versions = 0;  // versions indexed (level ranges, before merging neighbours)
    double seconds = 0;
};

// The identity of the data database as the index records it: its creation time, its newest
// GENEZE row (ID, KATNUM, date) and the number of words and of their entries. A rebuilt
// database gives another stamp, and so does an update merging word lists; the update also drops
// the index before it starts. Raises db::Error.
QString databaseStamp(db::Transaction& data);

// The working date of the data: its release date, else today.
qint32 dataWorkingDay(db::Transaction& data, qint32 today);

// Builds the index of the data database (its registers built) for the versions in force on
// workingDay and every version taking effect after it into path: written to path.part and renamed
// when complete. Raises db::Error.
tindexbuildsummary buildSearchIndex(db::Transaction& data, const list::tregisters& registers,
                                    qint32 workingDay, const QString& path);

// Builds the index of the data database at location on an attachment of its own (the registers
// built in a scratch database of a temporary folder), for the data's working date (its release
// date, else today), where searchIndexPath puts it. Usable from any thread. Raises db::Error.
tindexbuildsummary buildSearchIndexOf(const QString& location, qint32 today);

// Where the index of the database at location belongs: beside it when its folder is writable,
// else in $XDG_CACHE_HOME/kodex/search (~/.cache when unset) under a name made of the location
// and stamp.
QString searchIndexPath(const QString& location, const QString& stamp);
// Every place an index of the database at location may lie (beside it, its cache files).
QStringList searchIndexPaths(const QString& location, const QString& stamp);
// Opens the index of the database at location when one is valid for it now; null otherwise.
// Raises db::Error.
std::shared_ptr<const tsearchindex> openSearchIndex(db::Transaction& data, const QString& location);
// Removes every index of the database at location, beside it and in the cache, before its data
// change.
void dropSearchIndex(const QString& location);

}  // namespace kodex::search
