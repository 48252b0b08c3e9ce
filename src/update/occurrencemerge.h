// The occurrence lists of the word index as an update rewrites them: a stored list inflated
// whole into packed entries, entries to remove taken out one copy each, entries to add put in,
// and the result deflated again at the strongest level.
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

// Inflates a stored list; an empty blob gives no entries. Raises ListError.
std::vector<tentry> inflateList(const QByteArray& stored);
// Inflates a stored list into into (cleared first; its capacity grows to the next multiple of
// growthEntries strictly above the need and never shrinks). Raises ListError.
void inflateList(const QByteArray& stored, std::vector<tentry>& into, size_t growthEntries);

// The stored form of entries: one zlib stream deflated at level 9.
QByteArray deflateList(const std::vector<tentry>& entries);

// Takes out of list (sorted by idh, offset) one entry for each entry of remove (sorted the same
// way) equal to it in idh and offset, keeping the order; an entry to remove that the list lacks
// changes nothing, an entry the list holds twice loses one copy per equal entry to remove.
// Then appends add and sorts the whole by (idh, offset), stable, so entries present in both
// stay twice.
void mergeEntries(std::vector<tentry>& list, const std::vector<tentry>& remove,
                  const std::vector<tentry>& add);

}  // namespace kodex::update
