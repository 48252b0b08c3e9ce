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

void inflateList(const QByteArray& stored, std::vector<tentry>& into, size_t growthEntries) {
    into.clear();
    if (stored.isEmpty()) return;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw ListError(QStringLiteral("Nelze rozbalit seznam výskytů"));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
    z.avail_in = static_cast<uInt>(stored.size());
    QByteArray out;
    unsigned char buffer[65536];
    int rc = Z_OK;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(reinterpret_cast<const char*>(buffer),
                   static_cast<qsizetype>(sizeof buffer - z.avail_out));
    } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.avail_in != 0)
        throw ListError(QStringLiteral("Seznam výskytů není úplný proud zlib"));
    if (out.size() % static_cast<qsizetype>(kEntry) != 0)
        throw ListError(QStringLiteral("Seznam výskytů nemá délku násobku %1 bajtů").arg(kEntry));
    const size_t count = static_cast<size_t>(out.size()) / kEntry;
    if (growthEntries > 0 && into.capacity() < count)
        into.reserve((count / growthEntries + 1) * growthEntries);
    into.resize(count);
    if (count > 0) std::memcpy(into.data(), out.constData(), count * kEntry);
}

QByteArray deflateList(const std::vector<tentry>& entries) {
    const uLong raw = static_cast<uLong>(entries.size() * kEntry);
    uLongf size = compressBound(raw);
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(entries.data()), raw, 9);
    if (rc != Z_OK) throw ListError(QStringLiteral("Nelze zabalit seznam výskytů"));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

void mergeEntries(std::vector<tentry>& list, const std::vector<tentry>& remove,
                  const std::vector<tentry>& add) {
    if (!list.empty() && !remove.empty()) {
        std::vector<char> removed(list.size(), 0);
        size_t at = 0;
        for (const tentry& gone : remove) {
            const qint64 key = gone.key();
            // A marked entry counts as sorting before every entry to remove.
            while (at < list.size() && (removed[at] || list[at].key() < key)) ++at;
            if (at < list.size() && list[at].key() == key) removed[at] = 1;
        }
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (!removed[i]) list[kept++] = list[i];
        list.resize(kept);
    }
    const auto before = [](const tentry& a, const tentry& b) { return a.key() < b.key(); };
    const auto kept = static_cast<std::ptrdiff_t>(list.size());
    list.insert(list.end(), add.begin(), add.end());
    // A stored list is sorted already: sorting the added entries alone and merging them in is
    // the stable sort of the whole in linear time, equal entries of the list staying before
    // equal added ones. A list out of order is sorted whole, as ever.
    if (std::is_sorted(list.begin(), list.begin() + kept, before)) {
        std::stable_sort(list.begin() + kept, list.end(), before);
        std::inplace_merge(list.begin(), list.begin() + kept, list.end(), before);
    } else {
        std::stable_sort(list.begin(), list.end(), before);
    }
}

}  // namespace kodex::update
