// The word index: the entries of a hand-made act, decompressed from VYSKYTY; the order and
// uniqueness every list keeps; the same index whatever the memory budget; and the stored form
// of a list.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "datagen/wordindex.h"
#include "dbcheck.h"
#include "platform/cp1250.h"

using namespace kodex;
using namespace kodex::datagen;
using namespace Qt::Literals::StringLiterals;

namespace kodex::datagen {
void PrintTo(const Occurrence& e, std::ostream* os) {
    *os << "{idh " << e.idh << ", offset " << e.offset << ", position " << e.position << ", before "
        << e.before << ", after " << e.after << ", R " << int(e.redakce) << ", P "
        << int(e.poznamka) << "}";
}
}  // namespace kodex::datagen

namespace {

Provision provision(const QString& path, QChar kind, int hierarchy, const QString& text) {
    return {path, hierarchy, kind, path, storedText(text), QByteArray()};
}

// One act in two versions; only § 2 changes. Levels, with their blocks:
//
//   version 1   version 2
//   1           8            nadpis   Z h1  "ZÁKON / ze dne 1. ledna 2020"  own block
//   2           9            uvod     O h0  "Úvodní ustanovení → daň"       own block (no unit
//                                                                           opened one)
//   3           10           par1     T h6  "§ 1 / Daň platí poplatník."    block 3..5
//   4           11           par1o1   T h7  "(1) Poplatník platí daň."
//   5           12           pozn1    P h0  "1) Poznámka pod čarou."
//   6           13           par2     T h6  "§ 2 / Sazba daně." ...         block 6..7
//   7           14           redakce  R h0  "Redakční poznámka."
std::vector<Provision> version(const QString& rate) {
    return {provision(u"nadpis"_s, u'Z', 1, u"ZÁKON\nze dne 1. ledna 2020"_s),
            provision(u"uvod"_s, u'O', 0, u"Úvodní ustanovení → daň"_s),
            provision(u"par1"_s, u'T', 6, u"§ 1\nDaň platí poplatník."_s),
            provision(u"par1o1"_s, u'T', 7, u"(1) Poplatník platí daň."_s),
            provision(u"pozn1"_s, u'P', 0, u"1) Poznámka pod čarou."_s),
            provision(u"par2"_s, u'T', 6, u"§ 2\nSazba daně"_s + rate + u"."_s),
            provision(u"redakce"_s, u'R', 0, u"Redakční poznámka."_s)};
}

struct Built {
    Version first;
    Version second;
    WordIndexSummary summary;
};

Built buildAct(const QString& path, qint64 budget = kWordIndexBudget) {
    DataBuilder b(path);
    b.addPeriodical({1, u"Sbírka zákonů"_s, u"Sb."_s, dayNumber(1945, 1, 1)});
    const int act = b.addAct({0, 1, 2020, 1, 1, dayNumber(2020, 1, 1), 1, 2, u"Zákon o dani"_s,
                              u"Zákon o dani"_s, false});
    const int amending = b.addAct({0, 2, 2021, 1, 1, dayNumber(2021, 1, 1), 1, 1,
                                   u"Novela zákona o dani"_s, QString(), true});
    Built built;
    built.first =
        b.addVersion(b.addEvent({0, act, 0, u'A', dayNumber(2020, 2, 1), 1, 1}), version({}));
    b.addEvent({0, amending, 0, u'A', dayNumber(2021, 2, 1), 1, 1});
    built.second = b.addVersion(b.addEvent({0, act, amending, u'N', dayNumber(2021, 2, 1), 1, 1}),
                                version(u" je 19 %"_s));
    built.summary = buildWordIndex(b, budget);
    b.finish();
    return built;
}

// Every list of the index by its word.
std::map<QString, std::vector<Occurrence>> readIndex(const QString& path) {
    DataReader r(path);
    db::Statement st(r.transaction());
    st.execute(u"select SLOVO, POCET, VYSKYTY from VYSKYTY order by ID"_s);
    std::map<QString, std::vector<Occurrence>> lists;
    while (st.next()) {
        std::vector<Occurrence> entries = decompressOccurrences(st.getBlob(2));
        EXPECT_EQ(st.getInt(1), static_cast<qint64>(entries.size()))
            << st.getString(0).toStdString();
        lists[st.getString(0)] = std::move(entries);
    }
    return lists;
}

class WordIndexTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = dir->filePath(u"PREDPISY.FDB"_s);
        built = buildAct(path);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static QTemporaryDir* dir;
    static QString path;
    static Built built;
};

QTemporaryDir* WordIndexTest::dir = nullptr;
QString WordIndexTest::path;
Built WordIndexTest::built;

TEST_F(WordIndexTest, HoldsTheExpectedEntries) {
    ASSERT_EQ(built.first.firstLevel, 1);
    ASSERT_EQ(built.second.firstLevel, 8);
    // Positions count through the block: § 1 is 27 code units long with its CR LFs, its
    // paragraph 26, so the footnote starts at 53; § 2 is 18 units in version 1, 26 in version 2.
    // The arrow is outside code page 1250 and is stored as "?", at the offset of the decoded
    // text (its stored escape takes five bytes).
    const struct {
        QString word;
        std::vector<Occurrence> entries;
    } cases[] = {
        {u"ZÁKON"_s, {{1, 0, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0, 0}}},
        {u"DAŇ"_s,
         {{2, 20, 20, 0, 0, 0, 0},
          {3, 5, 5, 0, 2, 0, 0},
          {4, 20, 47, 1, 1, 0, 0},
          {9, 20, 20, 0, 0, 0, 0},
          {10, 5, 5, 0, 2, 0, 0},
          {11, 20, 47, 1, 1, 0, 0}}},
        {u"?"_s, {{2, 18, 18, 0, 0, 0, 0}, {9, 18, 18, 0, 0, 0, 0}}},
        {u"POPLATNÍK"_s,
         {{3, 15, 15, 0, 2, 0, 0},
          {4, 4, 31, 1, 1, 0, 0},
          {10, 15, 15, 0, 2, 0, 0},
          {11, 4, 31, 1, 1, 0, 0}}},
        {u"1"_s,
         {{1, 14, 14, 0, 0, 0, 0},
          {3, 2, 2, 0, 2, 0, 0},
          {4, 1, 28, 1, 1, 0, 0},
          {5, 0, 53, 2, 0, 0, 1},
          {8, 14, 14, 0, 0, 0, 0},
          {10, 2, 2, 0, 2, 0, 0},
          {11, 1, 28, 1, 1, 0, 0},
          {12, 0, 53, 2, 0, 0, 1}}},
        {u"POZNÁMKA"_s,
         {{5, 3, 56, 2, 0, 0, 1},
          {7, 9, 27, 1, 0, 1, 0},
          {12, 3, 56, 2, 0, 0, 1},
          {14, 9, 35, 1, 0, 1, 0}}},
        {u"DANĚ"_s, {{6, 11, 11, 0, 1, 0, 0}, {13, 11, 11, 0, 1, 0, 0}}},
        {u"19"_s, {{13, 19, 19, 0, 1, 0, 0}}},
        {u"%"_s, {{13, 22, 22, 0, 1, 0, 0}}},
        {u"§"_s,
         {{3, 0, 0, 0, 2, 0, 0},
          {6, 0, 0, 0, 1, 0, 0},
          {10, 0, 0, 0, 2, 0, 0},
          {13, 0, 0, 0, 1, 0, 0}}},
    };
    const auto lists = readIndex(path);
    for (const auto& c : cases) {
        const auto found = lists.find(c.word);
        ASSERT_NE(found, lists.end()) << c.word.toStdString();
        EXPECT_EQ(found->second, c.entries) << c.word.toStdString();
    }
    EXPECT_EQ(lists.count(u"Daň"_s), 0u);
    EXPECT_EQ(lists.count(u"ČAROU"_s), 1u);
}

TEST_F(WordIndexTest, UnchangedProvisionsShareTheirTextButAreIndexedAtEachVersion) {
    for (const int unchanged : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(built.first.texts[unchanged], built.second.texts[unchanged]);
    EXPECT_NE(built.first.texts[5], built.second.texts[5]);
    // Every word of version 1 except those of the changed § 2 is found again seven levels on.
    for (const auto& [word, entries] : readIndex(path)) {
        for (const Occurrence& e : entries) {
            if (e.idh > 7 || e.idh == 6) continue;
            Occurrence again = e;
            again.idh += 7;
            if (e.idh == 7) again.position += 8;  // § 2 grew by eight code units
            EXPECT_NE(std::find(entries.begin(), entries.end(), again), entries.end())
                << word.toStdString() << " at " << e.idh;
        }
    }
}

TEST_F(WordIndexTest, ListsAreSortedUniqueAndStoredInByteOrderOfTheWords) {
    DataReader r(path);
    const QStringList byId = r.rows(u"select SLOVO from VYSKYTY order by ID"_s);
    const QStringList byWord = r.rows(u"select SLOVO from VYSKYTY order by SLOVO"_s);
    EXPECT_EQ(byId, byWord);
    EXPECT_EQ(byId.size(), static_cast<qsizetype>(built.summary.words.size()));
    for (qsizetype i = 0; i < byId.size(); ++i)
        EXPECT_EQ(toCp1250(byId[i]), built.summary.words[static_cast<size_t>(i)]);
    qint64 total = 0;
    for (const auto& [word, entries] : readIndex(path)) {
        ASSERT_FALSE(entries.empty()) << word.toStdString();
        for (size_t i = 1; i < entries.size(); ++i) {
            const auto key = [](const Occurrence& e) { return std::pair(e.idh, e.offset); };
            EXPECT_LT(key(entries[i - 1]), key(entries[i])) << word.toStdString();
        }
        total += static_cast<qint64>(entries.size());
    }
    EXPECT_EQ(total, built.summary.entries);
}

TEST_F(WordIndexTest, IsTheSameWhenEveryVersionGoesToARunOfItsOwn) {
    const QString small = dir->filePath(u"SMALL.FDB"_s);
    const Built again = buildAct(small, 1);
    EXPECT_EQ(again.summary.runs, 2);
    EXPECT_EQ(built.summary.runs, 1);
    EXPECT_EQ(readIndex(small), readIndex(path));
}

TEST(OccurrenceList, IsAZlibStreamOfPackedLittleEndianEntries) {
    const std::vector<Occurrence> entries = {{1, 2, 3, 4, 5, 1, 0},
                                             {0x01020304, -1, 7, 0, 9, 0, 1}};
    const QByteArray stored = compressOccurrences(entries);
    ASSERT_GE(stored.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(stored[0]) & 0x0F, 8);  // deflate, RFC 1950 header
    EXPECT_EQ(
        ((static_cast<unsigned char>(stored[0]) << 8) | static_cast<unsigned char>(stored[1])) % 31,
        0);
    const QByteArray packed = qUncompress(QByteArray("\x00\x00\x00\x2C", 4) +
                                          stored);  // qUncompress wants the length first
    ASSERT_EQ(packed.size(), 2 * kOccurrenceSize);
    EXPECT_EQ(packed.left(kOccurrenceSize),
              QByteArray("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0\x05\0\0\0\x01\0", 22));
    EXPECT_EQ(packed.mid(kOccurrenceSize, 8), QByteArray("\x04\x03\x02\x01\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(decompressOccurrences(stored), entries);
    EXPECT_TRUE(compressOccurrences({}).isEmpty());
    EXPECT_TRUE(decompressOccurrences({}).empty());
    EXPECT_THROW(decompressOccurrences("not zlib"), std::runtime_error);
}

}  // namespace
