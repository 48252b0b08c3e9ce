// The stored occurrence lists of the word index, as the search reads them: inflating a list into
// a buffer reused across a whole search, and keeping of its entries those that lie in the
// versions searched, in one merge with the sorted search intervals.
//
// A list is one zlib stream of packed 22-byte little-endian entries sorted by (idh, offset).
// Lists come from the data database and from update packages, so a list may be damaged; a
// damaged list is reported and contributes nothing, it never makes the reader fail or read
// beyond what it inflated.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace kodex::search {

// Bytes of one stored entry.
constexpr int kEntrySize = 22;

// One stored entry.
struct tvyskyty {
    qint32 idh = 0;       // HLADINY.ID of the provision at one version holding the word
    qint32 offset = 0;    // first character of the word in the provision's decoded text
    qint32 position = 0;  // character position of the word within its block
    qint32 before = 0;    // the block starts at idh - before
    qint32 after = 0;     // the block ends at idh + after
    quint8 redakce = 0;   // nonzero: in an editorial comment
    quint8 poznamka = 0;  // nonzero: in a footnote
};

// An occurrence as the search keeps it.
struct tvyskytyex {
    qint32 idh = 0;
    qint32 offset = 0;
    qint32 position = 0;
    qint32 versionstart = 0;  // first HLADINY.ID of the version searched
    qint32 blockstart = 0;    // idh - before
    qint32 blockend = 0;      // idh + after
    quint8 redakce = 0;
    quint8 poznamka = 0;
    qint32 length = 0;  // characters of the matched word form
    qint32 act = 0;     // KODEXY.ID
    qint32 idn = 0;     // NOVELY.ID
    qint32 wordno = 0;  // 1-based number of the typed word within its group
    quint8 taken = 0;   // 1 when part of a found group
};

// One run of levels searched: levels first..last (inclusive) of version idn of act.
struct tintervals {
    qint32 act = 0;
    qint32 idn = 0;
    qint32 first = 0;
    qint32 last = 0;
    qint32 versionstart = 0;
};

// What is wrong with a stored list.
enum class tlistdamage {
    none,
    notZlib,       // not one complete zlib stream
    partialEntry,  // inflates to a length that is not a multiple of kEntrySize
    outOfOrder,    // entries not strictly ascending by (idh, offset)
};

// Which entries a search keeps besides those of ordinary text.
struct tlistfilter {
    bool footnotes = true;  // entries with poznamka set
    bool comments = false;  // entries with redakce set
};

// Reads stored lists; one reader serves a whole search so that its buffers only grow.
class toccurrencereader {
  public:
    // The blob buffer: callers read a stored list into it before calling read(). It grows to
    // the next multiple of 102,400 bytes above what it must hold.
    QByteArray& blob() { return blob_; }
    // Makes the blob buffer hold at least size bytes (its size becomes size).
    void prepareBlob(qsizetype size);
    // Returns the buffers to their starting sizes (after a search).
    void shrink();

    // Inflates the stored list bytes[0..size) and appends, in list order, every entry that lies
    // in one of intervals (sorted ascending by first, not overlapping) and passes filter, with
    // length and wordno as given, stopping once enough entries were appended: a word searched
    // alone keeps no more than the groups still allowed, and those are the first of each list.
    // When the part of the list read is damaged nothing is appended and the damage is
    // returned. bytes may be blob().constData() or any other memory.
    tlistdamage read(const char* bytes, qsizetype size, const std::vector<tintervals>& intervals,
                     const tlistfilter& filter, qint32 length, qint32 wordno,
                     std::vector<tvyskytyex>& out, size_t enough = SIZE_MAX);

  private:
    QByteArray blob_;
    std::vector<unsigned char> inflated_;  // one chunk of entries; a partial entry carries over
};

// The step in which the blob buffer grows.
constexpr qsizetype kBlobStep = 102400;

}  // namespace kodex::search
