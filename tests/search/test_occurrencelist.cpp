// Reading stored occurrence lists: the entries kept by the merge with the intervals and the
// flags, and the three kinds of damage, which leave nothing behind.
#include <gtest/gtest.h>

#include <vector>

#include "search/occurrencelist.h"
#include "searchcorpus.h"

namespace kodex::search {
namespace {

// Writes entries in the stored layout: idh, offset, position, before and after as 32-bit
// little-endian integers, then one byte each for redakce and poznamka. That is 22 bytes an entry.
QByteArray pack(const std::vector<tvyskyty>& entries) {
    QByteArray bytes;
    for (const tvyskyty& e : entries) {
        for (const qint32 v : {e.idh, e.offset, e.position, e.before, e.after})
            for (int i = 0; i < 4; ++i) bytes.append(char(quint32(v) >> (8 * i)));
        bytes.append(char(e.redakce));
        bytes.append(char(e.poznamka));
    }
    return bytes;
}

using searchtest::deflated;

// The entries kept below lie at levels 2–4 for act 7, idn 70 and at level 10 for act 9, idn 90.
// Levels 1, 5 and 11 fall outside both intervals.
const std::vector<tintervals> kIntervals = {{7, 70, 2, 4, 2}, {9, 90, 10, 10, 10}};

// Reduces the results to their levels, so a test can compare which entries were kept.
std::vector<qint32> levels(const std::vector<tvyskytyex>& out) {
    std::vector<qint32> result;
    for (const tvyskytyex& x : out) result.push_back(x.idh);
    return result;
}

// The call passes length 6 and word number 2, which come back in each result. blockstart and
// blockend are derived from level 2 with before 1 and after 3: 2 − 1 = 1 and 2 + 3 = 5. The
// default flags keep the footnote at level 3 and drop the editorial entry at level 4.
TEST(OccurrenceList, KeepsEntriesInsideTheIntervalsThatPassTheFlags) {
    const QByteArray stored = deflated(pack({{1, 0, 0, 0, 0, 0, 0},
                                             {2, 5, 50, 1, 3, 0, 0},
                                             {3, 1, 9, 0, 0, 0, 1},
                                             {4, 0, 0, 0, 0, 1, 0},
                                             {5, 0, 0, 0, 0, 0, 0},
                                             {10, 7, 7, 0, 2, 0, 0},
                                             {11, 0, 0, 0, 0, 0, 0}}));
    std::vector<tvyskytyex> out;
    ASSERT_EQ(readOccurrenceList(stored.constData(), stored.size(), kIntervals, {}, 6, 2, out),
              tlistdamage::none);
    EXPECT_EQ(levels(out), (std::vector<qint32>{2, 3, 10}));
    const tvyskytyex& x = out[0];
    EXPECT_EQ(x.offset, 5);
    EXPECT_EQ(x.position, 50);
    EXPECT_EQ(x.blockstart, 1);
    EXPECT_EQ(x.blockend, 5);
    EXPECT_EQ(x.versionstart, 2);
    EXPECT_EQ(x.act, 7);
    EXPECT_EQ(x.idn, 70);
    EXPECT_EQ(x.length, 6);
    EXPECT_EQ(x.wordno, 2);
    EXPECT_EQ(out[2].act, 9);

    out.clear();
    // Flags {false, true} reverse that choice: the footnote at level 3 goes and the editorial
    // entry at level 4 stays.
    readOccurrenceList(stored.constData(), stored.size(), kIntervals, {false, true}, 6, 1, out);
    EXPECT_EQ(levels(out), (std::vector<qint32>{2, 4, 10}));
    // A null list of length 0 reads as empty, with no damage reported.
    EXPECT_EQ(readOccurrenceList(nullptr, 0, kIntervals, {}, 6, 1, out), tlistdamage::none);
}

// All 30000 entries lie at levels 2–4, inside the first interval, so every entry is kept. With a
// cap of 500, the read stops after exactly the first 500.
TEST(OccurrenceList, StopsOnceEnoughEntriesAreKept) {
    // Long enough to span several inflated chunks.
    std::vector<tvyskyty> entries;
    for (qint32 i = 0; i < 30000; ++i) entries.push_back({2 + i / 10000, i, 0, 0, 0, 0, 0});
    const QByteArray stored = deflated(pack(entries));
    std::vector<tvyskytyex> all;
    ASSERT_EQ(readOccurrenceList(stored.constData(), stored.size(), kIntervals, {}, 1, 1, all),
              tlistdamage::none);
    ASSERT_EQ(all.size(), 30000u);
    std::vector<tvyskytyex> first;
    ASSERT_EQ(readOccurrenceList(stored.constData(), stored.size(), kIntervals, {}, 1, 1, first, 500),
              tlistdamage::none);
    ASSERT_EQ(first.size(), 500u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].offset, all[i].offset);
}

// out starts with one element, and every case must leave it at one. Entries read before the damage
// is found are not added either.
TEST(OccurrenceList, ADamagedListAddsNothing) {
    const QByteArray good = pack({{2, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}});
    const QByteArray unordered = pack({{3, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}});
    const QByteArray repeated = pack({{2, 4, 0, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 0, 0}});
    const QByteArray whole = deflated(good);
    const struct {
        const char* name;
        QByteArray stored;
        tlistdamage damage;
    } cases[] = {
        {"not zlib", QByteArray("garbage bytes"), tlistdamage::notZlib},
        {"cut short", whole.left(whole.size() - 3), tlistdamage::notZlib},
        {"trailing bytes", whole + QByteArray("xx"), tlistdamage::notZlib},
        {"a partial entry", deflated(good + QByteArray(1, 'x')), tlistdamage::partialEntry},
        {"out of order", deflated(unordered), tlistdamage::outOfOrder},
        {"a pair repeated", deflated(repeated), tlistdamage::outOfOrder},
    };
    for (const auto& c : cases) {
        std::vector<tvyskytyex> out(1);
        EXPECT_EQ(readOccurrenceList(c.stored.constData(), c.stored.size(), kIntervals, {}, 1, 1, out),
                  c.damage)
            << c.name;
        EXPECT_EQ(out.size(), 1u) << c.name;
    }
}

// Entries cover levels 1 to 22 (1 + 11999 / 550), and every seventh is a footnote, which flags
// {false, false} drop. The stream is fed 1, 7 or 4096 bytes at a time through the callback.
// take(bound) may only add entries below bound, and bound grows by 2 until the stream is finished.
// Together the pieces must equal the whole read.
TEST(OccurrenceList, ReadInPiecesAndRangesGivesWhatAWholeReadGives) {
    // Several chunks of entries over levels 1 to 22, many beyond the last interval.
    std::vector<tvyskyty> entries;
    for (qint32 i = 0; i < 12000; ++i) entries.push_back({1 + i / 550, i, i, 0, 0, 0, i % 7 == 0});
    const QByteArray stored = deflated(pack(entries));
    std::vector<tvyskytyex> whole;
    ASSERT_EQ(readOccurrenceList(stored.constData(), stored.size(), kIntervals, {false, false}, 1,
                                 1, whole),
              tlistdamage::none);
    ASSERT_FALSE(whole.empty());
    for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), qsizetype(4096)}) {
        qsizetype at = 0;
        toccurrencestream stream(
            [&]() -> std::pair<const char*, qsizetype> {
                const qsizetype n = std::min(pieceSize, stored.size() - at);
                const char* p = stored.constData() + at;
                at += n;
                return {p, n};
            },
            kIntervals, {false, false}, 1, 1);
        std::vector<tvyskytyex> ranged;
        // Bound 0 adds nothing, so the first take only starts the read. Each later bound releases
        // at most the next two levels.
        for (qint64 bound = 0; !stream.finished(); bound += 2) {
            const size_t before = ranged.size();
            ASSERT_EQ(stream.take(bound, ranged), tlistdamage::none);
            for (size_t i = before; i < ranged.size(); ++i) ASSERT_LT(ranged[i].idh, bound);
        }
        ASSERT_EQ(ranged.size(), whole.size()) << pieceSize;
        for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(ranged[i].offset, whole[i].offset);
        // Reading stopped at the last interval's end, long before the list's.
        if (pieceSize < 64) {
            EXPECT_LT(at, stored.size()) << pieceSize;
        }
    }
}

}  // namespace
}  // namespace kodex::search
