// Kodex's own search index: the file, its checks, its cursor and its build.
#include "search/searchindex.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/databases.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "platform/cp1250.h"
#include "search/engine.h"

namespace kodex::search {

namespace {

// The eight bytes that open every index file; check compares them before anything else is read.
constexpr char kMagic[8] = {'K', 'D', 'X', 'S', 'I', 'D', 'X', '1'};
constexpr quint32 kFormat = 1;
// The fixed header is 32 bytes, little-endian: magic at 0, format at 8, a zero word at 12, the
// total file size as u64 at 16, the CRC-32 of everything after the header at 24, and a zero word
// at 28.
constexpr quint64 kHeaderSize = 32;
// Word records are stored sorted by their bytes, and check requires each record to compare
// strictly above the one before, so word() and wordsStartingWith can binary-search them.
constexpr quint64 kWordRecord = 24;  // pool offset, length (u16), flags (u16), list offset
                                     // (u64), list length (u32), 0
constexpr quint64 kFormRecord = 16;  // pool offset, length, first ref, ref count
// The refs of a base are word numbers: the indexed forms of that basic form.
constexpr quint64 kBaseRecord = 8;   // first ref, ref count
// Set when the stored list of the word was not empty. Only a word with kHasList set and kDamaged
// clear has an encoded list in the lists section; every other word has list offset and length 0.
constexpr quint16 kHasList = 1;
// Set when reading the stored list found damage; check skips the list fields of such a word.
constexpr quint16 kDamaged = 2;

// Little-endian reads; the caller must have made sure the bytes lie inside the file.
quint32 u32(const unsigned char* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
// The bytes are promoted to int before the shift, so the high byte is not lost before the
// truncation to 16 bits.
quint16 u16(const unsigned char* p) { return quint16(p[0] | p[1] << 8); }
quint64 u64(const unsigned char* p) { return quint64(u32(p)) | quint64(u32(p + 4)) << 32; }

// Little-endian writers, the counterparts of u32, u16 and u64 above.
void put32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}
void put16(QByteArray& out, quint16 v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.append(b, 2);
}
void put64(QByteArray& out, quint64 v) {
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}
// Seven bits per byte, lowest first, with the high bit marking that more follow. For example, 300
// is written as 0xAC 0x02. A quint32 never needs more than five bytes.
void putVarint(QByteArray& out, quint32 v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Reads a varint of at most five bytes below end; false when it does not fit.
inline bool getVarint(const unsigned char*& p, const unsigned char* end, quint32& v) {
    // The fast path covers the common single-byte value.
    if (p < end && *p < 0x80) {
        v = *p++;
        return true;
    }
    quint32 value = 0;
    // Shifts 0, 7, 14, 21 and 28 allow five bytes; bits beyond 32 in the fifth byte fall off the
    // shift. A fifth byte that still has its high bit set, or input ending before the last byte,
    // gives false.
    for (int shift = 0; shift < 35; shift += 7) {
        if (p >= end) return false;
        const unsigned char b = *p++;
        value |= quint32(b & 0x7f) << shift;
        if (b < 0x80) {
            v = value;
            return true;
        }
    }
    return false;
}

// The signed idh goes in the high half and the offset's bits, unsigned, in the low half, so
// comparing keys compares (idh, offset). For example, (5, 3) gives 5 << 32 | 3.
qint64 keyOf(qint32 idh, qint32 offset) { return qint64(idh) << 32 | quint32(offset); }

// Uses XDG_CACHE_HOME, or ~/.cache when that is unset or empty, with kodex/search appended.
QString cacheFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/kodex/search");
}

// The embedded location of a database is a path; host:alias is reached through a server.
bool isLocal(const QString& location) {
    // A location with no colon is a path. A colon at index 1 followed by a slash or backslash is a
    // drive letter, as in C:/data. Anything else, such as host:alias, is remote; a bare "C:"
    // counts as remote too.
    const qsizetype colon = location.indexOf(u':');
    return colon < 0 ||
           (colon == 1 && location.size() > 2 && (location[2] == u'/' || location[2] == u'\\'));
}

// The index file beside a local database is its location with .hledani appended.
QString besidePath(const QString& location) { return location + QStringLiteral(".hledani"); }

// Returns the first 20 hex digits of the SHA-1 of the text's UTF-8.
QString hashText(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// The cache files of one database share the prefix of its location; the stamp completes them.
QString cachePrefix(const QString& location) {
    // Local locations are hashed by absolute path, so two spellings of the same file share a
    // prefix. The trailing '-' keeps one location's wildcard from matching another hash that
    // merely starts the same.
    return hashText(isLocal(location) ? QFileInfo(location).absoluteFilePath() : location) + u'-';
}

// The stamp hash is part of the name, so a database whose stamp changed looks for a new file.
// Files of older stamps stay until dropSearchIndex removes them.
QString cachePath(const QString& location, const QString& stamp) {
    return cacheFolder() + u'/' + cachePrefix(location) + hashText(stamp) +
           QStringLiteral(".hledani");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and checking

std::shared_ptr<const tsearchindex> tsearchindex::open(const QString& path, const QString& stamp) {
    // A file too short to hold the header, or one that cannot be opened, gives nullptr.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly) || file->size() < qint64(kHeaderSize)) return nullptr;
    // The whole file is mapped when possible. The QFile is then kept in the index, because the
    // mapping lasts only while the file stays open. When mapping fails, the file is read whole
    // into bytes_ instead.
    uchar* mapped = file->map(0, file->size());
    auto index = std::shared_ptr<tsearchindex>(new tsearchindex);
    if (mapped != nullptr) {
        index->base_ = mapped;
        index->size_ = quint64(file->size());
        index->file_ = std::move(file);
    } else {
        index->bytes_ = file->readAll();
        index->base_ = reinterpret_cast<const unsigned char*>(index->bytes_.constData());
        index->size_ = quint64(index->bytes_.size());
    }
    // An index that is well formed but carries another stamp was built for a different state of
    // the database, and is refused just like a damaged one.
    if (!index->check() || index->stamp_ != stamp) return nullptr;
    return index;
}

// Gives the same checks and the same result for an image already in memory; the index owns the
// bytes.
std::shared_ptr<const tsearchindex> tsearchindex::fromBytes(QByteArray bytes,
                                                            const QString& stamp) {
    auto index = std::shared_ptr<tsearchindex>(new tsearchindex);
    index->bytes_ = std::move(bytes);
    index->base_ = reinterpret_cast<const unsigned char*>(index->bytes_.constData());
    index->size_ = quint64(index->bytes_.size());
    if (!index->check() || index->stamp_ != stamp) return nullptr;
    return index;
}

bool tsearchindex::check() {
    // The magic and format are checked first; only format 1 is accepted.
    if (size_ < kHeaderSize || std::memcmp(base_, kMagic, 8) != 0) return false;
    // The size recorded in the header must equal the real size, so a truncated or extended file
    // fails before the checksum is computed.
    if (u32(base_ + 8) != kFormat || u64(base_ + 16) != size_) return false;
    const quint64 bodySize = size_ - kHeaderSize;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (quint64 done = 0; done < bodySize;) {
        // The body is fed to crc32 in pieces of at most 1 GiB, because zlib takes the length as
        // uInt.
        const quint64 n = std::min<quint64>(bodySize - done, 1u << 30);
        crc = crc32(crc, base_ + kHeaderSize + done, uInt(n));
        done += n;
    }
    if (quint32(crc) != u32(base_ + 24)) return false;

    // Every length and offset is checked against what holds it, so that no later read leaves
    // the file even when a file with a matching checksum was made by someone else.
    quint64 at = kHeaderSize;
    // Tests whether n bytes remain from at. Writing it as at <= size_ - n, with n <= size_ first,
    // keeps at + n from overflowing.
    const auto have = [&](quint64 n) { return n <= size_ && at <= size_ - n; };
    if (!have(4)) return false;
    // The stamp is a u32 length followed by that many bytes of UTF-8.
    const quint32 stampLength = u32(ptr(at));
    at += 4;
    if (!have(stampLength)) return false;
    stamp_ = QString::fromUtf8(reinterpret_cast<const char*>(ptr(at)), qsizetype(stampLength));
    at += stampLength;
    if (!have(8)) return false;
    // The working day is followed by the count of level ranges, each stored as a pair of u32
    // values, first and last.
    workingDay_ = qint32(u32(ptr(at)));
    const quint32 rangeCount = u32(ptr(at + 4));
    at += 8;
    // rangeCount is below 2^32, so the product in 64 bits cannot overflow.
    if (!have(quint64(rangeCount) * 8)) return false;
    ranges_.reserve(rangeCount);
    for (quint32 i = 0; i < rangeCount; ++i, at += 8) {
        const qint32 first = qint32(u32(ptr(at)));
        const qint32 last = qint32(u32(ptr(at + 4)));
        // Each range must have first <= last, and each must start above the last level of the one
        // before. covers relies on this ascending, non-overlapping order for its binary search.
        if (first > last || (!ranges_.empty() && first <= ranges_.back().second)) return false;
        ranges_.push_back({first, last});
    }
    // The section table holds 12 u64 values: offset and count for words, forms, bases, refs, pool
    // and lists, in that order. The offsets are absolute within the file.
    if (!have(96)) return false;
    quint64* const fields[12] = {&words_, &wordCount_, &forms_, &formCount_, &bases_, &baseCount_,
                                 &refs_,  &refCount_,  &pool_,  &poolSize_,  &lists_, &listsSize_};
    for (int i = 0; i < 12; ++i) *fields[i] = u64(ptr(at + quint64(i) * 8));
    // A count below 2^32 times a record of at most 24 bytes cannot overflow 64 bits. The section
    // must also lie wholly inside the file, starting at its offset.
    const auto section = [&](quint64 offset, quint64 count, quint64 record) {
        return count < (quint64(1) << 32) && offset <= size_ && count * record <= size_ - offset;
    };
    if (!section(words_, wordCount_, kWordRecord) || !section(forms_, formCount_, kFormRecord) ||
        !section(bases_, baseCount_, kBaseRecord) || !section(refs_, refCount_, 4) ||
        !section(pool_, poolSize_, 1) || !section(lists_, listsSize_, 1))
        return false;
    // Checks that a pool string lies inside the pool. For a word record, masking to 16 bits drops
    // the flags that share that u32 with the length.
    const auto string = [&](const unsigned char* r) {
        const quint64 offset = u32(r), length = u32(r + 4) & 0xffff;
        return offset <= poolSize_ && length <= poolSize_ - offset;
    };
    // Each word's string is checked before wordBytes reads it. Each word must then compare
    // strictly above the previous one, which also rules out duplicates.
    for (quint64 w = 0; w < wordCount_; ++w) {
        const unsigned char* r = ptr(words_ + w * kWordRecord);
        if (!string(r)) return false;
        if (w > 0 && compareWord(quint32(w - 1), wordBytes(int(w)), false) >= 0) return false;
        if ((u16(r + 6) & kHasList) == 0 || (u16(r + 6) & kDamaged) != 0) continue;
        const quint64 offset = u64(r + 8), length = u32(r + 16);
        // A list needs at least its 8-byte head: the entry count, then the block count.
        if (offset > listsSize_ || length > listsSize_ - offset || length < 8) return false;
        const unsigned char* list = ptr(lists_ + offset);
        const quint64 entries = u32(list), blocks = u32(list + 4);
        // There must be exactly ceil(entries / kIndexBlockEntries) blocks; an empty list has none.
        // The skip table, 8 bytes per block, must fit after the head.
        if (blocks != (entries + kIndexBlockEntries - 1) / kIndexBlockEntries) return false;
        if (blocks * 8 > length - 8) return false;
        const quint64 dataSize = length - 8 - blocks * 8;
        quint64 previous = 0;
        for (quint64 b = 0; b < blocks; ++b) {
            // Each skip is the first idh of its block, then the start of its data. The starts must
            // begin at 0, rise strictly and stay within the data. Varints inside a block are still
            // bounded by the decoder at end_.
            const quint64 start = u32(list + 8 + b * 8 + 4);
            if (start > dataSize || (b > 0 && start <= previous) || (b == 0 && start != 0))
                return false;
            previous = start;
        }
    }
    for (quint64 f = 0; f < formCount_; ++f) {
        const unsigned char* r = ptr(forms_ + f * kFormRecord);
        if (!string(r)) return false;
        // A form's refs must lie within refs, and each must name an existing base.
        const quint64 first = u32(r + 8), count = u32(r + 12);
        if (first > refCount_ || count > refCount_ - first) return false;
        for (quint64 i = first; i < first + count; ++i)
            if (u32(ptr(refs_ + i * 4)) >= baseCount_) return false;
    }
    for (quint64 b = 0; b < baseCount_; ++b) {
        const unsigned char* r = ptr(bases_ + b * kBaseRecord);
        // A base's refs must lie within refs, and each must name an existing word record.
        const quint64 first = u32(r), count = u32(r + 4);
        if (first > refCount_ || count > refCount_ - first) return false;
        for (quint64 i = first; i < first + count; ++i)
            if (u32(ptr(refs_ + i * 4)) >= wordCount_) return false;
    }
    return true;
}

// Tells whether each searched interval lies wholly inside one stored range. upper_bound finds the
// first range starting above in.first, so only the range before it can hold the interval. With
// ranges (10,20) and (30,40): interval 15..18 passes, 18..25 fails, and 5..8 fails at begin.
bool tsearchindex::covers(const std::vector<tintervals>& intervals) const {
    for (const tintervals& in : intervals) {
        auto range = std::upper_bound(
            ranges_.begin(), ranges_.end(), in.first,
            [](qint32 level, const std::pair<qint32, qint32>& r) { return level < r.first; });
        if (range == ranges_.begin()) return false;
        --range;
        if (in.last > range->second) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Words and forms

QByteArray tsearchindex::wordBytes(int word) const {
    // Copies the word's bytes out of the pool; word must be a valid record number.
    const unsigned char* r = ptr(words_ + quint64(word) * kWordRecord);
    return QByteArray(reinterpret_cast<const char*>(ptr(pool_ + u32(r))), qsizetype(u16(r + 4)));
}

bool tsearchindex::hasList(int word) const {
    return (u16(ptr(words_ + quint64(word) * kWordRecord + 6)) & kHasList) != 0;
}

bool tsearchindex::damaged(int word) const {
    return (u16(ptr(words_ + quint64(word) * kWordRecord + 6)) & kDamaged) != 0;
}

// memcmp decides over the common prefix, then the shorter word sorts first. In prefix mode, a
// stored word that starts with bytes counts as equal. For example, stored "abc" against "ab" gives
// 0 with prefix and 1 without. A zero-length compare skips memcmp.
int tsearchindex::compareWord(quint32 word, const QByteArray& bytes, bool prefix) const {
    const unsigned char* r = ptr(words_ + quint64(word) * kWordRecord);
    const size_t length = u16(r + 4);
    const size_t n = std::min(length, size_t(bytes.size()));
    const int c = n == 0 ? 0 : std::memcmp(ptr(pool_ + u32(r)), bytes.constData(), n);
    if (c != 0) return c;
    if (prefix && length >= size_t(bytes.size())) return 0;
    return length < size_t(bytes.size()) ? -1 : (length > size_t(bytes.size()) ? 1 : 0);
}

// An exact binary search over the sorted records; returns -1 when the word is absent.
int tsearchindex::word(const QByteArray& bytes) const {
    quint64 low = 0, high = wordCount_;
    while (low < high) {
        const quint64 mid = (low + high) / 2;
        const int c = compareWord(quint32(mid), bytes, false);
        if (c == 0) return int(mid);
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return -1;
}

void tsearchindex::wordsStartingWith(const QByteArray& bytes, std::vector<int>& words) const {
    // First finds the first word not below bytes. The words that start with bytes follow it in one
    // run, and they are appended without clearing words; empty bytes match every word.
    quint64 low = 0, high = wordCount_;
    while (low < high) {
        const quint64 mid = (low + high) / 2;
        if (compareWord(quint32(mid), bytes, false) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (quint64 w = low; w < wordCount_ && compareWord(quint32(w), bytes, true) == 0; ++w)
        words.push_back(int(w));
}

// Binary-searches the form records by bytes. On a match it follows form to bases, and each base to
// its indexed words. Word numbers already appended by this call are skipped. Returns true whenever
// the form exists, even if no indexed word comes of it.
bool tsearchindex::formsOf(const QByteArray& bytes, std::vector<int>& words) const {
    quint64 low = 0, high = formCount_;
    const auto compare = [&](quint64 f) {
        const unsigned char* r = ptr(forms_ + f * kFormRecord);
        const size_t length = u32(r + 4) & 0xffff;
        const size_t n = std::min(length, size_t(bytes.size()));
        const int c = n == 0 ? 0 : std::memcmp(ptr(pool_ + u32(r)), bytes.constData(), n);
        if (c != 0) return c;
        return length < size_t(bytes.size()) ? -1 : (length > size_t(bytes.size()) ? 1 : 0);
    };
    while (low < high) {
        const quint64 mid = (low + high) / 2;
        const int c = compare(mid);
        if (c == 0) {
            const size_t before = words.size();
            const unsigned char* r = ptr(forms_ + mid * kFormRecord);
            for (quint64 i = u32(r + 8), e = i + u32(r + 12); i < e; ++i) {
                const unsigned char* base = ptr(bases_ + quint64(u32(ptr(refs_ + i * 4))) * 8);
                for (quint64 j = u32(base), f = j + u32(base + 4); j < f; ++j) {
                    const int w = int(u32(ptr(refs_ + j * 4)));
                    if (std::find(words.begin() + qsizetype(before), words.end(), w) == words.end())
                        words.push_back(w);
                }
            }
            return true;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The cursor

tindexcursor::tindexcursor(const tsearchindex& index, int word,
                           const std::vector<tintervals>& intervals, const tlistfilter& filter,
                           qint32 length, qint32 wordno)
    : intervals_(intervals), filter_(filter) {
    // length and wordno are set here and carried over by keep, because occurrenceOf leaves them at
    // 0.
    current_.length = length;
    current_.wordno = wordno;
    // Meant for a word that has an undamaged list, whose layout check verified: the entry count,
    // the block count, blocks skips of 8 bytes, then the varint data ending at end_.
    const unsigned char* r = index.ptr(index.words_ + quint64(word) * kWordRecord);
    const unsigned char* list = index.ptr(index.lists_ + u64(r + 8));
    const quint32 length32 = u32(r + 16);
    entries_ = u32(list);
    blocks_ = u32(list + 4);
    skips_ = list + 8;
    data_ = skips_ + quint64(blocks_) * 8;
    end_ = list + length32;
    p_ = data_;
    // Places the cursor on the first kept entry, or leaves it not valid.
    advance();
}

bool tindexcursor::decode(tindexentry& e) {
    // At each block boundary, p_ jumps to that block's data and the delta base resets to the
    // block's skip idh and offset 0. A block thus decodes without the ones before it, which is
    // what lets seekBlock jump by setting at_.
    if (at_ % kIndexBlockEntries == 0) {
        const quint32 block = at_ / kIndexBlockEntries;
        p_ = data_ + u32(skips_ + quint64(block) * 8 + 4);
        previousIdh_ = qint32(u32(skips_ + quint64(block) * 8));
        previousOffset_ = 0;
    }
    quint32 idhDelta, offset, position, before, after, flags;
    if (!getVarint(p_, end_, idhDelta) || !getVarint(p_, end_, offset) ||
        !getVarint(p_, end_, position) || !getVarint(p_, end_, before) ||
        !getVarint(p_, end_, after) || !getVarint(p_, end_, flags))
        return false;
    // Offsets are deltas only between entries at the same idh; a new idh carries an absolute
    // offset. For example, (100,5), (100,9), (103,2) in a block starting at 100 are stored as idh
    // deltas 0, 0, 3 and offsets 5, 4, 2.
    if (idhDelta != 0) previousOffset_ = 0;
    e.idh = qint32(quint32(previousIdh_) + idhDelta);
    e.offset = qint32(quint32(previousOffset_) + offset);
    e.position = qint32(position);
    e.before = qint32(before);
    e.after = qint32(after);
    // The low byte of the flags is redakce and the next byte is poznamka, as encodeList packs
    // them.
    e.redakce = quint8(flags);
    e.poznamka = quint8(flags >> 8);
    previousIdh_ = e.idh;
    previousOffset_ = e.offset;
    ++at_;
    return true;
}

bool tindexcursor::keep(const tindexentry& e) {
    const size_t count = intervals_.size();
    // Entries ascend, so interval_ only moves forward. One step covers the usual case; when more
    // intervals end below e.idh, partition_point finds the first one whose last reaches it.
    if (interval_ < count && intervals_[interval_].last < e.idh) {
        // A frequent word crosses thousands of versions: the next one holding it is looked up.
        ++interval_;
        if (interval_ < count && intervals_[interval_].last < e.idh)
            interval_ = size_t(
                std::partition_point(intervals_.begin() + qsizetype(interval_), intervals_.end(),
                                     [&](const tintervals& in) { return in.last < e.idh; }) -
                intervals_.begin());
    }
    if (interval_ == count) {
        // Past the last interval, setting at_ to the count ends the walk, so the rest of the list
        // is never decoded.
        at_ = entries_;  // beyond the last interval nothing more is kept
        return false;
    }
    const tintervals& in = intervals_[interval_];
    // An entry in the gap before the current interval, or one the filter drops, is passed over.
    if (e.idh < in.first) return false;
    if (!passes(e, filter_)) return false;
    const qint32 length = current_.length, wordno = current_.wordno;
    current_ = occurrenceOf(e, in);
    current_.length = length;
    current_.wordno = wordno;
    return true;
}

void tindexcursor::advance() {
    tindexentry e;
    while (at_ < entries_) {
        // A varint running past the list, or a key not strictly above the last one, ends the
        // cursor with sound_ cleared. The entries already given stand.
        if (!decode(e) || keyOf(e.idh, e.offset) <= lastKey_) {
            sound_ = false;
            break;
        }
        lastKey_ = keyOf(e.idh, e.offset);
        if (keep(e)) {
            valid_ = true;
            return;
        }
    }
    valid_ = false;
}

void tindexcursor::next() {
    if (valid_) advance();
}

void tindexcursor::seekBlock(qint64 blockstart) {
    // Moves to the first kept entry whose block starts at blockstart or later; it never moves
    // back.
    if (!valid_ || current_.blockstart >= blockstart) return;
    // A block starts at or before each of its levels: every entry at a level below blockstart
    // lies in an earlier block. The skip keys find the last block of entries starting at or
    // below that level.
    if (blockstart > current_.idh) {
        // Finds the first block whose skip idh is not below blockstart. For example, with skips
        // 100, 200, 300 and blockstart 250, low is 2 and the target is block 1. at_ is only
        // raised, and only to a block boundary, so decode restarts cleanly there.
        quint32 low = 0, high = blocks_;
        while (low < high) {
            const quint32 mid = (low + high) / 2;
            if (qint64(qint32(u32(skips_ + quint64(mid) * 8))) < blockstart)
                low = mid + 1;
            else
                high = mid;
        }
        // low is the first block starting at blockstart or beyond; a level may run on from
        // the block before, whose entries are therefore read.
        const quint32 target = low == 0 ? 0 : low - 1;
        if (quint64(target) * kIndexBlockEntries > at_) at_ = target * kIndexBlockEntries;
    }
    // Steps at least once, since the current entry is known to lie below blockstart, and then
    // keeps stepping until a block starting at blockstart or later, or the end.
    do advance();
    while (valid_ && current_.blockstart < blockstart);
}

// ---------------------------------------------------------------------------------------------
// Identity and places

QString databaseStamp(db::Transaction& data) {
    // The stamp combines the creation date of the database, the count and highest ID of GENEZE,
    // the KATNUM and DATAKEDNI of the latest GENEZE row, and the count, sum of POCET and highest
    // ID of VYSKYTY. A part whose query returns no row is left out.
    db::Statement st(data);
    st.execute(QStringLiteral(
        "select cast(MON$CREATION_DATE as varchar(40)), (select count(*) from GENEZE), "
        "(select max(ID) from GENEZE) from MON$DATABASE"));
    QString stamp;
    if (st.next())
        stamp = QStringLiteral("vytvořena %1; geneze %2/%3")
                    .arg(st.getString(0).trimmed())
                    .arg(st.getInt(1))
                    .arg(st.getInt(2));
    st.close();
    st.execute(QStringLiteral(
        "select KATNUM, DATAKEDNI from GENEZE where ID in (select max(ID) from GENEZE)"));
    if (st.next())
        stamp += QStringLiteral("; katnum %1; datum %2").arg(st.getInt(0)).arg(st.getDate(1));
    st.close();
    // An update merges word lists: their number and the entries they count change with it.
    st.execute(
        QStringLiteral("select count(*), cast(sum(POCET) as varchar(30)), max(ID) from VYSKYTY"));
    if (st.next())
        stamp += QStringLiteral("; slova %1/%2/%3")
                     .arg(st.getInt(0))
                     .arg(st.getString(1).trimmed())
                     .arg(st.getInt(2));
    return stamp;
}

qint32 dataWorkingDay(db::Transaction& data, qint32 today) {
    db::Statement st(data);
    st.execute(
        QStringLiteral("select DATAKEDNI from GENEZE where ID in (select max(ID) from GENEZE)"));
    // The data's working day is the DATAKEDNI of the latest GENEZE row. When there is no row, or
    // the day is not positive, today is used instead.
    const qint32 day = st.next() ? qint32(st.getDate(0)) : 0;
    return day > 0 ? day : today;
}

QString searchIndexPath(const QString& location, const QString& stamp) {
    // The file goes beside a local database when its folder exists and is writable; otherwise it
    // goes in the per-user cache.
    if (isLocal(location)) {
        const QFileInfo folder(QFileInfo(location).absolutePath());
        if (folder.isDir() && folder.isWritable()) return besidePath(location);
    }
    return cachePath(location, stamp);
}

// Open tries these in order: beside a local database first, then the cache.
QStringList searchIndexPaths(const QString& location, const QString& stamp) {
    QStringList paths;
    if (isLocal(location)) paths << besidePath(location);
    paths << cachePath(location, stamp);
    return paths;
}

std::shared_ptr<const tsearchindex> openSearchIndex(db::Transaction& data,
                                                    const QString& location) {
    const QString stamp = databaseStamp(data);
    // The first path whose file passes check with this stamp wins; nullptr when none does.
    for (const QString& path : searchIndexPaths(location, stamp))
        if (auto index = tsearchindex::open(path, stamp)) return index;
    return nullptr;
}

void dropSearchIndex(const QString& location) {
    // Removes the beside file and every cache file of this location, whatever their stamps.
    if (isLocal(location)) QFile::remove(besidePath(location));
    QDir cache(cacheFolder());
    for (const QString& name :
         cache.entryList({cachePrefix(location) + u'*'}, QDir::Files | QDir::Hidden))
        cache.remove(name);
}

// ---------------------------------------------------------------------------------------------
// The build

namespace {

struct tbuiltword {
    QByteArray bytes;
    bool hasList = false;
    bool damaged = false;
    QByteArray list;  // encoded, when hasList and not damaged
};

// Encodes entries (sorted, not damaged) as an indexed list.
QByteArray encodeList(const std::vector<tindexentry>& entries) {
    QByteArray data;
    QByteArray skips;
    qint32 previousIdh = 0;
    qint32 previousOffset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const tindexentry& e = entries[i];
        if (i % kIndexBlockEntries == 0) {
            put32(skips, quint32(e.idh));
            put32(skips, quint32(data.size()));
            previousIdh = e.idh;
            previousOffset = 0;
        }
        const quint32 idhDelta = quint32(e.idh) - quint32(previousIdh);
        if (idhDelta != 0) previousOffset = 0;
        putVarint(data, idhDelta);
        putVarint(data, quint32(e.offset) - quint32(previousOffset));
        putVarint(data, quint32(e.position));
        putVarint(data, quint32(e.before));
        putVarint(data, quint32(e.after));
        putVarint(data, quint32(e.redakce) | quint32(e.poznamka) << 8);
        previousIdh = e.idh;
        previousOffset = e.offset;
    }
    QByteArray out;
    put32(out, quint32(entries.size()));
    put32(out, quint32(skips.size() / 8));
    out += skips;
    out += data;
    return out;
}

}  // namespace

// Computes the stamp and the levels to index, reads each stored list whole and keeps its entries
// within those levels, and checks that blocks can be walked by level. It then sorts the words and
// numbers the dictionary against them, and writes the file through a .part file. A failure leaves
// summary.failure set and writes nothing.
tindexbuildsummary buildSearchIndex(db::Transaction& data, const list::tregisters& registers,
                                    qint32 workingDay, const QString& path) {
    tindexbuildsummary summary;
    QElapsedTimer timer;
    timer.start();
    const QString stamp = databaseStamp(data);

    // The versions a default search reads, of every act (amending ones too).
    tsetofinteger all;
    // Every act is in the filtered set, amendments are not skipped and only the default versions
    // are taken, so the scope is what a default search over all acts reads.
    for (qint32 i = 0; i < registers.acts.count(); ++i) all.add(registers.acts.at(i).id);
    tsearchengine scope(data, registers);
    scope.options.scope = scopeFiltered;
    scope.options.skipAmendments = false;
    scope.options.allVersions = false;
    tscopecontext context;
    context.workingDay = workingDay;
    context.filtered = &all;
    scope.buildScope(context);
    // The program searches on today's date, which follows the release: every version taking
    // effect after the working day is indexed too, so that a later working date stays covered.
    std::vector<tintervals> intervals = scope.intervals();
    for (qint32 i = 0; i < registers.acts.count(); ++i) {
        const list::tregulation& act = registers.acts.at(i);
        for (qint32 j = act.firstVersion; j < act.firstVersion + act.versionCount; ++j) {
            const list::tversion& v = registers.versions.at(j);
            // Only versions that have levels are added. Their versionstart stays 0, since only
            // their level spans are used here.
            if (v.firstLevel > 0 && v.lastLevel > 0 && v.effectiveFrom > workingDay)
                intervals.push_back({act.id, v.changeEvent, v.firstLevel, v.lastLevel, 0});
        }
    }
    // Sorted by first, overlapping or adjacent intervals merge. For example, (10,20), (21,30),
    // (25,40) become (10,40), while (10,20), (22,30) stay apart. The +1 is done in qint64 so a
    // last of INT_MAX cannot overflow.
    std::sort(intervals.begin(), intervals.end(),
              [](const tintervals& a, const tintervals& b) { return a.first < b.first; });
    std::vector<std::pair<qint32, qint32>> ranges;
    for (const tintervals& in : intervals) {
        if (!ranges.empty() && in.first <= ranges.back().second + qint64(1))
            ranges.back().second = std::max(ranges.back().second, in.last);
        else
            ranges.push_back({in.first, in.last});
    }
    summary.versions = qint32(intervals.size());

    // Every list is read whole: damage anywhere marks the word, whose groups are then searched
    // in the publisher's lists exactly as without this index.
    const std::vector<tintervals> everything = {
        {0, 0, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 0}};
    std::vector<tbuiltword> words;
    std::unordered_map<qint32, std::pair<qint32, qint32>> blocks;  // level: block start, end
    bool consistent = true;
    {
        db::Statement st(data);
        st.execute(QStringLiteral("select SLOVO, VYSKYTY from VYSKYTY"));
        std::vector<tvyskytyex> all;
        std::vector<tindexentry> kept;
        QByteArray blob;
        while (st.next()) {
            tbuiltword w;
            w.bytes = toCp1250(st.getString(0));
            // A list whose blob id is 0 makes a word with no list; hasList stays false.
            if (st.blobId(1) != 0) {
                w.hasList = true;
                st.getBlob(1, blob);
                bool given = false;
                // The source hands over the whole blob once and then an empty piece, which ends
                // the list.
                toccurrencestream stream(
                    [&]() -> std::pair<const char*, qsizetype> {
                        if (given) return {nullptr, 0};
                        given = true;
                        return {blob.constData(), blob.size()};
                    },
                    everything, tlistfilter{true, true}, 0, 0);
                all.clear();
                tlistdamage damage = tlistdamage::none;
                // An unbounded bound takes everything decoded; take is called again until the
                // stream finishes or reports damage.
                while (damage == tlistdamage::none && !stream.finished())
                    damage = stream.take(std::numeric_limits<qint64>::max(), all);
                w.damaged = damage != tlistdamage::none;
                if (!w.damaged) {
                    kept.clear();
                    size_t r = 0;
                    // The stream gives entries in ascending idh, so r only moves forward. An entry
                    // past the last range ends the walk, and one in a gap between ranges is
                    // skipped.
                    for (const tvyskytyex& x : all) {
                        while (r < ranges.size() && ranges[r].second < x.idh) ++r;
                        if (r == ranges.size()) break;
                        if (x.idh < ranges[r].first) continue;
                        tindexentry e;
                        e.idh = x.idh;
                        e.offset = x.offset;
                        e.position = x.position;
                        // Recovers before and after from the block bounds with the same wrapping
                        // arithmetic occurrenceOf used, giving back the stored values.
                        e.before = qint32(quint32(x.idh) - quint32(x.blockstart));
                        e.after = qint32(quint32(x.blockend) - quint32(x.idh));
                        e.redakce = x.redakce;
                        e.poznamka = x.poznamka;
                        kept.push_back(e);
                        // Every word must give a level the same block; one level seen with two
                        // different blocks clears consistent.
                        auto [it, added] = blocks.try_emplace(x.idh, x.blockstart, x.blockend);
                        if (!added &&
                            (it->second.first != x.blockstart || it->second.second != x.blockend))
                            consistent = false;
                    }
                    w.list = encodeList(kept);
                    summary.entries += qint64(kept.size());
                    ++summary.words;
                }
            }
            words.push_back(std::move(w));
        }
    }
    // Groups are searched block by block, skipping by level: each level must lie in one block
    // that starts at or before it, and blocks must follow each other as the levels do.
    {
        std::vector<std::pair<qint32, std::pair<qint32, qint32>>> levels(blocks.begin(),
                                                                         blocks.end());
        // After sorting by level, each block must contain its level and block starts must not fall
        // as levels rise. seekBlock's search over skip idh depends on this.
        std::sort(levels.begin(), levels.end());
        qint32 previousStart = std::numeric_limits<qint32>::min();
        for (const auto& [level, block] : levels) {
            if (block.first > level || block.second < level || block.first < previousStart)
                consistent = false;
            previousStart = block.first;
        }
    }
    if (!consistent) {
        summary.failure = QStringLiteral(
            "Bloky slovního rejstříku se nedají procházet podle hladin, vyhledávací index se "
            "proto nevytváří.");
        return summary;
    }
    // Sorted so that check's strictly ascending order holds. Two equal words would leave word()
    // free to find either, so the build refuses them.
    std::sort(words.begin(), words.end(),
              [](const tbuiltword& a, const tbuiltword& b) { return a.bytes < b.bytes; });
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].bytes == words[i - 1].bytes) {
            summary.failure = QStringLiteral(
                "Slovní rejstřík obsahuje slovo dvakrát, vyhledávací index se "
                "proto nevytváří.");
            return summary;
        }
    QHash<QByteArray, int> wordNumbers;
    wordNumbers.reserve(qsizetype(words.size()));
    // Numbers each word by its place in the sorted list, for the dictionary's references.
    for (size_t i = 0; i < words.size(); ++i) wordNumbers.insert(words[i].bytes, int(i));

    // The dictionary: every form, the basic forms it belongs to, and the indexed forms of each
    // basic form.
    std::map<QByteArray, std::vector<quint32>> formBases;
    std::vector<std::vector<quint32>> baseWords;
    {
        QHash<QByteArray, quint32> baseNumbers;
        db::Statement st(data);
        st.execute(QStringLiteral("select SLOVO, ZAKLAD from SLOVNIK"));
        while (st.next()) {
            const QByteArray form = toCp1250(st.getString(0));
            const QByteArray base = toCp1250(st.getString(1));
            auto b = baseNumbers.find(base);
            if (b == baseNumbers.end()) {
                b = baseNumbers.insert(base, quint32(baseWords.size()));
                baseWords.emplace_back();
            }
            std::vector<quint32>& bases = formBases[form];
            if (std::find(bases.begin(), bases.end(), *b) == bases.end()) bases.push_back(*b);
            const auto w = wordNumbers.constFind(form);
            if (w != wordNumbers.constEnd()) {
                // A base records a form as an indexed word only when that form is in the word
                // index, and each word only once.
                std::vector<quint32>& indexed = baseWords[*b];
                if (std::find(indexed.begin(), indexed.end(), quint32(*w)) == indexed.end())
                    indexed.push_back(quint32(*w));
            }
        }
    }

    // The body, then the header with its checksum.
    QByteArray pool, wordRecords, formRecords, baseRecords, refs, lists;
    // The pool holds the word bytes, then the form bytes. Lists are concatenated in word order,
    // and each word record points at its own list.
    for (const tbuiltword& w : words) {
        if (w.bytes.size() > 0xffff) continue;
        put32(wordRecords, quint32(pool.size()));
        put16(wordRecords, quint16(w.bytes.size()));
        pool += w.bytes;
        const bool listed = w.hasList && !w.damaged;
        put16(wordRecords, quint16((w.hasList ? kHasList : 0) | (w.damaged ? kDamaged : 0)));
        // A word without an undamaged list gets offset and length 0, and check never reads them.
        put64(wordRecords, listed ? quint64(lists.size()) : 0);
        put32(wordRecords, listed ? quint32(w.list.size()) : 0);
        put32(wordRecords, 0);
        if (listed) lists += w.list;
    }
    for (const auto& [form, bases] : formBases) {
        if (form.size() > 0xffff) continue;
        put32(formRecords, quint32(pool.size()));
        put32(formRecords, quint32(form.size()));
        pool += form;
        // refs is one array: each form's base numbers in form order, then each base's word
        // numbers. Every record gives its first ref and count.
        put32(formRecords, quint32(refs.size() / 4));
        put32(formRecords, quint32(bases.size()));
        for (const quint32 b : bases) put32(refs, b);
    }
    for (const std::vector<quint32>& indexed : baseWords) {
        put32(baseRecords, quint32(refs.size() / 4));
        put32(baseRecords, quint32(indexed.size()));
        for (const quint32 w : indexed) put32(refs, w);
    }
    // The body starts with the stamp, the working day and the ranges; the 96-byte section table
    // follows, then the sections.
    QByteArray body;
    const QByteArray stampBytes = stamp.toUtf8();
    put32(body, quint32(stampBytes.size()));
    body += stampBytes;
    put32(body, quint32(workingDay));
    put32(body, quint32(ranges.size()));
    for (const auto& [first, last] : ranges) {
        put32(body, quint32(first));
        put32(body, quint32(last));
    }
    // The first section starts after the header, the body so far and the 96 bytes of the table not
    // yet written. Each sectionAt call writes an absolute offset and a count, then advances
    // offset, so after the sixth call offset is the whole file size.
    quint64 offset = kHeaderSize + quint64(body.size()) + 96;
    const auto sectionAt = [&](const QByteArray& bytes, quint64 count) {
        put64(body, offset);
        put64(body, count);
        offset += quint64(bytes.size());
    };
    sectionAt(wordRecords, quint64(wordRecords.size()) / kWordRecord);
    sectionAt(formRecords, quint64(formRecords.size()) / kFormRecord);
    sectionAt(baseRecords, quint64(baseRecords.size()) / kBaseRecord);
    sectionAt(refs, quint64(refs.size()) / 4);
    sectionAt(pool, quint64(pool.size()));
    sectionAt(lists, quint64(lists.size()));
    const QByteArray* const sections[] = {&wordRecords, &formRecords, &baseRecords,
                                          &refs,        &pool,        &lists};
    // The CRC covers the body and then the sections in file order: exactly the bytes after the
    // header, as check computes it.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    for (const QByteArray* s : sections)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(s->constData()), uInt(s->size()));
    // The header is written last because it needs the final size and the CRC.
    QByteArray header(kMagic, 8);
    put32(header, kFormat);
    put32(header, 0);
    put64(header, offset);
    put32(header, quint32(crc));
    put32(header, 0);

    // The file is written as path.part and then renamed. Readers of path see either the old file
    // or the complete new one. QFile::rename does not replace an existing file, so path is removed
    // first.
    const QString part = path + QStringLiteral(".part");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(part);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ok = ok && out.write(header) == header.size() && out.write(body) == body.size();
    for (const QByteArray* s : sections) ok = ok && out.write(*s) == s->size();
    ok = ok && out.flush();
    out.close();
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(part, path);
    }
    // On any failed write, flush or rename, the .part file is removed and a failure is reported
    // for path.
    if (!ok) {
        QFile::remove(part);
        summary.failure = QStringLiteral("Vyhledávací index se nepodařilo zapsat do %1.").arg(path);
        return summary;
    }
    summary.written = true;
    // bytes is the size of the file written, header included.
    summary.bytes = qint64(offset);
    summary.seconds = timer.nsecsElapsed() / 1e9;
    return summary;
}

// Opens the database and builds the registers with the help of a temporary database made in a
// temporary folder. It writes the index where searchIndexPath puts it for the data's stamp and
// working day.
tindexbuildsummary buildSearchIndexOf(const QString& location, qint32 today) {
    const db::Credentials credentials = defaultCredentials();
    db::Database data;
    data.open(location, credentials);
    db::Transaction tr(data);
    tr.start();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        tindexbuildsummary summary;
        summary.failure = QStringLiteral("Nelze vytvořit dočasnou složku pro vyhledávací index.");
        return summary;
    }
    db::Database temp;
    createTemporaryDatabase(temp, scratch.path(), QCoreApplication::applicationPid(), credentials);
    db::Transaction tt(temp);
    tt.start();
    createTemporaryTables(tt);
    // commitRetaining commits the created tables while keeping the transaction open for the
    // registers.
    tt.commitRetaining();
    list::tregisters registers;
    registers.build(tr, tt);
    const tindexbuildsummary summary = buildSearchIndex(
        tr, registers, dataWorkingDay(tr, today), searchIndexPath(location, databaseStamp(tr)));
    // Both transactions roll back, since nothing is written to either database. The temporary
    // database is dropped, and the temporary folder is removed when scratch goes out of scope.
    tt.rollback();
    temp.drop();
    tr.rollback();
    return summary;
}

}  // namespace kodex::search
