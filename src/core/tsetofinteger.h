// A set of 32-bit integers for identifiers that come in long runs (acts, levels).
//
// Members are kept as 256-bit bitmaps of consecutive values in a sorted array of blocks, so
// membership is one binary search and the set operations merge 256 members per step. The
// growth and trimming of the block array follow fixed rules (grow by 32 blocks, trim when 128
// or more are spare) that the tests pin down through capacity().
//
// The stored form, which the profile database keeps for the user's marked acts, is little-endian
// throughout: "INT1", the block count, then per block its key, a 32-bit mask whose bit j says
// that bitmap byte j is not zero, and those non-zero bytes; last a checksum, the 32-bit sum of
// all bitmap bytes written. Older profiles hold a form without header: the block count followed
// by raw 36-byte blocks (key and the 32 bitmap bytes).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kodex {

// Raised when a stored form cannot be loaded. message() is the text the user sees: "CRC error"
// for a checksum mismatch or keys out of order, a Czech description for a stream that ends
// early or cannot be valid for other reasons.
class ESetOfInteger : public std::runtime_error {
  public:
    explicit ESetOfInteger(const QString& message = QStringLiteral("CRC error"));
    QString message() const;
};

class tsetofinteger {
  public:
    // An empty set with no iteration in progress.
    tsetofinteger() = default;
    tsetofinteger(const tsetofinteger& other);
    tsetofinteger& operator=(const tsetofinteger& other);
    // Moving leaves the source empty.
    tsetofinteger(tsetofinteger&& other) noexcept;
    tsetofinteger& operator=(tsetofinteger&& other) noexcept;
    ~tsetofinteger() = default;

    // Removes every member, releases the block array and ends any iteration.
    void clear();
    // Becomes a copy of other: the same blocks and the same capacity; no iteration in progress.
    void assign(const tsetofinteger& other);

    // Inserts v; nothing changes when v is a member. On allocation failure the set is left
    // empty and std::bad_alloc is passed on.
    void add(qint32 v);
    // Removes v; nothing changes when v is not a member.
    void remove(qint32 v);
    // Removes v when it is a member, else adds it.
    void toggle(qint32 v);
    bool contains(qint32 v) const;
    // The number of members.
    qint32 count() const;
    // True exactly when the set has no blocks.
    bool isEmpty() const { return count_ == 0; }

    // self = self ∪ other. On allocation failure the set is left empty and the error passed on.
    void unionWith(const tsetofinteger& other);
    // self = self ∩ other.
    void intersectWith(const tsetofinteger& other);
    // self = self \ other.
    void subtract(const tsetofinteger& other);

    // Starts an iteration and yields the smallest member in v; false when the set is empty.
    // The cursor lives in the set: one iteration at a time, and the set must not change during
    // it (use forEach or toVector where that is inconvenient).
    bool first(qint32& v);
    // Yields the next larger member in v; false when there is none, which ends the iteration.
    bool next(qint32& v);

    // Calls f(member) for every member in ascending order without touching the cursor.
    template <class F>
    void forEach(F f) const;
    // Every member in ascending order; does not touch the cursor.
    std::vector<qint32> toVector() const;

    // Replaces the content with the stored form that starts at offset in data and returns the
    // offset just past it; bytes after it are not looked at. Reads the headed form "INT1" and
    // the older form without header. On any failure the set is left empty and ESetOfInteger
    // is thrown; nothing beyond the end of data is ever read, and a block count that the
    // remaining bytes cannot hold is refused before anything is allocated.
    qsizetype loadFrom(const QByteArray& data, qsizetype offset = 0);
    // Appends the stored form with the header "INT1" to stream.
    void saveTo(QByteArray& stream) const;
    // The stored form on its own.
    QByteArray toByteArray() const;

    // Two sets are equal when they hold the same members (capacity and cursor do not matter).
    bool operator==(const tsetofinteger& other) const;

    // The number of blocks in use and the number allocated; exposed for tests and diagnostics.
    qint32 blockCount() const { return count_; }
    qint32 capacity() const { return capacity_; }

  private:
    static constexpr int kBlockBits = 256;
    static constexpr qint32 kGrowth = 32;

    struct tblock {
        qint32 key;
        // Bit b of the block is bit (b mod 64) of word (b div 64); byte j of the stored bitmap
        // is therefore bits (8j .. 8j+7), whatever the machine's byte order.
        std::array<std::uint64_t, 4> bits;
    };

    // The first block whose key is not less than key.
    qint32 lowerBound(qint32 key) const;
    void reallocate(qint32 newCapacity);
    void trimCapacity();
    // Makes room for a stored form of the given number of blocks, discarding the content.
    void prepareForLoad(qint32 blocks);
    void deleteBlock(qint32 index);

    std::unique_ptr<tblock[]> blocks_;
    qint32 count_ = 0;
    qint32 capacity_ = 0;
    qint32 cursorBlock_ = -1;
    int cursorBit_ = 0;
};

template <class F>
void tsetofinteger::forEach(F f) const {
    for (qint32 i = 0; i < count_; ++i) {
        const tblock& block = blocks_[i];
        for (int w = 0; w < 4; ++w) {
            std::uint64_t word = block.bits[w];
            while (word != 0) {
                const int bit = std::countr_zero(word);
                f(block.key * kBlockBits + w * 64 + bit);
                word &= word - 1;
            }
        }
    }
}

}  // namespace kodex
