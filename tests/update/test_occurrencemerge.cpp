// The merge of occurrence lists: one copy removed per entry to remove, absent entries ignored,
// added entries sorted in, and the stored form inflating to exactly what was merged, also when
// the unchanged blocks of the old stored list are kept.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "update/occurrencemerge.h"

using namespace kodex::update;

namespace {

// An entry whose idh and offset are given and whose other bytes carry tag.
tentry entry(qint32 idh, qint32 offset, unsigned char tag = 0) {
    tentry e;
    std::memset(e.bytes, tag, sizeof e.bytes);
    for (int i = 0; i < 4; ++i) {
        e.bytes[i] = static_cast<unsigned char>(static_cast<quint32>(idh) >> (8 * i));
        e.bytes[4 + i] = static_cast<unsigned char>(static_cast<quint32>(offset) >> (8 * i));
    }
    return e;
}

std::vector<std::pair<int, int>> keys(const std::vector<tentry>& list) {
    std::vector<std::pair<int, int>> out;
    for (const tentry& e : list) out.push_back({e.idh(), e.offset()});
    return out;
}

struct tcase {
    const char* name;
    std::vector<tentry> list, remove, add;
    std::vector<std::pair<int, int>> expected;
};

TEST(OccurrenceMerge, RemovesOneCopyPerEntryAndSortsAddedEntriesIn) {
    const std::vector<tcase> cases = {
        {"an absent entry to remove changes nothing",
         {entry(1, 5), entry(2, 0)},
         {entry(1, 6)},
         {},
         {{1, 5}, {2, 0}}},
        {"removal compares idh and offset only", {entry(1, 5, 7)}, {entry(1, 5, 9)}, {}, {}},
        {"an entry held twice loses one copy per removal",
         {entry(3, 1), entry(3, 1), entry(4, 0)},
         {entry(3, 1)},
         {},
         {{3, 1}, {4, 0}}},
        {"two equal removals take both copies",
         {entry(3, 1), entry(3, 1)},
         {entry(3, 1), entry(3, 1)},
         {},
         {}},
        {"added entries are sorted in by idh, then offset",
         {entry(2, 3), entry(9, 9)},
         {},
         {entry(5, 1), entry(2, 0), entry(10, 0)},
         {{2, 0}, {2, 3}, {5, 1}, {9, 9}, {10, 0}}},
        {"an entry both kept and added stays twice",
         {entry(1, 1)},
         {},
         {entry(1, 1)},
         {{1, 1}, {1, 1}}},
        {"removal and addition of the same place replace the entry",
         {entry(1, 1, 1)},
         {entry(1, 1)},
         {entry(1, 1, 2)},
         {{1, 1}}},
        {"an empty list takes the added entries", {}, {entry(1, 1)}, {entry(4, 4)}, {{4, 4}}},
    };
    for (const tcase& c : cases) {
        std::vector<tentry> list = c.list;
        const size_t unchanged = mergeEntries(list, c.remove, c.add);
        EXPECT_EQ(keys(list), c.expected) << c.name;
        // What the merge calls unchanged must be so, byte for byte.
        ASSERT_LE(unchanged, std::min(list.size(), c.list.size())) << c.name;
        if (unchanged > 0) {
            EXPECT_EQ(std::memcmp(list.data(), c.list.data(), unchanged * sizeof(tentry)), 0)
                << c.name;
        }
    }
    // Entries sorting after every old one leave the whole old list in place.
    std::vector<tentry> list = {entry(1, 1), entry(2, 5), entry(2, 6)};
    EXPECT_EQ(mergeEntries(list, {}, {entry(3, 0), entry(2, 7)}), 3u);
    EXPECT_EQ(mergeEntries(list, {entry(2, 5)}, {}), 1u);
    EXPECT_EQ(mergeEntries(list, {}, {entry(1, 0)}), 0u);
}

TEST(OccurrenceMerge, StoredFormInflatesToTheSameEntries) {
    const std::vector<tentry> entries = {entry(1, 2, 3), entry(1, 3, 4), entry(70000, 1, 5)};
    const QByteArray stored = deflateList(entries);
    const std::vector<tentry> back = inflateList(stored);
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(std::memcmp(back[i].bytes, entries[i].bytes, 22), 0);
    EXPECT_TRUE(inflateList(QByteArray()).empty());
}

QByteArray deflateWith(const std::vector<tentry>& entries, int level, int windowBits, int memLevel,
                       int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, memLevel, strategy), Z_OK);
    const uLong raw = static_cast<uLong>(entries.size() * sizeof(tentry));
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, raw)), '\0');
    z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(entries.data()));
    z.avail_in = static_cast<uInt>(raw);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// Lists stored in every way a zlib writer may have chosen (levels, small windows, many small
// blocks, stored and fixed-code blocks), merged with additions at the end, in the middle and at
// the front and with removals: the continued stream inflates to the merged list, and a list
// changed only at its end keeps the stored blocks before the change.
TEST(OccurrenceMerge, ContinuedStreamsInflateToTheMergedList) {
    struct tform {
        int level, windowBits, memLevel, strategy;
    };
    const std::vector<tform> forms = {{9, 15, 8, Z_DEFAULT_STRATEGY},
                                      {6, 15, 8, Z_DEFAULT_STRATEGY},
                                      {1, 15, 8, Z_DEFAULT_STRATEGY},
                                      {0, 15, 8, Z_DEFAULT_STRATEGY},
                                      {9, 9, 1, Z_DEFAULT_STRATEGY},
                                      {6, 12, 2, Z_FIXED},
                                      {6, 15, 1, Z_HUFFMAN_ONLY},
                                      {9, 15, 9, Z_FILTERED},
                                      {6, 10, 1, Z_RLE}};
    std::mt19937 random(7);
    int kept = 0;
    for (int round = 0; round < 36; ++round) {
        const tform form = forms[static_cast<size_t>(round) % forms.size()];
        // Sorted entries with repetitive bytes, as real lists are.
        std::vector<tentry> list;
        const int size = static_cast<int>(random() % 30000);
        int idh = 1;
        for (int i = 0; i < size; ++i) {
            idh += static_cast<int>(random() % 3 == 0);
            list.push_back(entry(idh, i, static_cast<unsigned char>(random() % 4)));
        }
        const QByteArray stored =
            deflateWith(list, form.level, form.windowBits, form.memLevel, form.strategy);
        std::vector<tentry> work;
        std::vector<tblockend> ends;
        inflateList(stored, work, 0, &ends);
        ASSERT_EQ(work.size(), list.size());

        std::vector<tentry> remove, add;
        const int kind = round % 4;
        if (kind == 0 || kind == 3)  // new versions after the old ones
            for (int i = 0; i < 50; ++i) add.push_back(entry(idh + 1 + i / 7, i, 9));
        if (kind == 1 && size > 0)  // one place in the middle rewritten
            add.push_back(entry(list[static_cast<size_t>(size / 2)].idh(), -1, 9));
        if (kind == 2) add.push_back(entry(0, 0, 9));  // before everything
        if (kind == 3 && size > 10) remove.push_back(list[static_cast<size_t>(size) - 5]);
        size_t unchanged = mergeEntries(work, remove, {});
        unchanged = std::min(unchanged, mergeEntries(work, {}, add));

        const QByteArray merged = redeflateList(stored, ends, work, unchanged);
        std::vector<tentry> back;
        std::vector<tblockend> mergedEnds;
        inflateList(merged, back, 0, &mergedEnds);
        ASSERT_EQ(back.size(), work.size()) << round;
        // A block ends where the merge changed the list, ready for the next merge.
        if (unchanged > 0 && unchanged < work.size()) {
            EXPECT_TRUE(std::any_of(mergedEnds.begin(), mergedEnds.end(), [&](const tblockend& e) {
                return e.raw == static_cast<qint64>(unchanged * sizeof(tentry));
            })) << round;
        }
        ASSERT_EQ(std::memcmp(back.data(), work.data(), work.size() * sizeof(tentry)), 0) << round;
        if (kind == 0 && size > 20000 && form.level > 0) {
            // The blocks before the change are the stored ones, bit for bit.
            EXPECT_EQ(std::memcmp(merged.constData() + 2, stored.constData() + 2, 64), 0) << round;
            ++kept;
        }
    }
    EXPECT_GT(kept, 0);
}

TEST(OccurrenceMerge, RefusesDamagedLists) {
    EXPECT_THROW(inflateList(QByteArray("not zlib")), ListError);
    // A stream cut short.
    const QByteArray stored = deflateList({entry(1, 1)});
    EXPECT_THROW(inflateList(stored.left(stored.size() - 2)), ListError);
    // One entry and one byte more.
    const QByteArray raw(23, '\0');
    uLongf size = compressBound(23);
    QByteArray partial(static_cast<qsizetype>(size), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(partial.data()), &size,
                        reinterpret_cast<const Bytef*>(raw.constData()), 23, 9),
              Z_OK);
    partial.resize(static_cast<qsizetype>(size));
    EXPECT_THROW(inflateList(partial), ListError);
}

}  // namespace
