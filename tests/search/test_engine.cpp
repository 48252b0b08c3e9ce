// The search engine over a small indexed collection (searchcorpus.h): word forms and the typed
// form, the prefix fallback and its length rule, the nearness of 15 characters, blocks, the
// group limits, footnotes and editorial comments, versions, amendments, the scopes, huge and
// odd queries, and damaged occurrence lists.
#include <gtest/gtest.h>

#include <QTextStream>
#include <algorithm>
#include <memory>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "search/engine.h"
#include "searchcorpus.h"
#include "support/testenv.h"

using namespace kodex;
using namespace kodex::search;
using namespace Qt::Literals::StringLiterals;

namespace {

// One corpus and one opened data module serve the whole suite. They are created in SetUpTestSuite,
// kept in static members, and freed in TearDownTestSuite. Each test builds its own engines over
// them.
class SearchEngineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        corpus_ = searchtest::writeSearchCorpus(env_->path(u"data"_s));
        // Errors from opening the data module are collected into openErrors_, so a failed open is
        // explained by SetUp's message rather than showing only as a null data_.
        QTextStream err(&openErrors_);
        data_ = cli::openDataModule({u"-d="_s + env_->path(u"data"_s)}, recorder_, err).release();
    }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override {
        // Every test stops here when the module is missing. recorder_ is cleared so that messages
        // from earlier tests are not counted.
        ASSERT_NE(data_, nullptr) << openErrors_.toStdString();
        recorder_.clear();
    }

    // A search over every act at the working date with the typed form only, unless changed.
    static tsearchengine engine(const std::array<QString, 3>& queries) {
        // Every engine starts from these options, and the cases change them from there.
        tsearchengine e(data_->tadata, list::registers());
        e.queries = queries;
        e.options.typedFormOnly = true;
        e.options.scope = scopeAll;
        return e;
    }
    static tscopecontext context() {
        tscopecontext c;
        c.workingDay = searchtest::searchDay();
        return c;
    }
    // buildScope must run before run, and its result, the number of intervals, is what callers
    // check. The tinteractionscope sends the search's messages to recorder_ while it lasts.
    static int run(tsearchengine& e, const tscopecontext& c = context()) {
        tinteractionscope scope(recorder_);
        const int intervals = e.buildScope(c);
        e.run();
        return intervals;
    }

    static inline TestEnv* env_ = nullptr;
    static inline searchtest::tcorpus corpus_;
    static inline QString openErrors_;
    static inline tscriptedinteraction recorder_{false};
    static inline list::Tdata* data_ = nullptr;
};

// Every case sets listAct to 3/2020. With the defaults, "alfa beta" finds two groups: § 1 of
// 1/2020's version in force (15 characters apart) and 3/2020's "alfa beta kmín". "gama delta" at
// 16 finds none. Typed "zákon" misses, because the text holds only "zákona" and "zákonem". All
// forms find both. In "all versions", each field counts apart: starý 1 + nový 1 + alfa beta 3 (two
// versions and 3/2020) = 5 groups.
TEST_F(SearchEngineTest, FindsTheGroupsOfEachCase) {
    struct Case {
        const char* name;
        std::array<QString, 3> queries;
        void (*options)(tsearchengine&);
        int groups;
        int acts;
        int blocks;
    };
    const auto none = [](tsearchengine&) {};
    const Case cases[] = {
        {"two words 15 characters apart", {u"alfa beta"_s}, none, 2, 2, 2},
        {"in either order", {u"beta alfa"_s}, none, 2, 2, 2},
        {"16 characters apart", {u"gama delta"_s}, none, 0, 0, 0},
        {"close positions in two blocks", {u"omega psí"_s}, none, 0, 0, 0},
        {"only the second field", {QString(), u"alfa beta"_s, QString()}, none, 2, 2, 2},
        {"three full stops", {u"..."_s}, none, 0, 0, 0},
        {"control characters separate",
         {u"\x01"
          "alfa\x02\x1f"
          "beta"_s},
         none,
         2,
         2,
         2},
        {"a word of 300 characters", {QString(300, u'a')}, none, 0, 0, 0},
        {"typed form only", {u"zákon"_s}, none, 0, 0, 0},
        {"all forms",
         {u"zákon"_s},
         [](tsearchengine& e) { e.options.typedFormOnly = false; },
         2,
         1,
         1},
        // DANĚ is a form of three basic forms; its list is read once.
        {"a form of several basic forms",
         {u"daně"_s},
         [](tsearchengine& e) { e.options.typedFormOnly = false; },
         1,
         1,
         1},
        {"prefix, typed form only", {u"ZAMĚSTNANCI"_s}, none, 0, 0, 0},
        // Stem ZAMĚSTN, words up to 18 characters: ZAMĚSTNANOST and ZAMĚSTNAVATELSKÝMI, not
        // ZAMĚSTNAVATELSKÝMIY.
        {"prefix of a long word",
         {u"ZAMĚSTNANCI"_s},
         [](tsearchengine& e) { e.options.typedFormOnly = false; },
         2,
         1,
         1},
        // A word with a digit is its own stem, and takes words up to 3 characters longer.
        {"prefix of a word with a digit",
         {u"1/2005"_s},
         [](tsearchengine& e) { e.options.typedFormOnly = false; },
         2,
         1,
         1},
        {"footnote", {u"fusnota"_s}, none, 1, 1, 1},
        {"footnotes left out",
         {u"fusnota"_s},
         [](tsearchengine& e) { e.options.footnotes = false; },
         0,
         0,
         0},
        {"editorial comments left out", {u"glosa"_s}, none, 0, 0, 0},
        {"editorial comment",
         {u"glosa"_s},
         [](tsearchengine& e) { e.options.comments = true; },
         1,
         1,
         1},
        {"amendments skipped", {u"kmotr"_s}, none, 0, 0, 0},
        {"amendments searched",
         {u"kmotr"_s},
         [](tsearchengine& e) { e.options.skipAmendments = false; },
         1,
         1,
         1},
        {"an earlier version", {u"starý"_s}, none, 0, 0, 0},
        {"the version in force", {u"nový"_s}, none, 1, 1, 1},
        {"all versions",
         {u"starý"_s, u"nový"_s, u"alfa beta"_s},
         [](tsearchengine& e) { e.options.allVersions = true; },
         5,
         2,
         5},
        {"one act from the list",
         {u"alfa beta"_s},
         [](tsearchengine& e) { e.options.scope = scopeOneAct; },
         1,
         1,
         1},
    };
    // SCOPED_TRACE names the failing case, since all cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsearchengine e = engine(c.queries);
        c.options(e);
        tscopecontext ctx = context();
        ctx.listAct = corpus_.second;
        // An empty interval list would make every zero count below meaningless, so at least one
        // interval is required first.
        ASSERT_GT(run(e, ctx), 0);
        EXPECT_EQ(e.groupCount(), c.groups);
        EXPECT_EQ(e.actCount(), c.acts);
        EXPECT_EQ(e.blockCount(), c.blocks);
        // None of these queries uses a damaged word, so no message may be recorded.
        EXPECT_TRUE(recorder_.records().empty());
        // Results must come ordered by level, then by offset within a level.
        EXPECT_TRUE(std::is_sorted(
            e.result().begin(), e.result().end(), [](const tvyskytyex& a, const tvyskytyex& b) {
                return a.idh < b.idh || (a.idh == b.idh && a.offset < b.offset);
            }));
    }
}

// "beta alfa" gives two groups of two occurrences each. Every occurrence is 4 characters long and
// taken once. wordno follows the query, beta 1 and alfa 2, while the result follows the text.
TEST_F(SearchEngineTest, AGroupHoldsOneOccurrenceOfEveryWordInItsBlock) {
    tsearchengine e = engine({u"beta alfa"_s});
    run(e);
    ASSERT_EQ(e.result().size(), 4u);
    for (const tvyskytyex& x : e.result()) {
        EXPECT_EQ(x.length, 4);
        EXPECT_EQ(x.taken, 1);
    }
    // Text order: alfa (word 2 of the group) before beta (word 1) in each act.
    EXPECT_EQ(e.result()[0].wordno, 2);
    EXPECT_EQ(e.result()[1].wordno, 1);
    EXPECT_EQ(e.result()[0].blockstart, e.result()[1].blockstart);
    EXPECT_EQ(e.result()[0].act, corpus_.act);
    EXPECT_EQ(e.result()[0].idn, corpus_.secondIdn);
    // The last occurrence belongs to the other act, 3/2020, so the acts are ordered as 1/2020 then
    // 3/2020.
    EXPECT_EQ(e.result()[3].act, corpus_.second);
}

// With editorial set, all 700 "opak" groups come back and no limit is reported. The three-field
// search without it stops at 500. Its 500 results match the first 500 of the full run pair by
// pair, so the cut keeps text order.
TEST_F(SearchEngineTest, TheLimitKeepsTheFirstGroupsInTextOrderAndStopsLaterGroups) {
    tsearchengine all = engine({u"opak"_s});
    all.editorial = true;
    run(all);
    ASSERT_EQ(all.groupCount(), 700);
    EXPECT_FALSE(all.limitReached());

    tsearchengine limited = engine({u"opak"_s, u"alfa"_s, u"beta"_s});
    run(limited);
    EXPECT_EQ(limited.groupLimit(), 500);
    EXPECT_TRUE(limited.limitReached());
    EXPECT_EQ(limited.groupCount(), 500);
    ASSERT_EQ(limited.result().size(), 500u);
    for (size_t i = 0; i < 500; ++i) {
        EXPECT_EQ(limited.result()[i].idh, all.result()[i].idh);
        ASSERT_EQ(limited.result()[i].offset, all.result()[i].offset) << i;
    }

    // § 3 holds 700 occurrences in each of the two versions, yet 1000 groups are counted, in one
    // act and two blocks.
    tsearchengine versions = engine({u"opak"_s});
    versions.options.allVersions = true;
    run(versions);
    EXPECT_EQ(versions.groupCount(), 1000);
    EXPECT_EQ(versions.actCount(), 1);
    EXPECT_EQ(versions.blockCount(), 2);
}

// Marked is {3/2020, 2/2020} and shown is {1/2020, 3/2020}. Marked scope keeps only acts that are
// both marked and shown, so "alfa beta" finds 1 group and "kmotr" none. Filtered scope finds both
// acts. With the viewer on version 1, "starý" is found and "nový" is not. Over every version,
// "starý nový" finds nothing because the two words sit in different versions' blocks.
TEST_F(SearchEngineTest, OneActIsTheViewersVersionOrTheListsActAndMarkedActsAreFiltered) {
    tsetofinteger marked;
    marked.add(corpus_.second);
    marked.add(corpus_.amending);
    tsetofinteger shown;
    shown.add(corpus_.act);
    shown.add(corpus_.second);
    const struct {
        const char* name;
        QString query;
        int scope;
        bool viewer;
        qint32 idn;
        bool allVersions;
        int groups;
    } cases[] = {
        {"the viewer's earlier version", u"starý"_s, scopeOneAct, true, corpus_.firstIdn, false, 1},
        {"not the version in force", u"nový"_s, scopeOneAct, true, corpus_.firstIdn, false, 0},
        {"every version of the viewer's act", u"starý nový"_s, scopeOneAct, true, 0, true, 0},
        {"every version, either word", u"nový"_s, scopeOneAct, true, 0, true, 1},
        {"an unknown version", u"alfa"_s, scopeOneAct, true, -5, false, 0},
        // Marked and filtered: only 3/2020; the amendment is marked but not shown.
        {"marked acts", u"alfa beta"_s, scopeMarked, false, 0, false, 1},
        {"marked amendment", u"kmotr"_s, scopeMarked, false, 0, false, 0},
        {"filtered acts", u"alfa beta"_s, scopeFiltered, false, 0, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tsearchengine e = engine({c.query});
        e.options.scope = c.scope;
        e.options.allVersions = c.allVersions;
        tscopecontext ctx = context();
        ctx.viewerActive = c.viewer;
        ctx.viewerAct = corpus_.act;
        ctx.viewerIdn = c.idn;
        ctx.listAct = corpus_.second;
        ctx.marked = &marked;
        ctx.filtered = &shown;
        const int intervals = run(e, ctx);
        // An unknown version number builds no interval at all.
        if (c.idn < 0) {
            EXPECT_EQ(intervals, 0);
        }
        EXPECT_EQ(e.groupCount(), c.groups);
    }
}

// The found-text rows of the first search are used: for each block, the act's heading row at
// versionstart, then every level from blockstart to blockend. "gama", the footnote and "kmín" lie
// inside those blocks, while "psí" (§ 2) and "opak" (§ 3) do not.
TEST_F(SearchEngineTest, TheFoundTextScopeSearchesItsRowsOnly) {
    tsearchengine first = engine({u"alfa beta"_s});
    run(first);
    // The rows of the found text: the act's heading, then each block's rows.
    tscopecontext ctx = context();
    qint32 lastBlock = -1;
    for (const tvyskytyex& x : first.result()) {
        // Both words of a group share one block and sit next to each other in the sorted result,
        // so a repeated blockstart is skipped.
        if (x.blockstart == lastBlock) continue;
        ctx.foundRows.push_back({x.act, x.idn, x.versionstart});
        for (qint32 level = x.blockstart; level <= x.blockend; ++level)
            ctx.foundRows.push_back({x.act, x.idn, level});
        lastBlock = x.blockstart;
    }
    const struct {
        QString query;
        int groups;
    } cases[] = {{u"gama"_s, 1}, {u"fusnota"_s, 1}, {u"psí"_s, 0}, {u"kmín"_s, 1}, {u"opak"_s, 0}};
    for (const auto& c : cases) {
        tsearchengine e = engine({c.query});
        e.options.scope = scopeFoundText;
        ASSERT_GT(run(e, ctx), 0);
        EXPECT_EQ(e.groupCount(), c.groups) << c.query.toStdString();
    }
}

TEST_F(SearchEngineTest, HugeQueriesAreCutToTheWordsOfAGroup) {
    QString query;
    for (int i = 0; i < 10000; ++i) query += u"alfa "_s;
    tsearchengine e = engine({query});
    run(e);
    // Every typed word is still counted, even though a group uses far fewer.
    EXPECT_EQ(e.queryWordCount(), 10000);
    // 255 words of one group cannot stand in one block of two alfas.
    EXPECT_EQ(e.groupCount(), 0);
}

// Each damaged word is reported once, in query order, and the search continues. The first field
// then yields nothing, so the 2 groups are the second field's "alfa beta".
TEST_F(SearchEngineTest, ADamagedListGivesNoOccurrencesAndIsNamed) {
    tsearchengine e = engine({u"kazisvět škůdce záškodník psí"_s, u"alfa beta"_s});
    run(e);
    EXPECT_EQ(e.groupCount(), 2);
    const std::vector<QString> errors = recorder_.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0],
              u"Seznam výskytů slova „KAZISVĚT“ ve slovním rejstříku je poškozený, slovo se proto "
              "nehledá."_s);
    EXPECT_TRUE(errors[1].contains(u"„ŠKŮDCE“"_s));
    EXPECT_TRUE(errors[2].contains(u"„ZÁŠKODNÍK“"_s));

    // Searching all forms, ZÁŠKODNÍK is again reported only once. Without its occurrences, "psí"
    // alone cannot form a group.
    recorder_.clear();
    tsearchengine single = engine({u"psí záškodník"_s});
    single.options.typedFormOnly = false;
    run(single);
    EXPECT_EQ(single.groupCount(), 0);
    EXPECT_EQ(recorder_.texts(tinteractionkind::error).size(), 1u);
}

// Counts what the engine reports to the progress window.
class tcountingprogress : public tprogress {
  public:
    // Keeps the maximum and text of the last show and counts the calls.
    void show(int maximum, const QString& text) override {
        this->maximum = maximum;
        this->text = text;
        ++shown;
    }
    // Positions are ignored, and only steps, shows and hides are checked.
    void set(int) override {}
    void step() override { ++steps; }
    void hide() override { ++hidden; }
    int maximum = -1;
    QString text;
    int shown = 0;
    int steps = 0;
    int hidden = 0;
};

TEST_F(SearchEngineTest, ReportsProgressAfterEveryWord) {
    tcountingprogress progress;
    // setCurrentProgress returns the window it replaces, which is restored after the run.
    tprogress* previous = setCurrentProgress(&progress);
    // The limit stops the search after the first group: its one word is the only step.
    tsearchengine e = engine({u"opak ..."_s, u"alfa beta gama"_s, u"kmín"_s});
    run(e);
    setCurrentProgress(previous);
    // The words are opak + alfa, beta, gama + kmín, which makes 5. "..." adds no word, as the
    // three-full-stops case also shows.
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(progress.text, u"Probíhá hledání ..."_s);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(progress.hidden, 1);
}

// For each case here, limit = length + 3 + cut. ZÁKON is 5 + 3 + 1 = 9, ZAMĚSTNANCI is 11 + 3 + 4
// = 18, and 1/2005 is 6 + 3 + 0 = 9. The letter words' cut grows with their length, and the two
// words with digits are not cut at all.
TEST(SearchPrefix, CutsByLength) {
    const struct {
        QString word;
        int cut;
        int limit;
    } cases[] = {{u"DAŇ"_s, 0, 6},         {u"ZÁKON"_s, 1, 9},        {u"DANĚMI"_s, 2, 11},
                 {u"ZÁKONECH"_s, 3, 14},   {u"ZAMĚSTNANCI"_s, 4, 18}, {u"1/2005"_s, 0, 9},
                 {u"A1234567890"_s, 0, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(prefixCut(c.word), c.cut) << c.word.toStdString();
        EXPECT_EQ(prefixLimit(c.word), c.limit) << c.word.toStdString();
    }
}

}  // namespace
