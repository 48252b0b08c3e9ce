// Kodex's own search index: a search reading it gives exactly what the same search gives over
// the publisher's lists (the final array, the counts, the limit, the damage messages), over the
// small search collection and a synthetic one, for a table of queries, options and scopes; a
// search it does not cover reads the publisher's lists; a damaged, truncated or foreign index
// file is refused; the stamp follows the database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <functional>
#include <memory>
#include <tuple>

#include "cli/clicommands.h"
#include "core/interaction.h"
#include "datagen/synthetic.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "search/engine.h"
#include "search/searchindex.h"
#include "search/wordtokens.h"
#include "searchcorpus.h"
#include "support/testenv.h"
#include "viewer/storedtext.h"

using namespace kodex;
using namespace kodex::search;
using namespace Qt::Literals::StringLiterals;

namespace {

// Packs every member of an occurrence that the comparison should cover into a tuple, so two
// occurrences compare member by member with !=; a member left out here is never checked by
// expectSame.
auto fields(const tvyskytyex& x) {
    return std::tuple(x.idh, x.offset, x.position, x.versionstart, x.blockstart, x.blockend,
                      x.redakce, x.poznamka, x.length, x.act, x.idn, x.wordno, x.taken);
}

using toptionsetter = std::function<void(tsearchengine&)>;
using tcontextsetter = std::function<void(tscopecontext&)>;

// What one search gave: the engine's figures and the messages it raised.
struct toutcome {
    // The final occurrence array in the order the engine returns it; expectSame compares it
    // position by position.
    std::vector<tvyskytyex> result;
    int groups = 0, acts = 0, blocks = 0;
    // Whether the engine reported reaching its group limit.
    bool limit = false;
    // How many word groups the engine says it answered from the index; the tests count a search as
    // covered when this is above zero.
    int indexed = 0;
    // The error texts raised during the run, in the order they were raised.
    std::vector<QString> errors;
};

// Builds a fresh engine on every call, so a plain run and an indexed run share no state. The order
// matters: the scope is preset to all, then the option callback may override it, and only then is
// the index set, so no callback can replace the index. If buildScope finds nothing to search, an
// all-zero outcome is returned at once, and any messages raised while building the scope are not
// read.
toutcome search(list::Tdata& data, const std::array<QString, 3>& queries,
                const toptionsetter& options, const tscopecontext& context,
                std::shared_ptr<const tsearchindex> index) {
    // Errors raised by the engine during this call are read back from this recorder at the end.
    tscriptedinteraction recorder(false);
    tinteractionscope scope(recorder);
    tsearchengine e(data.tadata, list::registers());
    e.queries = queries;
    // Preset before options(e), so a callback that sets a scope wins over this default.
    e.options.scope = scopeAll;
    options(e);
    // A null index makes the engine read the publisher's lists, which is how expectSame gets its
    // reference result.
    e.index = std::move(index);
    toutcome o;
    // An empty scope never runs the engine; the returned outcome then has zero counts, no
    // occurrences and no errors.
    if (e.buildScope(context) == 0) return o;
    e.run();
    o.result = e.result();
    o.groups = e.groupCount();
    o.acts = e.actCount();
    o.blocks = e.blockCount();
    o.limit = e.limitReached();
    o.indexed = e.indexedGroups();
    o.errors = recorder.texts(tinteractionkind::error);
    return o;
}

// Searches with and without the index and expects the same; returns the indexed outcome.
toutcome expectSame(list::Tdata& data, const std::array<QString, 3>& queries,
                    const toptionsetter& options, const tscopecontext& context,
                    const std::shared_ptr<const tsearchindex>& index) {
    // The plain run has no index and serves as the reference that the indexed run must match.
    const toutcome plain = search(data, queries, options, context, nullptr);
    const toutcome indexed = search(data, queries, options, context, index);
    EXPECT_EQ(indexed.groups, plain.groups);
    EXPECT_EQ(indexed.acts, plain.acts);
    EXPECT_EQ(indexed.blocks, plain.blocks);
    EXPECT_EQ(indexed.limit, plain.limit);
    EXPECT_EQ(indexed.errors, plain.errors);
    // Sizes are checked on their own, and the loop below walks only the shorter length, so a size
    // mismatch cannot index past either vector.
    EXPECT_EQ(indexed.result.size(), plain.result.size());
    for (size_t i = 0; i < std::min(indexed.result.size(), plain.result.size()); ++i)
        if (fields(indexed.result[i]) != fields(plain.result[i])) {
            // Stops at the first differing occurrence, so a shifted array yields one failure
            // rather than hundreds.
            ADD_FAILURE() << "occurrence " << i << " differs";
            break;
        }
    // Returns the indexed outcome so callers can count how many searches the index covered.
    return indexed;
}

class SearchIndexTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite: writes the corpus, opens the data module, builds the index at
    // the path derived from the database stamp, and then opens it by location. If opening fails,
    // it returns early with data_ null, and every SetUp then fails with the collected open errors.
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        corpus_ = searchtest::writeSearchCorpus(env_->path(u"data"_s));
        // The stream writes into openErrors_, which SetUp prints when data_ is null.
        QTextStream err(&openErrors_);
        data_ = cli::openDataModule({u"-d="_s + env_->path(u"data"_s)}, recorder_, err).release();
        if (data_ == nullptr) return;
        location_ = data_->ddata.location();
        // The build writes to searchIndexPath of the stamp; openSearchIndex must then find the
        // file at the same place, so both calls must agree on location and stamp.
        summary_ = buildSearchIndex(data_->tadata, list::registers(), searchtest::searchDay(),
                                    searchIndexPath(location_, databaseStamp(data_->tadata)));
        index_ = openSearchIndex(data_->tadata, location_);
    }
    // Releases in reverse order of creation: the index first, then the data module, then the
    // environment.
    static void TearDownTestSuite() {
        index_.reset();
        delete data_;
        data_ = nullptr;
        delete env_;
        env_ = nullptr;
    }
    // These checks run before each test; a failed ASSERT here skips the test body, so the bodies
    // can dereference data_ and index_ freely.
    void SetUp() override {
        ASSERT_NE(data_, nullptr) << openErrors_.toStdString();
        ASSERT_TRUE(summary_.written) << summary_.failure.toStdString();
        ASSERT_NE(index_, nullptr);
    }
    // Only the working day is set; every other scope field keeps its default.
    static tscopecontext context() {
        tscopecontext c;
        c.workingDay = searchtest::searchDay();
        return c;
    }

    static inline TestEnv* env_ = nullptr;
    static inline searchtest::tcorpus corpus_;
    static inline QString openErrors_;
    static inline tscriptedinteraction recorder_{false};
    static inline list::Tdata* data_ = nullptr;
    static inline QString location_;
    static inline tindexbuildsummary summary_;
    static inline std::shared_ptr<const tsearchindex> index_;
};

TEST_F(SearchIndexTest, GivesThePublishersListsResultForEveryQueryOptionAndScope) {
    // Each entry fills up to three query fields, and fields not listed stay empty strings. The
    // table swaps word order, leaves the first field empty, uses capitals, a number with a slash,
    // a repeated word, the group with damaged lists and a word that occurs nowhere.
    const std::array<QString, 3> queries[] = {
        {u"alfa beta"_s},
        {u"beta alfa"_s},
        {u"gama delta"_s},
        {u"omega psí"_s},
        {QString(), u"alfa beta"_s, u"kmín"_s},
        {u"zákon"_s},
        {u"daně"_s},
        {u"ZAMĚSTNANCI"_s},
        {u"1/2005"_s},
        {u"fusnota"_s, u"glosa"_s},
        {u"kmotr"_s},
        {u"starý"_s, u"nový"_s},
        {u"opak"_s},
        {u"opak opak"_s, u"alfa"_s},
        {u"kazisvět škůdce záškodník psí"_s, u"alfa beta"_s},
        {u"psí záškodník"_s},
        {u"QQQQ"_s},
    };
    // Each setter changes a single engine setting from its default, so a failure trace names
    // exactly one option.
    const std::pair<const char*, toptionsetter> options[] = {
        {"all forms", [](tsearchengine&) {}},
        {"typed form", [](tsearchengine& e) { e.options.typedFormOnly = true; }},
        {"no footnotes", [](tsearchengine& e) { e.options.footnotes = false; }},
        {"comments", [](tsearchengine& e) { e.options.comments = true; }},
        {"amendments", [](tsearchengine& e) { e.options.skipAmendments = false; }},
        {"editorial", [](tsearchengine& e) { e.editorial = true; }},
        {"all versions", [](tsearchengine& e) { e.options.allVersions = true; }},
    };
    // Static so the capture-less scope lambdas below can refer to them. They are cleared first
    // because a static keeps its contents when the test is run again in the same process. filtered
    // holds marked's act plus corpus_.second.
    static tsetofinteger marked, filtered;
    marked.clear();
    marked.add(corpus_.act);
    filtered.assign(marked);
    filtered.add(corpus_.second);
    // Each scope setter sets the engine's scope option and fills the context fields that scope
    // reads.
    const std::pair<const char*, std::function<void(tsearchengine&, tscopecontext&)>> scopes[] = {
        {"all", [](tsearchengine&, tscopecontext&) {}},
        {"filtered",
         [](tsearchengine& e, tscopecontext& c) {
             e.options.scope = scopeFiltered;
             c.filtered = &filtered;
         }},
        {"marked",
         [](tsearchengine& e, tscopecontext& c) {
             e.options.scope = scopeMarked;
             c.marked = &marked;
             c.filtered = &filtered;
         }},
        {"one act from the list",
         [](tsearchengine& e, tscopecontext& c) {
             e.options.scope = scopeOneAct;
             c.listAct = corpus_.act;
         }},
        {"an earlier version in the viewer",
         [](tsearchengine& e, tscopecontext& c) {
             e.options.scope = scopeOneAct;
             c.viewerActive = true;
             c.viewerAct = corpus_.act;
             c.viewerIdn = corpus_.firstIdn;
         }},
    };
    // Counts the searches the index answered at least in part.
    int indexedSearches = 0;
    for (const auto& query : queries)
        for (const auto& [optionName, option] : options)
            for (const auto& [scopeName, scope] : scopes) {
                SCOPED_TRACE(query[0].toStdString() + " | " + query[1].toStdString() + " / " +
                             optionName + " / " + scopeName);
                // The scope is applied twice. On the throwaway probe engine it only fills c.
                // Inside both it runs again on the real engine, because search() resets the scope
                // to all before calling the option setter; its context writes then go to ignored.
                tscopecontext c = context();
                tsearchengine probe(data_->tadata, list::registers());
                scope(probe, c);
                // The scope is captured by value with an init-capture; option is captured by
                // reference through &, which is enough because both lives only for this iteration.
                const toptionsetter both = [&, scope = scope](tsearchengine& e) {
                    option(e);
                    tscopecontext ignored;
                    scope(e, ignored);
                };
                // 17 queries times 7 options times 5 scopes gives 595 comparisons, of which more
                // than 300 must be indexed.
                if (expectSame(*data_, query, both, c, index_).indexed > 0) ++indexedSearches;
            }
    // Most of the table is covered by the index; the rest proves the way back.
    EXPECT_GT(indexedSearches, 300);
}

TEST_F(SearchIndexTest, ReadsTheIndexOnlyWhereItCoversTheSearchAndNoListIsDamaged) {
    const auto none = [](tsearchengine&) {};
    // Two filled fields make two word groups, and both must come from the index.
    EXPECT_EQ(search(*data_, {u"alfa beta"_s, u"opak"_s}, none, context(), index_).indexed, 2);
    // Version 1 of 1/2020 was replaced before the working date: not indexed.
    EXPECT_EQ(search(
                  *data_, {u"starý"_s}, [](tsearchengine& e) { e.options.allVersions = true; },
                  context(), index_)
                  .indexed,
              0);
    // The group with damaged lists reads the publisher's lists and names them; the other
    // group reads the index.
    const toutcome damaged = search(*data_, {u"kazisvět škůdce záškodník psí"_s, u"alfa beta"_s},
                                    none, context(), index_);
    // Of the two groups, only the undamaged one is read from the index.
    EXPECT_EQ(damaged.indexed, 1);
    // The damaged group must name its lists in three error messages, the same number the plain
    // search raises.
    EXPECT_EQ(damaged.errors.size(), 3u);
    // A later working date is covered while no version changes.
    tscopecontext later = context();
    // Moves the working day 30 forward; the act's version in force stays the same, so the index
    // still covers the search.
    later.workingDay += 30;
    EXPECT_EQ(search(*data_, {u"nový"_s}, none, later, index_).indexed, 1);
}

TEST_F(SearchIndexTest, RefusesADamagedTruncatedOrForeignFile) {
    // The file's path is derived from the stamp the open index reports, which is the same path the
    // suite's build wrote to.
    const QString path = searchIndexPath(location_, index_->stamp());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // A finished build must leave no file with the .part suffix beside the index.
    EXPECT_FALSE(QFile::exists(path + u".part"_s));
    // The intact bytes must load, so each refusal below comes from its damage alone.
    ASSERT_NE(tsearchindex::fromBytes(good, index_->stamp()), nullptr);

    // Each damage receives its own copy of the bytes, because the QByteArray is taken by value, so
    // good stays intact for the next entry.
    const std::pair<const char*, std::function<QByteArray(QByteArray)>> damages[] = {
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"header only", [](QByteArray b) { return b.left(32); }},
        {"truncated", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"one byte short", [](QByteArray b) { return b.left(b.size() - 1); }},
        {"one byte more", [](QByteArray b) { return b + 'x'; }},
        {"a byte flipped in the lists",
         [](QByteArray b) {
             // Flips one bit of the fifth byte from the end, which the entry's label places in the
             // lists.
             b[b.size() - 5] = char(b[b.size() - 5] ^ 0x40);
             return b;
         }},
        {"a byte flipped in the words",
         [](QByteArray b) {
             // Flips the low bit of the byte at offset 200, which the entry's label places in the
             // words.
             b[200] = char(b[200] ^ 1);
             return b;
         }},
        {"another format",
         [](QByteArray b) {
             // Overwrites the byte at offset 8; the entry is labelled as another format.
             b[8] = 2;
             return b;
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tsearchindex::fromBytes(damage(good), index_->stamp()), nullptr);
    }
    // Intact bytes opened with a different stamp must also be refused.
    EXPECT_EQ(tsearchindex::fromBytes(good, index_->stamp() + u"x"_s), nullptr);

    // Truncated on disk: the search goes to the publisher's lists.
    const QString copy = env_->path(u"copy.hledani"_s);
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The copy on disk is 100 bytes short, so open must refuse it just as fromBytes refuses
    // truncated bytes.
    out.write(good.left(good.size() - 100));
    out.close();
    EXPECT_EQ(tsearchindex::open(copy, index_->stamp()), nullptr);
    // A path that does not exist also yields null rather than an error.
    EXPECT_EQ(tsearchindex::open(env_->path(u"missing.hledani"_s), index_->stamp()), nullptr);
}

TEST_F(SearchIndexTest, TheStampFollowsTheDatabaseAndAnUpdateDropsTheIndex) {
    const QString stamp = databaseStamp(data_->tadata);
    EXPECT_EQ(stamp, index_->stamp());
    {
        // A new release row, as an applied update writes it.
        db::Transaction tr(data_->ddata);
        // The row is inserted inside a transaction that is later rolled back, so the shared
        // database and its stamp stay unchanged for the other tests in the suite.
        tr.start();
        db::Statement st(tr);
        st.execute(u"insert into GENEZE (ID, DATAKEDNI, KATNUM) values (999, '2021-03-01', 77)"_s);
        // The stamp read through the same transaction sees the uncommitted row, so it must already
        // differ.
        EXPECT_NE(databaseStamp(tr), stamp);
        tr.rollback();
    }
    // Beside the database while its folder is writable; elsewhere in the cache, by identity.
    EXPECT_EQ(searchIndexPath(location_, stamp), location_ + u".hledani"_s);
    // Points the cache root into the test folder, so the remote index path lands there; the
    // variable is unset again below.
    qputenv("XDG_CACHE_HOME", env_->path(u"cache"_s).toUtf8());
    const QString remote = searchIndexPath(u"server:/data/PREDPISY.FDB"_s, stamp);
    EXPECT_TRUE(remote.startsWith(env_->path(u"cache"_s) + u"/kodex/search/"_s));
    // The stamp is part of the cache path, so a different stamp gives a different file.
    EXPECT_NE(remote, searchIndexPath(u"server:/data/PREDPISY.FDB"_s, stamp + u"x"_s));
    QDir().mkpath(env_->path(u"cache/kodex/search"_s));
    // A copy of the real index is put at the cache path, so dropSearchIndex has a file to remove.
    QFile::copy(searchIndexPath(location_, stamp), remote);
    ASSERT_TRUE(QFile::exists(remote));
    // Dropping by location alone removes the cached file, whatever stamp it was written for.
    dropSearchIndex(u"server:/data/PREDPISY.FDB"_s);
    EXPECT_FALSE(QFile::exists(remote));
    qunsetenv("XDG_CACHE_HOME");

    // A second local location checks that dropping also removes an index that sits beside its
    // database.
    const QString copy = env_->path(u"second/PREDPISY.FDB"_s);
    QDir().mkpath(env_->path(u"second"_s));
    QFile::copy(searchIndexPath(location_, stamp), copy + u".hledani"_s);
    dropSearchIndex(copy);
    EXPECT_FALSE(QFile::exists(copy + u".hledani"_s));
}

// A synthetic collection: frequent and rare words, prefixes and groups taken from its texts.
class SearchIndexSyntheticTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        QDir().mkpath(env_->path(u"synth"_s));
        // Generates the synthetic database before it is opened; the working day is then taken from
        // its data instead of a fixed search day.
        datagen::generateSynthetic(env_->path(u"synth/PREDPISY.FDB"_s), 11, 120);
        QTextStream err(&openErrors_);
        data_ = cli::openDataModule({u"-d="_s + env_->path(u"synth"_s)}, recorder_, err).release();
        if (data_ == nullptr) return;
        day_ = dataWorkingDay(data_->tadata, data_->today);
        // Built by location alone and then opened with the same location, so the build and the
        // open must find the same file.
        summary_ = buildSearchIndexOf(data_->ddata.location(), data_->today);
        index_ = openSearchIndex(data_->tadata, data_->ddata.location());
    }
    static void TearDownTestSuite() {
        index_.reset();
        delete data_;
        data_ = nullptr;
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(data_, nullptr) << openErrors_.toStdString();
        ASSERT_TRUE(summary_.written) << summary_.failure.toStdString();
        ASSERT_NE(index_, nullptr);
    }

    static inline TestEnv* env_ = nullptr;
    static inline QString openErrors_;
    static inline tscriptedinteraction recorder_{false};
    static inline list::Tdata* data_ = nullptr;
    static inline qint32 day_ = 0;
    static inline tindexbuildsummary summary_;
    static inline std::shared_ptr<const tsearchindex> index_;
};

TEST_F(SearchIndexSyntheticTest, GivesThePublishersListsResult) {
    QStringList queries;
    db::Statement st(data_->tadata);
    // The six most frequent words, with ties broken by ID so the choice is repeatable.
    st.execute(u"select first 6 SLOVO from VYSKYTY order by POCET desc, ID"_s);
    while (st.next()) queries << st.getString(0);
    st.close();
    // Four rare words that occur between 2 and 9 times.
    st.execute(u"select first 4 SLOVO from VYSKYTY where POCET between 2 and 9 order by ID"_s);
    while (st.next()) queries << st.getString(0);
    st.close();
    // Prefixes: a frequent word with letters no form has.
    queries << queries[0] + u"QQ"_s << queries[1] + u"QQQQ"_s;
    // Groups of two and three words from texts of the collection.
    st.execute(u"select first 8 skip 40 TEXT from USTANOVENI order by ID"_s);
    // For each of 8 provisions, starting after skipping 40, the first three words give a two-word
    // group and a three-word group; a text with fewer than three words adds nothing.
    while (st.next()) {
        const QString text = viewer::decodeStoredText(st.getBlob(0));
        WordScanner scanner(text);
        QStringList words;
        while (words.size() < 3 && scanner.next()) words << scanner.word().toString();
        if (words.size() == 3) queries << words.mid(0, 2).join(u' ') << words.join(u' ');
    }
    st.close();
    // At least 10 words, 2 prefixes and some groups are expected, so a smaller list means a query
    // failed.
    ASSERT_GE(queries.size(), 20);
    const std::pair<const char*, toptionsetter> options[] = {
        {"all forms", [](tsearchengine&) {}},
        {"typed form", [](tsearchengine& e) { e.options.typedFormOnly = true; }},
        {"editorial, comments, no footnotes",
         [](tsearchengine& e) {
             e.editorial = true;
             e.options.comments = true;
             e.options.footnotes = false;
         }},
        {"amendments", [](tsearchengine& e) { e.options.skipAmendments = false; }},
    };
    // The context carries only the collection's working day and keeps the default scope.
    tscopecontext c;
    c.workingDay = day_;
    int indexed = 0;
    for (const QString& query : queries)
        for (const auto& [name, option] : options) {
            SCOPED_TRACE(query.toStdString() + " / " + name);
            // Each query is searched once alone in the first field, and once in the second field
            // with the first field empty and the most frequent word in the third.
            if (expectSame(*data_, {query}, option, c, index_).indexed > 0) ++indexed;
            if (expectSame(*data_, {QString(), query, queries[0]}, option, c, index_).indexed > 0)
                ++indexed;
        }
    // Every one of the two searches, times 4 options, times each query, must be indexed; with 20
    // queries that makes 160.
    EXPECT_EQ(indexed, 2 * 4 * queries.size());
}

}  // namespace
