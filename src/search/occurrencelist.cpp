// Inflating and filtering stored occurrence lists.
#include "search/occurrencelist.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kodex::search {

namespace {

qint32 int32At(const unsigned char* p) {
    const quint32 value =
        quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    return static_cast<qint32>(value);
}

tvyskyty unpack(const unsigned char* p) {
    return {int32At(p),      int32At(p + 4), int32At(p + 8), int32At(p + 12),
            int32At(p + 16), p[20],          p[21]};
}

// The next multiple of the step above size (a multiple itself gets one more step).
qsizetype grownSize(qsizetype size) { return (size / kBlobStep + 1) * kBlobStep; }

}  // namespace

void toccurrencereader::prepareBlob(qsizetype size) {
    if (blob_.capacity() < size) blob_.reserve(grownSize(size));
    blob_.resize(size);
}

void toccurrencereader::shrink() {
    blob_ = QByteArray();
    blob_.reserve(kBlobStep);
    inflated_ = std::vector<unsigned char>();
}

tlistdamage toccurrencereader::read(const char* bytes, qsizetype size,
                                    const std::vector<tintervals>& intervals,
                                    const tlistfilter& filter, qint32 length, qint32 wordno,
                                    std::vector<tvyskytyex>& out, size_t enough) {
    if (size <= 0 || enough == 0) return tlistdamage::none;
    // Lists above 4 GB do not exist; a length zlib cannot take is damage, not a crash.
    if (size > qsizetype(std::numeric_limits<uInt>::max())) return tlistdamage::notZlib;
    // Inflated in chunks of whole entries, so that a frequent word searched alone stops early
    // and memory stays bounded whatever the list's length.
    constexpr size_t kChunk = size_t(kEntrySize) * 8192;
    if (inflated_.size() < kChunk) inflated_.resize(kChunk);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return tlistdamage::notZlib;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream.avail_in = static_cast<uInt>(size);

    const size_t kept = out.size();
    const size_t intervalCount = intervals.size();
    size_t j = 0;
    qint64 previous = std::numeric_limits<qint64>::min();
    size_t carry = 0;  // bytes of a partial entry at the chunk's start
    tlistdamage damage = tlistdamage::none;
    bool done = false;
    while (!done) {
        stream.next_out = inflated_.data() + carry;
        stream.avail_out = static_cast<uInt>(kChunk - carry);
        const int rc = ::inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            damage = tlistdamage::notZlib;  // bad data, or the input ended before the stream
            break;
        }
        const size_t produced = kChunk - stream.avail_out;
        const size_t whole = produced / kEntrySize;
        for (size_t i = 0; i < whole; ++i) {
            const tvyskyty e = unpack(inflated_.data() + i * kEntrySize);
            const qint64 key = qint64(e.idh) << 32 | quint32(e.offset);
            // The merge below and the grouping rely on the order; a list breaking it is damaged.
            if (key <= previous) {
                damage = tlistdamage::outOfOrder;
                break;
            }
            previous = key;
            while (j < intervalCount && intervals[j].last < e.idh) ++j;
            if (j == intervalCount) continue;  // beyond the last interval; the order still counts
            const tintervals& in = intervals[j];
            if (e.idh < in.first) continue;
            if (e.poznamka != 0 && !filter.footnotes) continue;
            if (e.redakce != 0 && !filter.comments) continue;
            tvyskytyex x;
            x.idh = e.idh;
            x.offset = e.offset;
            x.position = e.position;
            x.versionstart = in.versionstart;
            // Wrapping arithmetic: damaged fields give odd blocks, never undefined behaviour.
            x.blockstart = static_cast<qint32>(quint32(e.idh) - quint32(e.before));
            x.blockend = static_cast<qint32>(quint32(e.idh) + quint32(e.after));
            x.redakce = e.redakce;
            x.poznamka = e.poznamka;
            x.length = length;
            x.act = in.act;
            x.idn = in.idn;
            x.wordno = wordno;
            x.taken = 0;
            out.push_back(x);
            if (out.size() - kept >= enough) {
                done = true;
                break;
            }
        }
        if (damage != tlistdamage::none || done) break;
        carry = produced - whole * kEntrySize;
        if (carry > 0) std::memmove(inflated_.data(), inflated_.data() + whole * kEntrySize, carry);
        if (rc == Z_STREAM_END) {
            if (stream.avail_in != 0)
                damage = tlistdamage::notZlib;
            else if (carry != 0)
                damage = tlistdamage::partialEntry;
            break;
        }
    }
    inflateEnd(&stream);
    if (damage != tlistdamage::none) out.resize(kept);
    return damage;
}

}  // namespace kodex::search
