// Occurrence lists rewritten by an update.
#include "update/occurrencemerge.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kodex::update {

namespace {

constexpr size_t kEntry = sizeof(tentry::bytes);

qint32 readInt(const unsigned char* p) {
    return static_cast<qint32>(static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) |
                               (static_cast<quint32>(p[2]) << 16) |
                               (static_cast<quint32>(p[3]) << 24));
}

}  // namespace

ListError::ListError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

qint32 tentry::idh() const { return readInt(bytes); }
qint32 tentry::offset() const { return readInt(bytes + 4); }

std::vector<tentry> inflateList(const QByteArray& stored) {
    std::vector<tentry> entries;
    inflateList(stored, entries, 0);
    return entries;
}

void inflateList(const QByteArray& stored, std::vector<tentry>& into, size_t growthEntries,
                 std::vector<tblockend>* ends) {
    into.clear();
    if (ends) ends->clear();
    if (stored.isEmpty()) return;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw ListError(QStringLiteral("Nelze rozbalit seznam výskytů"));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
    z.avail_in = static_cast<uInt>(stored.size());
    // The list is inflated straight into into, which grows in whole entries (in steps of
    // growthEntries, when given) as the output fills it.
    const auto grow = [&](size_t atLeast) {
        const size_t entries = std::max(atLeast, into.size() * 2);
        if (growthEntries > 0 && into.capacity() < entries)
            into.reserve((entries / growthEntries + 1) * growthEntries);
        into.resize(entries);
    };
    grow(std::max<size_t>(64, static_cast<size_t>(stored.size()) * 4 / kEntry));
    // Stopping at every block boundary costs a return per block (thousands of entries).
    const int flush = ends ? Z_BLOCK : Z_NO_FLUSH;
    int rc = Z_OK;
    size_t produced = 0;
    do {
        if (produced == into.size() * kEntry) grow(into.size() + 1);
        const size_t room = std::min<size_t>(into.size() * kEntry - produced, 1u << 30);
        z.next_out = reinterpret_cast<Bytef*>(into.data()) + produced;
        z.avail_out = static_cast<uInt>(room);
        rc = inflate(&z, flush);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        produced += room - z.avail_out;
        // Bit 128: stopped right after a block (or the header); bit 64: that block was the last;
        // the low bits count the bits read from the input and not used yet.
        if (ends && rc == Z_OK && (z.data_type & 128) != 0 && (z.data_type & 64) == 0 &&
            z.total_out > 0)
            ends->push_back({static_cast<qint64>(z.total_in) * 8 - (z.data_type & 63),
                             static_cast<qint64>(z.total_out), static_cast<quint32>(z.adler)});
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0 || flush == Z_BLOCK));
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.avail_in != 0) {
        into.clear();
        throw ListError(QStringLiteral("Seznam výskytů není úplný proud zlib"));
    }
    if (produced % kEntry != 0) {
        into.clear();
        throw ListError(QStringLiteral("Seznam výskytů nemá délku násobku %1 bajtů").arg(kEntry));
    }
    into.resize(produced / kEntry);
}

namespace {

// The level a zlib header's level mark stands for, as zlib itself writes the mark.
int levelOfMark(unsigned mark) {
    static const int levels[] = {1, 5, 6, 9};
    return levels[mark & 3u];
}

z_stream startDeflate(int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ListError(QStringLiteral("Nelze zabalit seznam výskytů"));
    return z;
}

// A zlib header for deflate with a 32 KiB window and the level mark given (0 to 3).
void writeHeader(QByteArray& out, unsigned levelMark) {
    const unsigned cmf = 0x78;
    unsigned flg = (levelMark & 3u) << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out[0] = static_cast<char>(cmf);
    out[1] = static_cast<char>(flg);
}

// Deflates entries from byte start on with z (raw deflate, primed by the caller, started at
// the level split(start, mark) below calls for) into out after its first written bytes, and
// closes the stream with the list's Adler-32. Bytes before mark are as they were stored and
// keep the level they had, unchangedLevel; a block ends at mark, and the rest is deflated at
// level 9. The block end lets a later merge that changes the list only after mark keep
// everything before it. startCheck is the Adler-32 of the bytes before start. Takes care of z.
QByteArray finishList(z_stream& z, QByteArray out, qsizetype written,
                      const std::vector<tentry>& entries, size_t start, size_t mark,
                      uLong startCheck) {
    const auto* raw = reinterpret_cast<const unsigned char*>(entries.data());
    const size_t total = entries.size() * kEntry;
    // Runs deflate over raw bytes [from, to) with flush until it has taken them all (and, for
    // Z_FINISH, ended the stream), growing out as needed.
    const auto run = [&](size_t from, size_t to, int flush) {
        z.next_in = const_cast<Bytef*>(raw + from);
        z.avail_in = static_cast<uInt>(to - from);
        for (;;) {
            if (written == out.size()) out.resize(std::max<qsizetype>(64, out.size() * 2));
            z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
            z.avail_out = static_cast<uInt>(out.size() - written);
            const int rc = deflate(&z, flush);
            written = out.size() - static_cast<qsizetype>(z.avail_out);
            if (rc == Z_STREAM_END) return flush == Z_FINISH;
            if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
            // Done once the input is taken and deflate stopped with room to spare.
            if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out > 0) return true;
        }
    };
    bool ok = true;
    const size_t split = std::clamp(mark, start, total);
    if (split > start && split < total) {
        ok = run(start, split, Z_BLOCK) && deflateParams(&z, 9, Z_DEFAULT_STRATEGY) == Z_OK &&
             run(split, total, Z_FINISH);
    } else {
        ok = run(start, total, Z_FINISH);
    }
    deflateEnd(&z);
    if (!ok) throw ListError(QStringLiteral("Nelze zabalit seznam výskytů"));
    const uLong check = adler32_combine(startCheck, adler32_z(1, raw + start, total - start),
                                        static_cast<z_off_t>(total - start));
    out.resize(written + 4);
    for (int i = 0; i < 4; ++i)
        out[written + i] = static_cast<char>((check >> (24 - 8 * i)) & 0xff);
    return out;
}

// The stored form of entries from scratch; the first unchanged entries keep unchangedLevel.
QByteArray deflateWhole(const std::vector<tentry>& entries, size_t unchanged, int unchangedLevel,
                        unsigned levelMark) {
    const size_t total = entries.size() * kEntry;
    const size_t mark = std::min(unchanged, entries.size()) * kEntry;
    z_stream z = startDeflate(mark > 0 ? unchangedLevel : 9);
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, total)) + 16, Qt::Uninitialized);
    writeHeader(out, levelMark);
    return finishList(z, out, 2, entries, 0, mark, 1);
}

}  // namespace

QByteArray deflateList(const std::vector<tentry>& entries, size_t unchanged) {
    return deflateWhole(entries, unchanged, 9, 3);
}

QByteArray redeflateList(const QByteArray& stored, const std::vector<tblockend>& ends,
                         const std::vector<tentry>& entries, size_t unchanged) {
    // A zlib header of deflate with at most a 32 KiB window and no preset dictionary: the kept
    // blocks use no more window than it names, and the continuation needs all 32 KiB.
    const auto* old = reinterpret_cast<const unsigned char*>(stored.constData());
    if (stored.size() < 2 || (old[0] & 0x0f) != 8 || (old[0] >> 4) > 7 || (old[1] & 0x20) != 0)
        return deflateList(entries, unchanged);
    // The header keeps the old level mark, which says how most of the list is deflated.
    const unsigned levelMark = old[1] >> 6;
    const int unchangedLevel = levelOfMark(levelMark);
    const qint64 limit = static_cast<qint64>(std::min(unchanged, entries.size()) * kEntry);
    auto cut = std::upper_bound(ends.begin(), ends.end(), limit,
                                [](qint64 raw, const tblockend& end) { return raw < end.raw; });
    if (cut == ends.begin()) return deflateWhole(entries, unchanged, unchangedLevel, levelMark);
    const tblockend keep = *std::prev(cut);
    if (keep.raw <= 0 || keep.bit < 16 || keep.bit / 8 >= stored.size())
        return deflateWhole(entries, unchanged, unchangedLevel, levelMark);

    const auto* raw = reinterpret_cast<const unsigned char*>(entries.data());
    const auto start = static_cast<size_t>(keep.raw);
    const auto whole = static_cast<qsizetype>(keep.bit / 8);
    const int bits = static_cast<int>(keep.bit % 8);
    z_stream z = startDeflate(static_cast<size_t>(limit) > start ? unchangedLevel : 9);
    const size_t window = std::min<size_t>(start, 32768);
    int rc = deflateSetDictionary(&z, raw + start - window, static_cast<uInt>(window));
    if (rc == Z_OK && bits > 0) rc = deflatePrime(&z, bits, old[whole] & ((1 << bits) - 1));
    if (rc != Z_OK) {
        deflateEnd(&z);
        throw ListError(QStringLiteral("Nelze zabalit seznam výskytů"));
    }
    QByteArray out(
        whole + static_cast<qsizetype>(deflateBound(&z, entries.size() * kEntry - start)) + 16,
        Qt::Uninitialized);
    std::memcpy(out.data(), old, static_cast<size_t>(whole));
    writeHeader(out, levelMark);
    return finishList(z, out, whole, entries, start, static_cast<size_t>(limit), keep.check);
}

size_t mergeEntries(std::vector<tentry>& list, const std::vector<tentry>& remove,
                    const std::vector<tentry>& add) {
    size_t unchanged = list.size();
    if (!list.empty() && !remove.empty()) {
        std::vector<char> removed(list.size(), 0);
        size_t at = 0;
        for (const tentry& gone : remove) {
            const qint64 key = gone.key();
            // A marked entry counts as sorting before every entry to remove.
            while (at < list.size() && (removed[at] || list[at].key() < key)) ++at;
            if (at < list.size() && list[at].key() == key) {
                removed[at] = 1;
                unchanged = std::min(unchanged, at);
            }
        }
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (!removed[i]) list[kept++] = list[i];
        list.resize(kept);
    }
    if (add.empty()) return unchanged;
    const auto before = [](const tentry& a, const tentry& b) { return a.key() < b.key(); };
    const auto kept = static_cast<std::ptrdiff_t>(list.size());
    list.insert(list.end(), add.begin(), add.end());
    // A stored list is sorted already: sorting the added entries alone and merging them in is
    // the stable sort of the whole in linear time, equal entries of the list staying before
    // equal added ones. A list out of order is sorted whole, as ever.
    if (std::is_sorted(list.begin(), list.begin() + kept, before)) {
        std::stable_sort(list.begin() + kept, list.end(), before);
        // The first added entry goes after every kept entry not above it; those stay put.
        const auto first = std::upper_bound(list.begin(), list.begin() + kept, list[kept], before);
        unchanged = std::min(unchanged, static_cast<size_t>(first - list.begin()));
        std::inplace_merge(list.begin(), list.begin() + kept, list.end(), before);
    } else {
        std::stable_sort(list.begin(), list.end(), before);
        unchanged = 0;
    }
    return unchanged;
}

}  // namespace kodex::update
