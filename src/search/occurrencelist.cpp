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
    inflatedSize_ = 0;
}

tvyskyty toccurrencereader::entry(qsizetype index) const {
    return unpack(inflated_.data() + index * kEntrySize);
}

tlistdamage toccurrencereader::inflate(const char* bytes, qsizetype size) {
    inflatedSize_ = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return tlistdamage::notZlib;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    // Lists above 4 GB do not exist; a length zlib cannot take is damage, not a crash.
    if (size > qsizetype(std::numeric_limits<uInt>::max())) {
        inflateEnd(&stream);
        return tlistdamage::notZlib;
    }
    stream.avail_in = static_cast<uInt>(size);
    if (inflated_.size() < size_t(size) * 3) inflated_.resize(size_t(size) * 3);
    int rc = Z_OK;
    for (;;) {
        if (size_t(inflatedSize_) == inflated_.size()) inflated_.resize(inflated_.size() * 2);
        const size_t room = std::min<size_t>(inflated_.size() - size_t(inflatedSize_),
                                             std::numeric_limits<uInt>::max());
        stream.next_out = inflated_.data() + inflatedSize_;
        stream.avail_out = static_cast<uInt>(room);
        rc = ::inflate(&stream, Z_NO_FLUSH);
        inflatedSize_ += qsizetype(room - stream.avail_out);
        if (rc != Z_OK) break;
        // No progress with room left means the input ended before the stream did.
        if (stream.avail_out != 0 && stream.avail_in == 0) break;
    }
    const bool complete = rc == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!complete) {
        inflatedSize_ = 0;
        return tlistdamage::notZlib;
    }
    if (inflatedSize_ % kEntrySize != 0) {
        inflatedSize_ = 0;
        return tlistdamage::partialEntry;
    }
    return tlistdamage::none;
}

tlistdamage toccurrencereader::read(const char* bytes, qsizetype size,
                                    const std::vector<tintervals>& intervals,
                                    const tlistfilter& filter, qint32 length, qint32 wordno,
                                    std::vector<tvyskytyex>& out) {
    inflatedSize_ = 0;
    if (size <= 0) return tlistdamage::none;
    if (const tlistdamage damage = inflate(bytes, size); damage != tlistdamage::none) return damage;
    const size_t kept = out.size();
    const qsizetype count = inflatedSize_ / kEntrySize;
    const size_t intervalCount = intervals.size();
    size_t j = 0;
    qint64 previous = std::numeric_limits<qint64>::min();
    for (qsizetype i = 0; i < count; ++i) {
        const tvyskyty e = unpack(inflated_.data() + i * kEntrySize);
        const qint64 key = qint64(e.idh) << 32 | quint32(e.offset);
        // The merge below and the grouping rely on the order; a list that breaks it is damaged.
        if (key <= previous) {
            out.resize(kept);
            inflatedSize_ = 0;
            return tlistdamage::outOfOrder;
        }
        previous = key;
        while (j < intervalCount && intervals[j].last < e.idh) ++j;
        if (j == intervalCount) continue;  // the rest lies beyond the last interval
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
    }
    return tlistdamage::none;
}

}  // namespace kodex::search
