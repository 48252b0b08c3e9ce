// Inflating and filtering stored occurrence lists.
#include "search/occurrencelist.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kodex::search {

namespace {

// Assembles a signed 32-bit value from four bytes, least significant first: the bytes 01 00 00 00
// give 1, and FF FF FF FF gives -1 through the final cast.
qint32 int32At(const unsigned char* p) {
    const quint32 value =
        quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    return static_cast<qint32>(value);
}

// One stored entry: five 4-byte fields at offsets 0, 4, 8, 12 and 16, then two single bytes at
// offsets 20 and 21, so p must point at 22 or more readable bytes.
tvyskyty unpack(const unsigned char* p) {
    return {int32At(p),      int32At(p + 4), int32At(p + 8), int32At(p + 12),
            int32At(p + 16), p[20],          p[21]};
}

// Inflated entries per chunk: small enough that a search stopping early inflates little
// beyond what it needed, large enough that the loop around inflate costs nothing.
constexpr size_t kChunk = size_t(kEntrySize) * 1024;

}  // namespace

// Owns the zlib stream; ready records a successful inflateInit, so inflateEnd runs only on an
// initialised stream.
struct toccurrencestream::tinflate {
    z_stream stream{};
    bool ready = false;
    ~tinflate() {
        if (ready) inflateEnd(&stream);
    }
};

// previous_ and lastLevel_ start at the smallest value so the first entry always passes the order
// check and take always decodes once. A failed inflateInit leaves the stream damaged, and take
// then returns that damage at once.
toccurrencestream::toccurrencestream(tsource source, const std::vector<tintervals>& intervals,
                                     const tlistfilter& filter, qint32 length, qint32 wordno)
    : source_(std::move(source)),
      intervals_(intervals),
      filter_(filter),
      length_(length),
      wordno_(wordno),
      z_(std::make_unique<tinflate>()),
      previous_(std::numeric_limits<qint64>::min()),
      lastLevel_(std::numeric_limits<qint64>::min()) {
    if (inflateInit(&z_->stream) != Z_OK) {
        damage_ = tlistdamage::notZlib;
        return;
    }
    z_->ready = true;
    if (intervals_.empty()) ended_ = true;
}

toccurrencestream::~toccurrencestream() = default;

// Done once the list ended and every queued entry was handed out, or as soon as any damage was
// found.
bool toccurrencestream::finished() const {
    return (ended_ && head_ == pending_.size()) || damage_ != tlistdamage::none;
}

// Hands the next piece of the source to zlib, which keeps pointing into it, so the source's bytes
// must stay valid until the following pull. A size of 0 or less marks the end of input.
bool toccurrencestream::pullPiece() {
    if (inputEnded_) return false;
    const auto [bytes, size] = source_();
    if (size <= 0) {
        inputEnded_ = true;
        return false;
    }
    // Lists above 4 GB do not exist; a length zlib cannot take is damage, not a crash.
    if (size > qsizetype(std::numeric_limits<uInt>::max())) {
        damage_ = tlistdamage::notZlib;
        return false;
    }
    z_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    z_->stream.avail_in = static_cast<uInt>(size);
    return true;
}

void toccurrencestream::decodeChunk(qint64 bound, std::vector<tvyskytyex>& out, size_t& given,
                                    size_t enough) {
    if (!chunk_) chunk_.reset(new unsigned char[kChunk]);
    z_stream& zs = z_->stream;
    // Bytes of a partial entry left by the previous chunk stay at its front, and the new output is
    // written after them.
    zs.next_out = chunk_.get() + carry_;
    zs.avail_out = static_cast<uInt>(kChunk - carry_);
    int rc = Z_OK;
    while (zs.avail_out > 0) {
        // When the input ended without damage, inflate still runs once: it returns Z_BUF_ERROR,
        // and with inputEnded_ set that counts as a truncated stream.
        if (zs.avail_in == 0 && !pullPiece() && damage_ != tlistdamage::none) return;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR: no progress without more input; the next turn pulls a piece, and when
        // there is none the input ended before the stream did.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && inputEnded_)) {
            damage_ = tlistdamage::notZlib;
            return;
        }
    }
    const size_t produced = kChunk - zs.avail_out;
    const size_t whole = produced / kEntrySize;
    const size_t intervalCount = intervals_.size();
    for (size_t i = 0; i < whole; ++i) {
        const tvyskyty e = unpack(chunk_.get() + i * kEntrySize);
        // Orders entries by (idh, offset): idh 5, offset 10 gives 5·2^32 + 10. Requiring a
        // strictly growing key makes a repeated entry damage too.
        const qint64 key = qint64(e.idh) << 32 | quint32(e.offset);
        // The merge below and the grouping rely on the order; a list breaking it is damaged.
        if (key <= previous_) {
            damage_ = tlistdamage::outOfOrder;
            return;
        }
        previous_ = key;
        lastLevel_ = e.idh;
        while (interval_ < intervalCount && intervals_[interval_].last < e.idh) ++interval_;
        if (interval_ == intervalCount) {
            // Beyond the last interval nothing more can be kept: the rest is not read.
            ended_ = true;
            return;
        }
        const tintervals& in = intervals_[interval_];
        if (e.idh < in.first) continue;
        if (!passes(e, filter_)) continue;
        tvyskytyex x = occurrenceOf(e, in);
        x.length = length_;
        x.wordno = wordno_;
        // An entry goes straight to out only while nothing is queued, so out receives entries in
        // list order.
        if (e.idh < bound && given < enough && head_ == pending_.size()) {
            out.push_back(x);
            ++given;
        } else {
            pending_.push_back(x);
        }
    }
    // The bytes after the last whole entry are moved to the front to be completed by the next
    // chunk.
    carry_ = produced - whole * kEntrySize;
    if (carry_ > 0) std::memmove(chunk_.get(), chunk_.get() + whole * kEntrySize, carry_);
    // At the stream's end, more input means bytes after the stream, and leftover carry means the
    // last entry was cut off.
    if (rc == Z_STREAM_END) {
        ended_ = true;
        if (zs.avail_in != 0 || pullPiece())
            damage_ = tlistdamage::notZlib;  // bytes after the stream
        else if (damage_ == tlistdamage::none && carry_ != 0)
            damage_ = tlistdamage::partialEntry;
    }
}

// Hands out queued entries below bound first, then decodes more chunks until one reaches bound,
// enough entries were given or the list ended. Any damage drops everything still queued.
tlistdamage toccurrencestream::take(qint64 bound, std::vector<tvyskytyex>& out, size_t enough) {
    size_t given = 0;
    while (damage_ == tlistdamage::none && head_ < pending_.size() && pending_[head_].idh < bound &&
           given < enough) {
        out.push_back(pending_[head_++]);
        ++given;
    }
    if (head_ == pending_.size()) {
        pending_.clear();
        head_ = 0;
    }
    while (damage_ == tlistdamage::none && !ended_ && lastLevel_ < bound && given < enough)
        decodeChunk(bound, out, given, enough);
    if (damage_ != tlistdamage::none) {
        pending_.clear();
        head_ = 0;
    }
    return damage_;
}

// Reads a whole list from one buffer: the source gives it once and then signals the end.
tlistdamage readOccurrenceList(const char* bytes, qsizetype size,
                               const std::vector<tintervals>& intervals, const tlistfilter& filter,
                               qint32 length, qint32 wordno, std::vector<tvyskytyex>& out,
                               size_t enough) {
    // An empty buffer is not damage and reads nothing.
    if (size <= 0 || enough == 0) return tlistdamage::none;
    bool given = false;
    toccurrencestream stream(
        [&]() -> std::pair<const char*, qsizetype> {
            if (given) return {nullptr, 0};
            given = true;
            return {bytes, size};
        },
        intervals, filter, length, wordno);
    const size_t kept = out.size();
    const tlistdamage damage = stream.take(std::numeric_limits<qint64>::max(), out, enough);
    // On damage out is cut back to its length before the call, so entries added earlier stay and
    // nothing of the damaged list remains.
    if (damage != tlistdamage::none) out.resize(kept);
    return damage;
}

}  // namespace kodex::search
