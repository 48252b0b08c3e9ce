// The occurrence lists of the word index as an update rewrites them: a stored list inflated
// whole into packed entries, entries to remove taken out one copy each, entries to add put in,
// and the result deflated again at the strongest level.
//
// Most of an update's work is that deflating, and most of a merged list is what it was: new
// versions get new row numbers, so their entries sort after the old ones. The deflate blocks
// of the stored list that hold only entries the merge left in place are therefore kept as they
// are, and only the rest is deflated, at level 9, continuing the kept blocks with the 32 KiB
// of list before them as its window (as one appends to a deflate stream). The result is one
// standard zlib stream of the whole merged list.
//
// A list is one zlib stream of packed 22-byte little-endian entries sorted by (idh, offset)
// (docs/word-index.md). The lists come from the data database and from update packages; a list
// that does not inflate to whole entries is refused with an error, so a damaged package never
// writes a damaged list.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kodex::update {

// A stored list that cannot be read (not one complete zlib stream, or a length that is not a
// multiple of the entry size); the message is Czech.
class ListError : public std::runtime_error {
  public:
    explicit ListError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// One stored entry, its 22 bytes kept as stored; only idh and offset decide its place.
struct tentry {
    unsigned char bytes[22];
    qint32 idh() const;
    qint32 offset() const;
    qint64 key() const {
        return (static_cast<qint64>(idh()) << 32) | static_cast<quint32>(offset());
    }
};

// Where a deflate block of a stored list ends: the bit of the stored bytes that follows it
// (counted from the first bit of the zlib header, least significant bit of a byte first) and
// how many bytes of the list the blocks up to it hold, with their Adler-32.
struct tblockend {
    qint64 bit = 0;
    qint64 raw = 0;
    quint32 check = 1;
};

// Inflates a stored list; an empty blob gives no entries. Raises ListError.
std::vector<tentry> inflateList(const QByteArray& stored);
// Inflates a stored list into into (cleared first; its capacity grows to the next multiple of
// growthEntries strictly above what it needed and never shrinks). With ends, it also receives the
// end of every block but the last, in stream order. Raises ListError.
void inflateList(const QByteArray& stored, std::vector<tentry>& into, size_t growthEntries,
                 std::vector<tblockend>* ends = nullptr);

// The stored form of entries: one zlib stream deflated at level 9. With unchanged, a block
// ends after the first unchanged entries, where the next merge is likely to change the list
// again (see redeflateList).
QByteArray deflateList(const std::vector<tentry>& entries, size_t unchanged = 0);

// The stored form of entries whose first unchanged entries are those of the list stored as
// stored, ends being its block ends as inflateList gives them: the blocks of stored that end
// within those entries are kept, and the rest of entries is deflated at level 9 after them.
// A block ends after the unchanged entries, as deflateList puts it. Without such a block (or
// with a header this cannot continue) it is deflateList(entries, unchanged).
QByteArray redeflateList(const QByteArray& stored, const std::vector<tblockend>& ends,
                         const std::vector<tentry>& entries, size_t unchanged);

// Takes out of list (sorted by idh, offset) one entry for each entry of remove (sorted the same
// way) equal to it in idh and offset, keeping the order; an entry to remove that the list lacks
// changes nothing, an entry the list holds twice loses one copy per equal entry to remove.
// Then appends add and sorts the whole by (idh, offset), stable, so entries present in both
// stay twice. Returns how many leading entries of the result are the list's own leading
// entries, unmoved (all of them when nothing changed).
size_t mergeEntries(std::vector<tentry>& list, const std::vector<tentry>& remove,
                    const std::vector<tentry>& add);

}  // namespace kodex::update
