// The block array, the set operations and the stored form of tsetofinteger.
#include "core/tsetofinteger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace kodex {
namespace {

constexpr char kHeader[4] = {'I', 'N', 'T', '1'};
// Keys whose members would not fit in 32 bits cannot come from a set we wrote.
constexpr qint32 kMinKey = -(1 << 23);
constexpr qint32 kMaxKey = (1 << 23) - 1;

QString damagedText() { return QStringLiteral("Poškozená data množiny"); }

qint32 keyOf(qint32 v) { return v >> 8; }  // arithmetic shift: floor(v / 256)
int bitOf(qint32 v) { return v & 0xFF; }

qint32 roundUpToGrowth(qint32 blocks) { return (blocks + 31) / 32 * 32; }

std::uint8_t byteOfBitmap(const std::array<std::uint64_t, 4>& bits, int j) {
    return static_cast<std::uint8_t>(bits[j >> 3] >> ((j & 7) * 8));
}

void setByteOfBitmap(std::array<std::uint64_t, 4>& bits, int j, std::uint8_t byte) {
    bits[j >> 3] |= std::uint64_t(byte) << ((j & 7) * 8);
}

bool bitmapEmpty(const std::array<std::uint64_t, 4>& bits) {
    return (bits[0] | bits[1] | bits[2] | bits[3]) == 0;
}

void appendInt32(QByteArray& out, std::uint32_t value) {
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF),
                           char((value >> 16) & 0xFF), char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// Bounds-checked little-endian reading from a byte array; running out is a damaged stream.
class treader {
  public:
    treader(const QByteArray& data, qsizetype offset) : data_(data), position_(offset) {}

    qsizetype remaining() const { return data_.size() - position_; }
    qsizetype position() const { return position_; }

    const unsigned char* take(qsizetype size) {
        if (remaining() < size) throw ESetOfInteger(damagedText());
        const auto* at = reinterpret_cast<const unsigned char*>(data_.constData()) + position_;
        position_ += size;
        return at;
    }
    std::uint32_t uint32() {
        const unsigned char* b = take(4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
    }
    qint32 int32() { return static_cast<qint32>(uint32()); }
    std::uint8_t byte() { return *take(1); }

  private:
    const QByteArray& data_;
    qsizetype position_;
};

qint32 checkedKey(qint32 key) {
    if (key < kMinKey || key > kMaxKey) throw ESetOfInteger(damagedText());
    return key;
}

}  // namespace

ESetOfInteger::ESetOfInteger(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString()) {}

QString ESetOfInteger::message() const { return QString::fromUtf8(what()); }

tsetofinteger::tsetofinteger(const tsetofinteger& other) { assign(other); }

tsetofinteger& tsetofinteger::operator=(const tsetofinteger& other) {
    assign(other);
    return *this;
}

tsetofinteger::tsetofinteger(tsetofinteger&& other) noexcept
    : blocks_(std::move(other.blocks_)), count_(other.count_), capacity_(other.capacity_) {
    other.count_ = 0;
    other.capacity_ = 0;
    other.cursorBlock_ = -1;
}

tsetofinteger& tsetofinteger::operator=(tsetofinteger&& other) noexcept {
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        count_ = other.count_;
        capacity_ = other.capacity_;
        cursorBlock_ = -1;
        other.count_ = 0;
        other.capacity_ = 0;
        other.cursorBlock_ = -1;
    }
    return *this;
}

void tsetofinteger::clear() {
    blocks_.reset();
    count_ = 0;
    capacity_ = 0;
    cursorBlock_ = -1;
    cursorBit_ = 0;
}

void tsetofinteger::assign(const tsetofinteger& other) {
    if (this == &other) return;
    try {
        std::unique_ptr<tblock[]> copy;
        if (other.capacity_ > 0) copy.reset(new tblock[other.capacity_]);
        std::copy_n(other.blocks_.get(), other.count_, copy.get());
        blocks_ = std::move(copy);
        count_ = other.count_;
        capacity_ = other.capacity_;
        cursorBlock_ = -1;
    } catch (...) {
        clear();
        throw;
    }
}

qint32 tsetofinteger::lowerBound(qint32 key) const {
    qint32 low = 0;
    qint32 high = count_;
    while (low < high) {
        const qint32 middle = low + (high - low) / 2;
        if (blocks_[middle].key < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void tsetofinteger::reallocate(qint32 newCapacity) {
    if (newCapacity == capacity_) return;
    std::unique_ptr<tblock[]> fresh;
    if (newCapacity > 0) fresh.reset(new tblock[newCapacity]);
    std::copy_n(blocks_.get(), std::min(count_, newCapacity), fresh.get());
    blocks_ = std::move(fresh);
    capacity_ = newCapacity;
}

void tsetofinteger::trimCapacity() {
    const qint32 spare = capacity_ - count_;
    if (spare < 0 || spare > 127) reallocate(roundUpToGrowth(count_));
}

void tsetofinteger::prepareForLoad(qint32 blocks) {
    // The old content is dropped, so the array is only resized, never copied.
    count_ = 0;
    const qint32 spare = capacity_ - blocks;
    if (spare < 0 || spare > 127) reallocate(roundUpToGrowth(blocks));
    count_ = blocks;
}

void tsetofinteger::deleteBlock(qint32 index) {
    std::copy(blocks_.get() + index + 1, blocks_.get() + count_, blocks_.get() + index);
    --count_;
    if (capacity_ - count_ >= 128) reallocate(count_);
}

void tsetofinteger::add(qint32 v) {
    const qint32 key = keyOf(v);
    const int bit = bitOf(v);
    const qint32 at = lowerBound(key);
    if (at < count_ && blocks_[at].key == key) {
        blocks_[at].bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        return;
    }
    try {
        if (count_ == capacity_) reallocate(capacity_ + kGrowth);
    } catch (...) {
        clear();
        throw;
    }
    std::copy_backward(blocks_.get() + at, blocks_.get() + count_, blocks_.get() + count_ + 1);
    tblock& block = blocks_[at];
    block.key = key;
    block.bits = {};
    block.bits[bit >> 6] = std::uint64_t(1) << (bit & 63);
    ++count_;
}

void tsetofinteger::remove(qint32 v) {
    const qint32 key = keyOf(v);
    const int bit = bitOf(v);
    const qint32 at = lowerBound(key);
    if (at >= count_ || blocks_[at].key != key) return;
    tblock& block = blocks_[at];
    const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
    if ((block.bits[bit >> 6] & mask) == 0) return;
    block.bits[bit >> 6] &= ~mask;
    if (bitmapEmpty(block.bits)) {
        try {
            deleteBlock(at);
        } catch (...) {
            clear();
            throw;
        }
    }
}

void tsetofinteger::toggle(qint32 v) {
    if (contains(v)) {
        remove(v);
    } else {
        add(v);
    }
}

bool tsetofinteger::contains(qint32 v) const {
    const qint32 key = keyOf(v);
    const qint32 at = lowerBound(key);
    if (at >= count_ || blocks_[at].key != key) return false;
    const int bit = bitOf(v);
    return (blocks_[at].bits[bit >> 6] >> (bit & 63)) & 1;
}

qint32 tsetofinteger::count() const {
    qint32 total = 0;
    for (qint32 i = 0; i < count_; ++i) {
        for (std::uint64_t word : blocks_[i].bits) total += std::popcount(word);
    }
    return total;
}

void tsetofinteger::unionWith(const tsetofinteger& other) {
    // Always merging into a fresh array (also with an empty other, or other being self) keeps
    // the resulting capacity exactly as the stored rules expect.
    try {
        const qint32 mergedCapacity = count_ + other.count_;
        std::unique_ptr<tblock[]> merged;
        if (mergedCapacity > 0) merged.reset(new tblock[mergedCapacity]);
        qint32 i = 0, j = 0, n = 0;
        while (i < count_ && j < other.count_) {
            const tblock& a = blocks_[i];
            const tblock& b = other.blocks_[j];
            if (a.key < b.key) {
                merged[n++] = a;
                ++i;
            } else if (b.key < a.key) {
                merged[n++] = b;
                ++j;
            } else {
                tblock& c = merged[n++];
                c.key = a.key;
                for (int w = 0; w < 4; ++w) c.bits[w] = a.bits[w] | b.bits[w];
                ++i;
                ++j;
            }
        }
        while (i < count_) merged[n++] = blocks_[i++];
        while (j < other.count_) merged[n++] = other.blocks_[j++];
        blocks_ = std::move(merged);
        count_ = n;
        capacity_ = mergedCapacity;
        trimCapacity();
    } catch (...) {
        clear();
        throw;
    }
}

void tsetofinteger::intersectWith(const tsetofinteger& other) {
    if (this != &other) {
        qint32 j = 0, n = 0;
        for (qint32 i = 0; i < count_; ++i) {
            const tblock& a = blocks_[i];
            while (j < other.count_ && other.blocks_[j].key < a.key) ++j;
            if (j >= other.count_) break;
            const tblock& b = other.blocks_[j];
            if (b.key != a.key) continue;
            tblock kept;
            kept.key = a.key;
            for (int w = 0; w < 4; ++w) kept.bits[w] = a.bits[w] & b.bits[w];
            if (!bitmapEmpty(kept.bits)) blocks_[n++] = kept;
        }
        count_ = n;
    }
    try {
        trimCapacity();
    } catch (...) {
        clear();
        throw;
    }
}

void tsetofinteger::subtract(const tsetofinteger& other) {
    if (this == &other) {
        count_ = 0;
    } else {
        qint32 j = 0, n = 0;
        for (qint32 i = 0; i < count_; ++i) {
            tblock kept = blocks_[i];
            while (j < other.count_ && other.blocks_[j].key < kept.key) ++j;
            if (j < other.count_ && other.blocks_[j].key == kept.key) {
                const tblock& b = other.blocks_[j];
                for (int w = 0; w < 4; ++w) kept.bits[w] &= ~b.bits[w];
                if (bitmapEmpty(kept.bits)) continue;
            }
            blocks_[n++] = kept;
        }
        count_ = n;
    }
    try {
        trimCapacity();
    } catch (...) {
        clear();
        throw;
    }
}

bool tsetofinteger::first(qint32& v) {
    cursorBlock_ = 0;
    cursorBit_ = 0;
    return next(v);
}

bool tsetofinteger::next(qint32& v) {
    if (cursorBlock_ < 0) return false;
    while (cursorBlock_ < count_) {
        const tblock& block = blocks_[cursorBlock_];
        for (int w = cursorBit_ >> 6; w < 4; ++w) {
            std::uint64_t word = block.bits[w];
            if (w == cursorBit_ >> 6) word &= ~std::uint64_t(0) << (cursorBit_ & 63);
            if (word == 0) continue;
            const int bit = w * 64 + std::countr_zero(word);
            v = block.key * kBlockBits + bit;
            cursorBit_ = bit + 1;
            if (cursorBit_ == kBlockBits) {
                cursorBit_ = 0;
                ++cursorBlock_;
                if (cursorBlock_ >= count_) cursorBlock_ = -1;
            }
            return true;
        }
        cursorBit_ = 0;
        ++cursorBlock_;
    }
    cursorBlock_ = -1;
    return false;
}

std::vector<qint32> tsetofinteger::toVector() const {
    std::vector<qint32> members;
    members.reserve(static_cast<std::size_t>(count()));
    forEach([&members](qint32 v) { members.push_back(v); });
    return members;
}

qsizetype tsetofinteger::loadFrom(const QByteArray& data, qsizetype offset) {
    try {
        if (offset < 0 || offset > data.size()) throw ESetOfInteger(damagedText());
        treader in(data, offset);
        const unsigned char* first = in.take(4);
        cursorBlock_ = -1;
        if (std::memcmp(first, kHeader, 4) == 0) {
            const qint32 n = in.int32();
            // Every record takes at least its key and mask, and the checksum follows them.
            if (n < 0 || qint64(n) * 8 + 4 > in.remaining()) throw ESetOfInteger(damagedText());
            prepareForLoad(n);
            std::uint32_t sum = 0;
            for (qint32 i = 0; i < n; ++i) {
                tblock& block = blocks_[i];
                block.key = in.int32();
                if (i > 0 && blocks_[i - 1].key >= block.key) throw ESetOfInteger();
                checkedKey(block.key);
                const std::uint32_t mask = in.uint32();
                // A block without members would make the set look non-empty while it counts
                // nothing; a writer never produces one.
                if (mask == 0) throw ESetOfInteger();
                block.bits = {};
                for (int j = 0; j < 32; ++j) {
                    if ((mask >> j) & 1) {
                        const std::uint8_t byte = in.byte();
                        sum += byte;
                        setByteOfBitmap(block.bits, j, byte);
                    }
                }
                // The same holds when the mask names only zero bytes.
                if (block.bits == std::array<std::uint64_t, 4>{}) throw ESetOfInteger();
            }
            if (in.uint32() != sum) throw ESetOfInteger();
        } else {
            const qint32 n =
                static_cast<qint32>(std::uint32_t(first[0]) | std::uint32_t(first[1]) << 8 |
                                    std::uint32_t(first[2]) << 16 | std::uint32_t(first[3]) << 24);
            if (n < 0 || qint64(n) * 36 > in.remaining()) throw ESetOfInteger(damagedText());
            prepareForLoad(n);
            // This older form may hold blocks without members. They are left out: kept, they
            // would make the set look non-empty while it counts nothing, and its own stored
            // form (which never has such a block) would not load back.
            qint32 kept = 0;
            qint32 previousKey = 0;
            for (qint32 i = 0; i < n; ++i) {
                const qint32 key = checkedKey(in.int32());
                // Lookups rely on ascending keys, which this older form does not check for us.
                if (i > 0 && previousKey >= key) throw ESetOfInteger();
                previousKey = key;
                tblock& block = blocks_[kept];
                block.key = key;
                block.bits = {};
                const unsigned char* bytes = in.take(32);
                for (int j = 0; j < 32; ++j) setByteOfBitmap(block.bits, j, bytes[j]);
                if (block.bits != std::array<std::uint64_t, 4>{}) ++kept;
            }
            count_ = kept;
            trimCapacity();
        }
        return in.position();
    } catch (...) {
        clear();
        throw;
    }
}

void tsetofinteger::saveTo(QByteArray& stream) const {
    stream.append(kHeader, 4);
    appendInt32(stream, static_cast<std::uint32_t>(count_));
    std::uint32_t sum = 0;
    for (qint32 i = 0; i < count_; ++i) {
        const tblock& block = blocks_[i];
        appendInt32(stream, static_cast<std::uint32_t>(block.key));
        std::uint32_t mask = 0;
        char bytes[32];
        int used = 0;
        for (int j = 0; j < 32; ++j) {
            const std::uint8_t byte = byteOfBitmap(block.bits, j);
            if (byte == 0) continue;
            mask |= std::uint32_t(1) << j;
            bytes[used++] = static_cast<char>(byte);
            sum += byte;
        }
        appendInt32(stream, mask);
        stream.append(bytes, used);
    }
    appendInt32(stream, sum);
}

QByteArray tsetofinteger::toByteArray() const {
    QByteArray stream;
    saveTo(stream);
    return stream;
}

bool tsetofinteger::operator==(const tsetofinteger& other) const {
    if (count_ != other.count_) return false;
    for (qint32 i = 0; i < count_; ++i) {
        if (blocks_[i].key != other.blocks_[i].key || blocks_[i].bits != other.blocks_[i].bits) {
            return false;
        }
    }
    return true;
}

}  // namespace kodex
