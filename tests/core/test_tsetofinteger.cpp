// tsetofinteger: membership across block borders, the set operations against a std::set model,
// iteration, the capacity rules, and the stored forms including damaged and truncated ones.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/tsetofinteger.h"

namespace kodex {
namespace {

// std::set iterates in ascending order, which is the order toVector is compared against.
std::vector<qint32> members(const std::set<qint32>& model) {
    return std::vector<qint32>(model.begin(), model.end());
}

tsetofinteger setOf(std::initializer_list<qint32> values) {
    tsetofinteger set;
    for (qint32 v : values) set.add(v);
    return set;
}

// One value in each of `blocks` consecutive blocks starting at block `firstKey`.
tsetofinteger oneValuePerBlock(qint32 firstKey, qint32 blocks) {
    tsetofinteger set;
    // 7 is below 256, so (firstKey + k)·256 + 7 falls in block firstKey + k and each block holds
    // exactly one member.
    for (qint32 k = 0; k < blocks; ++k) set.add((firstKey + k) * 256 + 7);
    return set;
}

QByteArray le32(qint32 v) {
    // The cast to unsigned gives a negative value its two's-complement bytes, written lowest
    // first.
    const quint32 u = static_cast<quint32>(v);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char((u >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

// Runs of identifiers with gaps, negative ones included, as the program meets them.
std::set<qint32> randomModel(std::mt19937& random, int runs) {
    // Run starts lie between -3000 and 20000 and runs are 1 to 700 values long, with 80% of values
    // kept. Zero runs gives an empty model.
    std::set<qint32> model;
    std::uniform_int_distribution<qint32> start(-3000, 20000);
    std::uniform_int_distribution<qint32> length(1, 700);
    std::bernoulli_distribution keep(0.8);
    for (int r = 0; r < runs; ++r) {
        const qint32 first = start(random);
        const qint32 n = length(random);
        for (qint32 v = first; v < first + n; ++v) {
            if (keep(random)) model.insert(v);
        }
    }
    return model;
}

tsetofinteger fromModel(const std::set<qint32>& model) {
    tsetofinteger set;
    for (qint32 v : model) set.add(v);
    return set;
}

// Every block of a stored form has a non-zero mask: no empty block survives an operation.
bool storedBlocksAreNonEmpty(const tsetofinteger& set) {
    const QByteArray stored = set.toByteArray();
    // The stored form starts with 4 bytes of "INT1" and a 4-byte block count, so the first block
    // is at offset 8.
    qsizetype at = 8;
    for (qint32 i = 0; i < set.blockCount(); ++i) {
        // A block is a 4-byte key and a 4-byte mask, read here lowest byte first from at + 4.
        const quint32 mask =
            quint32(quint8(stored[at + 4])) | quint32(quint8(stored[at + 5])) << 8 |
            quint32(quint8(stored[at + 6])) << 16 | quint32(quint8(stored[at + 7])) << 24;
        if (mask == 0) return false;
        // After the 8 header bytes, a block stores one bitmap byte for each bit set in its mask.
        at += 8 + std::popcount(mask);
    }
    return true;
}

TEST(SetOfInteger, BlocksUseFloorDivisionForNegativeValues) {
    // value, the key of its block and the bitmap byte/bit it sets in the stored form.
    struct Case {
        qint32 value;
        qint32 key;
        int byteIndex;
        quint8 byteValue;
    };
    const Case cases[] = {
        {0, 0, 0, 0x01},
        {5, 0, 0, 0x20},
        {255, 0, 31, 0x80},
        {256, 1, 0, 0x01},
        {-1, -1, 31, 0x80},
        {-256, -1, 0, 0x01},
        {-257, -2, 31, 0x80},
        {INT_MIN, -(1 << 23), 0, 0x01},
        {INT_MAX, (1 << 23) - 1, 31, 0x80},
    };
    // Each value's neighbours must stay out. The one below INT_MIN and the one above INT_MAX are
    // skipped, since they would overflow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        tsetofinteger set;
        set.add(c.value);
        EXPECT_TRUE(set.contains(c.value));
        if (c.value != INT_MIN) {
            EXPECT_FALSE(set.contains(c.value - 1));
        }
        if (c.value != INT_MAX) {
            EXPECT_FALSE(set.contains(c.value + 1));
        }
        EXPECT_EQ(set.toVector(), std::vector<qint32>{c.value});
        const QByteArray stored = set.toByteArray();
        // 21 bytes: magic 4, count 4, key 4, mask 4, the single non-zero bitmap byte 1 and
        // checksum 4.
        ASSERT_EQ(stored.size(), 21);
        EXPECT_EQ(stored.mid(8, 4), le32(c.key));
        // The mask has exactly the bit of the one non-zero byte among the block's 32.
        EXPECT_EQ(stored.mid(12, 4), le32(qint32(1u << c.byteIndex)));
        EXPECT_EQ(quint8(stored[16]), c.byteValue);
        // With one stored byte, the checksum equals that byte. In every stored example here it is
        // the sum of the stored bitmap bytes.
        EXPECT_EQ(stored.mid(17, 4), le32(c.byteValue));
    }
}

TEST(SetOfInteger, ValuesAroundZeroLandInThreeBlocksAndIterateInOrder) {
    // 256 is in block 1, -1 in block -1 and 255 in block 0, so there are three blocks, and
    // iteration goes by ascending key across them.
    tsetofinteger set = setOf({256, -1, 255});
    EXPECT_EQ(set.blockCount(), 3);
    EXPECT_EQ(set.count(), 3);
    std::vector<qint32> seen;
    qint32 v = 0;
    for (bool more = set.first(v); more; more = set.next(v)) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<qint32>{-1, 255, 256}));
    EXPECT_FALSE(set.next(v));  // the ended iteration stays ended
}

TEST(SetOfInteger, RemovingTheLastMemberOfABlockDeletesTheBlock) {
    tsetofinteger set = setOf({10, 11, 300});
    set.remove(10);
    EXPECT_EQ(set.blockCount(), 2);
    set.remove(11);
    EXPECT_EQ(set.blockCount(), 1);
    set.remove(12);  // absent: no change
    EXPECT_EQ(set.count(), 1);
    EXPECT_FALSE(set.isEmpty());
    // toggle removes a member and then adds it back when it is absent. Removing the last member
    // drops the block, and the set counts as empty.
    set.toggle(300);
    EXPECT_EQ(set.blockCount(), 0);
    EXPECT_EQ(set.count(), 0);
    EXPECT_TRUE(set.isEmpty());
    set.toggle(300);
    EXPECT_TRUE(set.contains(300));
}

TEST(SetOfInteger, RandomEditsAgreeWithAModel) {
    // Fixed seeds keep the random sequences, and so any failure, repeatable.
    std::mt19937 random(1234);
    std::uniform_int_distribution<qint32> value(-2000, 6000);
    std::uniform_int_distribution<int> operation(0, 2);
    tsetofinteger set;
    std::set<qint32> model;
    for (int step = 0; step < 20000; ++step) {
        const qint32 v = value(random);
        switch (operation(random)) {
            case 0:
                set.add(v);
                model.insert(v);
                break;
            case 1:
                set.remove(v);
                model.erase(v);
                break;
            default:
                set.toggle(v);
                if (!model.erase(v)) model.insert(v);
        }
        // After every edit the edited value's membership must match the model at once, not only at
        // the end.
        ASSERT_EQ(set.contains(v), model.count(v) == 1) << "step " << step;
    }
    EXPECT_EQ(set.toVector(), members(model));
    EXPECT_EQ(set.count(), qint32(model.size()));
    EXPECT_TRUE(storedBlocksAreNonEmpty(set));
}

TEST(SetOfInteger, SetOperationsAgreeWithAModel) {
    std::mt19937 random(99);
    for (int round = 0; round < 30; ++round) {
        // round % 7 and (round·3) % 5 both reach 0, so empty operands are exercised on both sides.
        const std::set<qint32> a = randomModel(random, round % 7);
        const std::set<qint32> b = randomModel(random, (round * 3) % 5);
        std::set<qint32> united = a, common, difference;
        united.insert(b.begin(), b.end());
        // Each member of a goes to `common` when b also holds it and to `difference` otherwise.
        for (qint32 v : a) (b.count(v) ? common : difference).insert(v);

        tsetofinteger x = fromModel(a);
        x.unionWith(fromModel(b));
        EXPECT_EQ(x.toVector(), members(united));
        x = fromModel(a);
        x.intersectWith(fromModel(b));
        EXPECT_EQ(x.toVector(), members(common));
        EXPECT_TRUE(storedBlocksAreNonEmpty(x));
        x = fromModel(a);
        x.subtract(fromModel(b));
        EXPECT_EQ(x.toVector(), members(difference));
        EXPECT_TRUE(storedBlocksAreNonEmpty(x));
        EXPECT_EQ(x.isEmpty(), difference.empty());
    }
}

TEST(SetOfInteger, OperationsWithEmptySetsAndWithItself) {
    const tsetofinteger empty;
    const tsetofinteger some = setOf({-300, 1, 2, 5000});

    tsetofinteger x = some;
    x.intersectWith(empty);
    EXPECT_TRUE(x.isEmpty());
    x = some;
    x.subtract(empty);
    EXPECT_EQ(x, some);
    x = some;
    x.unionWith(empty);
    EXPECT_EQ(x, some);

    x = some;
    // The argument is the object itself, so each operation must work when both operands are one
    // set.
    x.unionWith(x);
    EXPECT_EQ(x, some);
    x.intersectWith(x);
    EXPECT_EQ(x, some);
    x.subtract(x);
    EXPECT_TRUE(x.isEmpty());
}

TEST(SetOfInteger, IntersectionOfSetsSharingABlockButNoMemberIsEmpty) {
    // {1} and {2} live in the same block; the block left without members must go, or the set
    // would count as not empty and store a block of zeros.
    for (const auto& [a, b] : {std::pair{1, 2}, std::pair{-1, -2}, std::pair{255, 0}}) {
        tsetofinteger x = setOf({a});
        x.intersectWith(setOf({b}));
        EXPECT_TRUE(x.isEmpty()) << a << " " << b;
        EXPECT_EQ(x.blockCount(), 0);
        EXPECT_EQ(x.count(), 0);
        // The empty stored form is the 12 bytes of magic, a zero count and a zero checksum.
        EXPECT_EQ(x.toByteArray(), QByteArray("INT1\0\0\0\0\0\0\0\0", 12));
        EXPECT_EQ(x, tsetofinteger());
    }
}

TEST(SetOfInteger, IterationCursorIsIndependentOfForEach) {
    // first() and next() keep a cursor inside the set. forEach runs without moving it, and clear()
    // ends it.
    tsetofinteger set = setOf({3, 700, -9});
    qint32 v = 0;
    EXPECT_FALSE(tsetofinteger().next(v));  // no iteration started
    EXPECT_FALSE(tsetofinteger().first(v));
    ASSERT_TRUE(set.first(v));
    EXPECT_EQ(v, -9);
    std::vector<qint32> all;
    set.forEach([&all](qint32 m) { all.push_back(m); });
    EXPECT_EQ(all, (std::vector<qint32>{-9, 3, 700}));
    ASSERT_TRUE(set.next(v));
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(set.next(v));
    EXPECT_EQ(v, 700);
    EXPECT_FALSE(set.next(v));
    set.clear();
    EXPECT_FALSE(set.next(v));
}

// Capacity counts blocks and grows in steps of 32: one block gives 32, 33 blocks give 64, and 200
// blocks give 224.
TEST(SetOfInteger, CapacityGrowsBy32AndIsTrimmedByTheRules) {
    tsetofinteger set;
    EXPECT_EQ(set.capacity(), 0);
    set.add(1);
    EXPECT_EQ(set.capacity(), 32);
    set = oneValuePerBlock(0, 33);
    EXPECT_EQ(set.capacity(), 64);

    // Deleting blocks shrinks the array to fit once 128 or more are spare.
    set = oneValuePerBlock(0, 200);
    ASSERT_EQ(set.capacity(), 224);
    for (qint32 k = 199; k >= 97; --k) set.remove(k * 256 + 7);
    EXPECT_EQ(set.capacity(), 224);  // 97 blocks, 127 spare
    set.remove(96 * 256 + 7);
    // At 96 blocks, 224 − 96 = 128 spare triggers the trim to 96. One removal more leaves a single
    // spare, and no trim follows.
    EXPECT_EQ(set.capacity(), 96);
    set.remove(95 * 256 + 7);
    EXPECT_EQ(set.capacity(), 96);

    // A union allocates both sizes together, then trims when more than 127 are spare.
    tsetofinteger u = oneValuePerBlock(0, 10);
    u.unionWith(oneValuePerBlock(100, 10));
    // A union of 10 and 10 disjoint blocks allocates exactly 20, not rounded up to 32, and nothing
    // is spare.
    EXPECT_EQ(u.capacity(), 20);
    u = oneValuePerBlock(0, 150);
    u.unionWith(oneValuePerBlock(0, 150));
    // 150 + 150 is allocated, but the result has 150 blocks. That leaves 150 spare, so it is
    // trimmed to 160, the block count rounded up to a multiple of 32.
    EXPECT_EQ(u.capacity(), 160);

    tsetofinteger i = oneValuePerBlock(0, 200);
    i.intersectWith(oneValuePerBlock(0, 10));
    // The intersection keeps 10 blocks and is trimmed to 32. A result without blocks holds no
    // capacity at all.
    EXPECT_EQ(i.capacity(), 32);
    tsetofinteger d = oneValuePerBlock(0, 200);
    d.subtract(oneValuePerBlock(0, 200));
    EXPECT_EQ(d.capacity(), 0);

    tsetofinteger copy;
    // assign copies the capacity as well as the members.
    copy.assign(u);
    EXPECT_EQ(copy.capacity(), u.capacity());
    EXPECT_EQ(copy, u);

    tsetofinteger loaded;
    // Loading 40 blocks gives a capacity of 64, the next multiple of 32.
    loaded.loadFrom(oneValuePerBlock(0, 40).toByteArray());
    EXPECT_EQ(loaded.capacity(), 64);
}

TEST(SetOfInteger, StoredFormOfEmptyAndSingleValueSetsIsExact) {
    EXPECT_EQ(tsetofinteger().toByteArray(), QByteArray("INT1\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(setOf({5}).toByteArray(),
              QByteArray("INT1\1\0\0\0\0\0\0\0\1\0\0\0\x20\x20\0\0\0", 21));

    tsetofinteger set = setOf({1, 2});
    // Loading replaces the members the set held before.
    set.loadFrom(tsetofinteger().toByteArray());
    EXPECT_TRUE(set.isEmpty());
}

TEST(SetOfInteger, StoredFormRoundTripsAndReportsWhereItEnds) {
    std::mt19937 random(7);
    const tsetofinteger a = fromModel(randomModel(random, 6));
    const tsetofinteger b = setOf({-70000, 0, 1 << 20});
    QByteArray stream("prefix");
    // saveTo appends to the stream, so two sets can follow one another.
    a.saveTo(stream);
    const qsizetype second = stream.size();
    b.saveTo(stream);
    stream.append("trailer");

    tsetofinteger loaded;
    // loadFrom starts at the given offset and returns the offset just past the set: `second` for
    // a, then the stream size less the 7 trailer bytes for b.
    EXPECT_EQ(loaded.loadFrom(stream, 6), second);
    EXPECT_EQ(loaded, a);
    EXPECT_EQ(loaded.loadFrom(stream, second), stream.size() - 7);
    EXPECT_EQ(loaded, b);
}

TEST(SetOfInteger, LoadsTheOlderFormWithoutHeader) {
    // Two raw blocks: key -1 with bit 255 (value -1), key 3 with bits 0 and 9 (768, 777).
    QByteArray old = le32(2) + le32(-1) + QByteArray(31, '\0') + QByteArray(1, '\x80') + le32(3) +
                     QByteArray("\x01\x02", 2) + QByteArray(30, '\0');
    tsetofinteger set;
    // The older form is a count and then, per block, a key and the full 32-byte bitmap, with no
    // magic or checksum. The returned end is the size of all of it.
    EXPECT_EQ(set.loadFrom(old), old.size());
    EXPECT_EQ(set.toVector(), (std::vector<qint32>{-1, 768, 777}));

    // A zero count alone is a complete older form of 4 bytes.
    EXPECT_EQ(set.loadFrom(le32(0)), 4);
    EXPECT_TRUE(set.isEmpty());
}

// The older form may hold a block whose bitmap is all zero. Kept, it made the set look
// non-empty while it counted nothing, and the set's own stored form did not load back.
TEST(SetOfInteger, OlderFormBlocksWithoutMembersAreLeftOut) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // The expected members and the offset where reading stops; bytes after the last block stay
        // unread.
        std::vector<qint32> members;
        qsizetype end;
    };
    const QByteArray bit0 = QByteArray(1, '\x01') + QByteArray(31, '\0');
    const Case cases[] = {
        // Found by the fuzz target: one empty block with trailing bytes after it.
        {"fuzz input",
         QByteArray::fromHex("01000000000000000000000000000000000000000000000000000000000000000000"
                             "000000000000000000000000000000000000000400000100000008000000000b0a0b"
                             "edf274"),
         {},
         40},
        {"empty block first", le32(2) + le32(0) + QByteArray(32, '\0') + le32(3) + bit0, {768}, 76},
        {"empty block between",
         le32(3) + le32(0) + bit0 + le32(1) + QByteArray(32, '\0') + le32(2) + bit0,
         {0, 512},
         112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set starts with 42, so an empty result shows the load replaced the contents.
        tsetofinteger set = setOf({42});
        // In the older form a block takes 36 bytes after the 4-byte count: two blocks end at 76,
        // three at 112.
        EXPECT_EQ(set.loadFrom(c.bytes), c.end);
        EXPECT_EQ(set.toVector(), c.members);
        EXPECT_EQ(set.isEmpty(), c.members.empty());
        EXPECT_EQ(set.count(), qint32(c.members.size()));
        tsetofinteger again;
        // The set's own stored form must load back to an equal set and be read to its end.
        const QByteArray stored = set.toByteArray();
        EXPECT_EQ(again.loadFrom(stored), stored.size());
        EXPECT_EQ(again, set);
    }
}

TEST(SetOfInteger, DamagedStoredFormsFailAndLeaveTheSetEmpty) {
    const QByteArray good = setOf({1, 300, 301, 9000}).toByteArray();
    QByteArray badSum = good;
    // The first byte of the 4-byte checksum is raised by one.
    badSum[badSum.size() - 4] = char(badSum[badSum.size() - 4] + 1);
    // Keys 1 and 0 in this order; the checksum is right for the bytes.
    const QByteArray descending = QByteArray("INT1") + le32(2) + le32(1) + le32(1) + "\x01" +
                                  le32(0) + le32(1) + "\x01" + le32(2);
    // Key 4 appears twice, with a correct checksum, so the repetition itself must be caught.
    const QByteArray repeated = QByteArray("INT1") + le32(2) + le32(4) + le32(1) + "\x01" +
                                le32(4) + le32(1) + "\x02" + le32(3);
    const QByteArray keyTooLarge =
        QByteArray("INT1") + le32(1) + le32(1 << 23) + le32(1) + "\x01" + le32(1);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const QString crc = QStringLiteral("CRC error");
    const QString damaged = QStringLiteral("Poškozená data množiny");
    // Streams too short or counts that do not fit raise "Poškozená data množiny". Wrong checksums,
    // keys out of order or repeated, and blocks without members raise "CRC error".
    const Case cases[] = {
        {"checksum changed", badSum, crc},
        {"keys descending", descending, crc},
        {"keys repeated", repeated, crc},
        {"empty stream", QByteArray(), damaged},
        {"block count beyond the stream", QByteArray("INT1") + le32(0x7FFFFFFF) + le32(0), damaged},
        {"negative block count", QByteArray("INT1") + le32(-1) + le32(0), damaged},
        {"older form, count beyond the stream", le32(1000000) + QByteArray(36, '\0'), damaged},
        {"older form cut short", le32(1) + QByteArray(35, '\0'), damaged},
        {"key out of range", keyTooLarge, damaged},
        {"block without members", QByteArray("INT1") + le32(1) + le32(0) + le32(0) + le32(0), crc},
        // Found by the fuzz target: the mask names three bytes, all zero.
        {"block whose named bytes are zero",
         QByteArray::fromHex("494e5431010000000240000000010202000000000000000100000003"), crc},
        {"older form, keys descending",
         le32(2) + le32(1) + QByteArray(32, '\x01') + le32(0) + QByteArray(32, '\x01'), crc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsetofinteger set = setOf({42, 4242});
        try {
            set.loadFrom(c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const ESetOfInteger& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Any failed load leaves the set empty with capacity 0, although it held two members
        // before.
        EXPECT_TRUE(set.isEmpty());
        EXPECT_EQ(set.capacity(), 0);
    }
}

TEST(SetOfInteger, EveryTruncationOfAStoredFormFailsCleanly) {
    const QByteArray good = setOf({-5, 1, 300, 9000, 9001}).toByteArray();
    // Every proper prefix is tried, down to zero bytes, so a cut inside the header, a block or the
    // checksum must each raise.
    for (qsizetype length = 0; length < good.size(); ++length) {
        tsetofinteger set = setOf({7});
        // A detached copy of exactly `length` bytes, so a read past the end would be caught
        // by the address sanitizer instead of reading the rest of `good`.
        const QByteArray cut(good.constData(), length);
        EXPECT_THROW(set.loadFrom(cut), ESetOfInteger) << "length " << length;
        EXPECT_TRUE(set.isEmpty());
    }
}

}  // namespace
}  // namespace kodex
