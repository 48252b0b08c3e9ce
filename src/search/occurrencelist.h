// The stored occurrence lists of the word index, as the search reads them: inflating a list piece
// by piece, and keeping of its entries those that lie in the versions searched, in one merge
// with the sorted search intervals.
//
// A list is one zlib stream of packed 22-byte little-endian entries sorted by (idh, offset).
// Lists come from the data database and from update packages, so a list may be damaged; a
// damaged list is reported and contributes nothing, it never makes the reader fail or read
// beyond what it inflated.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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

// Whether the stored entry e, at or after the interval's first row, is kept by filter, and the
// occurrence the search keeps for it (the word's length, its number and taken left at 0). The
// block arithmetic wraps: damaged fields give odd blocks, never undefined behaviour.
inline bool passes(const tvyskyty& e, const tlistfilter& filter) {
    return (e.poznamka == 0 || filter.footnotes) && (e.redakce == 0 || filter.comments);
}
inline tvyskytyex occurrenceOf(const tvyskyty& e, const tintervals& in) {
    tvyskytyex x;
    x.idh = e.idh;
    x.offset = e.offset;
    x.position = e.position;
    x.versionstart = in.versionstart;
    x.blockstart = static_cast<qint32>(quint32(e.idh) - quint32(e.before));
    x.blockend = static_cast<qint32>(quint32(e.idh) + quint32(e.after));
    x.redakce = e.redakce;
    x.poznamka = e.poznamka;
    x.act = in.act;
    x.idn = in.idn;
    return x;
}

// Reads stored lists; one reader serves a whole search so that its buffers only grow.
// One stored list read piece by piece: compressed bytes are pulled from a source only as they
// are needed, and the kept entries come out in list order up to a level bound. Several lists are
// so merged one range of levels after another, and a search that has enough stops reading, most
// often near the beginning of each list.
class toccurrencestream {
  public:
    // Gives the next piece of the stored list, an empty one at its end; a piece stays valid
    // until the next call.
    using tsource = std::function<std::pair<const char*, qsizetype>()>;

    // Entries are kept as read() keeps them: inside one of intervals (sorted ascending by
    // first, not overlapping, outliving the stream), passing filter, given length and wordno.
    toccurrencestream(tsource source, const std::vector<tintervals>& intervals,
                      const tlistfilter& filter, qint32 length, qint32 wordno);
    ~toccurrencestream();
    toccurrencestream(const toccurrencestream&) = delete;
    toccurrencestream& operator=(const toccurrencestream&) = delete;

    // Appends to out, in list order, the kept entries at levels below bound that earlier calls
    // did not give, at most enough of them; what is decoded beyond waits for a later call.
    // Returns the damage found so far; after damage nothing more comes.
    tlistdamage take(qint64 bound, std::vector<tvyskytyex>& out, size_t enough = SIZE_MAX);
    // True when every kept entry has been given: the list ended, went past the last interval,
    // or is damaged.
    bool finished() const;

  private:
    void decodeChunk(qint64 bound, std::vector<tvyskytyex>& out, size_t& given, size_t enough);
    bool pullPiece();

    tsource source_;
    const std::vector<tintervals>& intervals_;
    tlistfilter filter_;
    qint32 length_ = 0;
    qint32 wordno_ = 0;
    struct tinflate;
    std::unique_ptr<tinflate> z_;
    std::unique_ptr<unsigned char[]> chunk_;  // inflated entries; a partial one carries over
    size_t carry_ = 0;
    std::vector<tvyskytyex> pending_;  // decoded at or beyond the last bound, not yet given
    size_t head_ = 0;
    size_t interval_ = 0;
    qint64 previous_;  // (idh, offset) of the last entry decoded
    qint64 lastLevel_;
    bool inputEnded_ = false;
    bool ended_ = false;
    tlistdamage damage_ = tlistdamage::none;
};

// Reads a whole stored list held in memory: inflates bytes[0..size) and appends, in list order,
// every entry that lies in one of intervals (sorted ascending by first, not overlapping) and
// passes filter, with length and wordno as given, stopping once enough entries were appended.
// When the part of the list read is damaged nothing is appended and the damage is returned.
tlistdamage readOccurrenceList(const char* bytes, qsizetype size,
                               const std::vector<tintervals>& intervals, const tlistfilter& filter,
                               qint32 length, qint32 wordno, std::vector<tvyskytyex>& out,
                               size_t enough = SIZE_MAX);

}  // namespace kodex::search
