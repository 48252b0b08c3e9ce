// The merge of occurrence lists: one copy removed per entry to remove, absent entries ignored,
// added entries sorted in, and the stored form inflating to exactly what was merged.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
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
        mergeEntries(list, c.remove, c.add);
        EXPECT_EQ(keys(list), c.expected) << c.name;
    }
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
