// Synthetic collections: the same seed gives the same database, the collection has the shape
// the benchmarks rely on, and it keeps the reader's invariants.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <map>

#include "datagen/builder.h"
#include "datagen/synthetic.h"
#include "datagen/wordindex.h"
#include "dbcheck.h"
#include "platform/cp1250.h"
#include "search/wordtokens.h"
#include "selfcheckrun.h"
#include "support/testenv.h"
#include "viewer/checker.h"
#include "viewer/storedtext.h"

using namespace kodex;
using namespace kodex::datagen;

namespace {

// Number of acts every collection in this suite is generated with; the event bounds and the
// later-state counts scale from it, e.g. 300 acts allow between 1200 and 1800 events.
constexpr int kActs = 300;

// Row counts and column fingerprints that any difference between two collections changes.
QStringList fingerprint(const QString& path) {
    // Row counts come first as "TABLE=n" entries, then one hex digest per query below, so two
    // collections compare equal only if both lists match entry by entry.
    DataReader r(path);
    QStringList result;
    for (const QString& table : dataTableNames())
        result << table + QLatin1Char('=') +
                      QString::number(
                          r.scalar(QStringLiteral("select count(*) from %1").arg(table)));
    // Each query names its columns, so only these columns feed the digest; the order by ID fixes
    // the row order the digest sees, even where ID itself is not selected.
    for (const char* sql :
         {"select ID, NAZEV1, NAZEV2, CISLO, ROK, PERIODIKUM, CASTKA, VYDANO, NOVELA from KODEXY "
          "order by ID",
          "select ID, KODEX, NOVELA, DRUH_ZMENY, UCINNOSTOD, FAZE, PORADI, HZACATEK, HKONEC from "
          "NOVELY order by ID",
          "select ID, USTANOVENI from HLADINY order by ID",
          "select ID, PREDCHUDCE, NOVELA, CESTA, DRUHTEXTU, TEXT, FORMAT from USTANOVENI order by "
          "ID",
          "select ODKUD, ICO, KAM, SMER, DRUH from ODKAZY order by ID",
          "select KODEX, PROVADI from PROVADI order by ID",
          "select NAZEV, SADA from SADY order by ID"})
        result << QString::fromLatin1(r.digest(QString::fromLatin1(sql)).toHex());
    return result;
}

// The collection is generated once per suite with seed 7, and every test reads that same file, so
// no test may change PREDPISY.FDB; tests needing more databases write them beside it or under
// their own TestEnv.
class SyntheticTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Heap-allocated so the directory lives across all tests of the suite; deleting it in
        // TearDownTestSuite removes every database written into it.
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("PREDPISY.FDB"));
        // The counts the generator reports, which the tests compare with what they read back from
        // the file.
        summary = generateSynthetic(path, 7, kActs);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static QTemporaryDir* dir;
    static QString path;
    static SyntheticSummary summary;
};

QTemporaryDir* SyntheticTest::dir = nullptr;
QString SyntheticTest::path;
SyntheticSummary SyntheticTest::summary;

TEST_F(SyntheticTest, IsTheSameForTheSameSeedAndDiffersForAnother) {
    // A second run with the same seed must report the same counts and produce the same
    // fingerprint, row counts and column digests alike.
    const QString again = dir->filePath(QStringLiteral("AGAIN.FDB"));
    const SyntheticSummary second = generateSynthetic(again, 7, kActs);
    EXPECT_EQ(second.events, summary.events);
    EXPECT_EQ(second.levels, summary.levels);
    EXPECT_EQ(second.texts, summary.texts);
    EXPECT_EQ(fingerprint(again), fingerprint(path));

    const QString other = dir->filePath(QStringLiteral("OTHER.FDB"));
    // Only the file of the seed 8 run matters here; its summary is discarded, and at least one
    // count or digest must differ.
    generateSynthetic(other, 8, kActs);
    EXPECT_NE(fingerprint(other), fingerprint(path));
}

TEST_F(SyntheticTest, HasAboutFiveEventsPerAct) {
    DataReader r(path);
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from KODEXY")), kActs);
    const qint64 events = r.scalar(QStringLiteral("select count(*) from NOVELY"));
    EXPECT_EQ(events, summary.events);
    // "About five" is checked as the closed range 4 to 6 per act: with 300 acts, 1200 ≤ events ≤
    // 1800.
    EXPECT_GE(events, 4 * kActs);
    EXPECT_LE(events, 6 * kActs);
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from HLADINY")), summary.levels);
}

TEST_F(SyntheticTest, KeepsTheReadersInvariants) {
    DataReader r(path);
    // Level ranges of versions never overlap and cover the levels exactly.
    const QStringList ranges = r.rows(
        QStringLiteral("select HZACATEK, HKONEC from NOVELY where HZACATEK > 0 order by HZACATEK"));
    // Ranges are read in start order; each start must lie beyond the previous end, so no two
    // overlap, and the summed sizes must equal the level count, e.g. ranges 1..7 and 8..14 give 7
    // + 7 = 14.
    ASSERT_FALSE(ranges.isEmpty());
    qint64 previousEnd = 0;
    qint64 covered = 0;
    for (const QString& range : ranges) {
        // Each row comes back as "HZACATEK|HKONEC", split on the bar.
        const qint64 from = range.section(QLatin1Char('|'), 0, 0).toLongLong();
        const qint64 to = range.section(QLatin1Char('|'), 1, 1).toLongLong();
        EXPECT_GT(from, previousEnd);
        EXPECT_GE(to, from);
        previousEnd = to;
        covered += to - from + 1;
    }
    EXPECT_EQ(covered, summary.levels);

    // Each entry is a query counting the rows that break one rule, paired with the label printed
    // when the count is not zero.
    const struct {
        const char* what;
        const char* sql;
    } violations[] = {
        {"text on events other than A and N",
         "select count(*) from NOVELY where HZACATEK > 0 and DRUH_ZMENY not in ('A', 'N')"},
        {"acts without exactly one A event",
         "select count(*) from KODEXY Z where (select count(*) from NOVELY N where N.KODEX=Z.ID "
         "and N.DRUH_ZMENY='A') <> 1"},
        {"events naming no existing act",
         "select count(*) from NOVELY N where not exists (select 1 from KODEXY Z where "
         "Z.ID=N.NOVELA)"},
        {"wordings whose first wording does not name itself",
         "select count(*) from USTANOVENI U where not exists (select 1 from USTANOVENI P where "
         "P.ID=U.PREDCHUDCE and P.PREDCHUDCE=P.ID and P.CESTA=U.CESTA and P.KODEX=U.KODEX)"},
        {"levels of a version naming another act's wording",
         "select count(*) from NOVELY N, HLADINY H, USTANOVENI U where H.ID between N.HZACATEK "
         "and N.HKONEC and U.ID=H.USTANOVENI and U.KODEX<>N.KODEX"},
        {"symbolic dates without display text",
         "select count(*) from NOVELY N where N.UCINNOSTOD >= '2100-01-01' and not exists "
         "(select 1 from CUCINNOST C where C.DATUM=N.UCINNOSTOD)"},
        {"links to no level",
         "select count(*) from ODKAZY O where not exists (select 1 from "
         "HLADINY H where H.ID=O.KAM)"},
        {"abbreviations the reader cannot hold",
         "select count(*) from CPERIODIKA where char_length(ZKRATKA) > 5"},
    };
    // Every rule must count zero rows; the label names the broken rule in the failure message.
    for (const auto& v : violations) EXPECT_EQ(r.scalar(QString::fromLatin1(v.sql)), 0) << v.what;
}

TEST_F(SyntheticTest, HasEveryKindOfDataTheBenchmarksNeed) {
    DataReader r(path);
    // Each query counts rows of one kind the benchmarks use; any zero count means the generator
    // left that kind out.
    const struct {
        const char* what;
        const char* sql;
    } presences[] = {
        {"first texts", "select count(*) from NOVELY where DRUH_ZMENY='A' and HZACATEK > 0"},
        {"amendments", "select count(*) from NOVELY where DRUH_ZMENY='N'"},
        {"corrections", "select count(*) from NOVELY where DRUH_ZMENY='O'"},
        {"consolidated texts", "select count(*) from NOVELY where DRUH_ZMENY='P'"},
        {"repeals", "select count(*) from NOVELY where DRUH_ZMENY='Z'"},
        {"repeals on a symbolic date",
         "select count(*) from NOVELY where DRUH_ZMENY='Z' and UCINNOSTOD >= '2100-01-01'"},
        {"amendments in two parts", "select count(*) from NOVELY where FAZE=2"},
        {"acts without text", "select count(*) from NOVELY where DRUH_ZMENY='A' and HZACATEK=0"},
        {"amending acts without text",
         "select count(*) from KODEXY Z, NOVELY N where Z.NOVELA=1 and N.KODEX=Z.ID and "
         "N.DRUH_ZMENY='A' and N.HZACATEK=0"},
        {"amending acts with text",
         "select count(*) from KODEXY Z, NOVELY N where Z.NOVELA=1 and N.KODEX=Z.ID and "
         "N.DRUH_ZMENY='A' and N.HZACATEK>0"},
        {"changed wordings", "select count(*) from USTANOVENI where PREDCHUDCE<>ID"},
        {"implementing acts", "select count(*) from PROVADI"},
        {"links", "select count(*) from ODKAZY"},
        {"acts outside the default filter", "select count(*) from KODEXY where PERIODIKUM=4"},
        {"the editorial area", "select count(*) from SADY where NAZEV='Redakční sada'"},
        {"a release", "select count(*) from GENEZE"},
        {"tips", "select count(*) from TIPTRIK"},
    };
    // Decoded as UTF-8 because the editorial area's name holds characters outside Latin-1.
    for (const auto& p : presences) EXPECT_GT(r.scalar(QString::fromUtf8(p.sql)), 0) << p.what;
    // Exactly four periodicals, the fourth being the one that puts acts outside the default
    // filter.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from CPERIODIKA")), 4);
}

// The word index holds exactly the words of every level's decoded text, each at its offset,
// with a block that stays inside the level's version.
TEST_F(SyntheticTest, IndexesEveryWordOfEveryLevel) {
    DataReader r(path);
    // Version level ranges sorted by start, so upper_bound below can find the version holding a
    // level.
    std::vector<std::pair<qint64, qint64>> versions;
    for (const QString& range : r.rows(QStringLiteral(
             "select HZACATEK, HKONEC from NOVELY where HZACATEK > 0 order by HZACATEK")))
        versions.emplace_back(range.section(QLatin1Char('|'), 0, 0).toLongLong(),
                              range.section(QLatin1Char('|'), 1, 1).toLongLong());

    // Expected entries keyed by (level ID, word offset in the decoded text), each mapped to the
    // word's stored key.
    std::map<std::pair<qint32, qint32>, QByteArray> expected;
    db::Statement levels(r.transaction());
    levels.execute(QStringLiteral(
        "select H.ID, U.TEXT from HLADINY H join USTANOVENI U on U.ID=H.USTANOVENI"));
    while (levels.next()) {
        QByteArray stored = levels.getBlob(1);
        // A stored text lacking a closing CR LF gets one before decoding, so the offsets are taken
        // from the text as the reader decodes it.
        if (!stored.endsWith("\r\n")) stored += "\r\n";
        const QString text = viewer::decodeStoredText(stored);
        search::WordScanner words(text);
        while (words.next())
            expected[{static_cast<qint32>(levels.getInt(0)), static_cast<qint32>(words.start())}] =
                storedWordKey(words.word());
    }

    std::map<std::pair<qint32, qint32>, QByteArray> indexed;
    db::Statement lists(r.transaction());
    lists.execute(QStringLiteral("select SLOVO, VYSKYTY from VYSKYTY"));
    while (lists.next()) {
        // The word is converted to code page 1250 bytes so it compares with the keys from
        // storedWordKey.
        const QByteArray word = toCp1250(lists.getString(0));
        for (const Occurrence& e : decompressOccurrences(lists.getBlob(1))) {
            indexed[{e.idh, e.offset}] = word;
            // Searching for (idh, LLONG_MAX) returns the first version starting after the level;
            // the one before it holds the level, e.g. versions (1,7),(8,14) and idh 9 give end,
            // and prev is (8,14).
            const auto version = std::upper_bound(versions.begin(), versions.end(),
                                                  std::pair<qint64, qint64>(e.idh, LLONG_MAX));
            // A level below the first version's start would leave no version to hold it.
            ASSERT_NE(version, versions.begin());
            // The block idh − before .. idh + after must stay within the version's level range.
            EXPECT_GE(e.idh - e.before, std::prev(version)->first) << e.idh;
            EXPECT_LE(e.idh + e.after, std::prev(version)->second) << e.idh;
        }
    }
    // Guards against both maps being trivially small or empty; 300 acts yield more than 100000
    // words.
    EXPECT_GT(expected.size(), 100000u);
    // Both maps must have the same keys and the same word under each key.
    EXPECT_TRUE(indexed == expected);
}

TEST_F(SyntheticTest, MostOccurrencesAreOfWordsTheDictionaryKnows) {
    DataReader r(path);
    const qint64 all = r.scalar(QStringLiteral("select sum(POCET) from VYSKYTY"));
    const qint64 known = r.scalar(QStringLiteral(
        "select sum(POCET) from VYSKYTY V where exists (select 1 from SLOVNIK S where "
        "S.SLOVO=V.SLOVO)"));
    EXPECT_EQ(all, summary.occurrences);
    // More than 60 % of occurrences must be of dictionary words, checked in integers as known·10 >
    // all·6: of 1000 occurrences at least 601 must be known.
    EXPECT_GT(known * 10, all * 6) << known << " of " << all;
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from SLOVNIK")), summary.wordForms);
}

TEST_F(SyntheticTest, ProvisionsPassTheReadersCheck) {
    // Collects every line the checker writes and drops separators, so any collected line is a
    // finding.
    struct Log : viewer::tchecklog {
        QStringList lines;
        void line(const QString& text) override { lines << text; }
        void separator() override {}
    } log;
    // The predicate passed accepts every ID.
    viewer::tprovisionchecker checker(log, [](qint32) { return true; });
    DataReader r(path);
    db::Statement st(r.transaction());
    st.execute(QStringLiteral("select ID, TEXT, FORMAT from USTANOVENI"));
    while (st.next()) {
        const QByteArray text = st.getBlob(1);
        const QByteArray format = st.getBlob(2);
        // Each wording is checked under the label "IDU=n" together with its numeric ID, text and
        // format blobs.
        checker.check(QStringLiteral("IDU=%1").arg(st.getInt(0)), static_cast<qint32>(st.getInt(0)),
                      text, format);
    }
    // On failure only the first six lines are printed.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.mid(0, 6).join(QLatin1Char('\n')).toStdString();
}

// Synthetic data is as clean as a publisher's: the whole self-check of test mode, which labels
// every provision and follows every link of every version on that version's day, finds
// nothing. Links cite only acts in force when the citing wording takes effect, and lead to
// every version of the target.
TEST_F(SyntheticTest, PassesTheSelfCheckWithoutFindings) {
    TestEnv env;
    // Runs the full self-check over the suite's directory and returns the protocol text, written
    // to a file under the test environment.
    const QString protocol = runSelfCheck(dir->path(), env.path(QStringLiteral("protokol.txt")));
    const QStringList findings = protocolFindings(protocol);
    EXPECT_TRUE(findings.isEmpty())
        << findings.size()
        << " findings, the first: " << findings.mid(0, 5).join(QLatin1Char('\n')).toStdString();
    // A separate check from the findings: the protocol must also report zero exceptions.
    EXPECT_TRUE(protocol.contains(QStringLiteral("*** POČET EXCEPTIONS: 0 ***")));
    DataReader r(path);
    // The links the self-check followed are there to be followed: some of every direction
    // that can be, and the headings are labelled.
    EXPECT_GT(r.scalar(QStringLiteral("select count(*) from ODKAZY where SMER<>2")), 50);
    // Every wording whose kind is not 'O' must carry a non-blank NAZEV.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from USTANOVENI where DRUHTEXTU<>'O' and "
                                      "(NAZEV is null or trim(NAZEV)='')")),
              0);
}

// The later state an update brings: every row of the collection stays as it was under its
// identifier, and after them come the share of changed acts asked for (amendments of existing
// acts, their amending acts, a new act with text, a new release); the result still passes the
// self-check.
TEST_F(SyntheticTest, ALaterStateKeepsEveryEarlierRowAndChangesTheShareAsked) {
    TestEnv env;
    const QString later = env.path(QStringLiteral("later/PREDPISY.FDB"));
    QDir().mkpath(env.path(QStringLiteral("later")));
    // Same seed and act count as the suite's collection with a share of 10, which with 300 acts
    // gives the 30 changed acts counted below.
    const SyntheticSummary changed = generateSyntheticLater(later, 7, kActs, 10);
    DataReader before(path);
    DataReader after(later);
    for (const char* table : {"KODEXY", "NOVELY", "HLADINY", "USTANOVENI", "ODKAZY", "PROVADI"}) {
        SCOPED_TRACE(table);
        // Every row up to the earlier maximum ID must be identical in all columns, so earlier rows
        // keep both their identifiers and contents.
        const qint64 last =
            before.scalar(QStringLiteral("select max(ID) from %1").arg(QLatin1String(table)));
        const QString sql = QStringLiteral("select * from %1 where ID <= %2 order by ID")
                                .arg(QLatin1String(table))
                                .arg(last);
        EXPECT_EQ(after.digest(sql), before.digest(sql));
    }
    // 30 acts change: 29 existing acts gain an amendment from one of three new amending acts,
    // and one new act comes with its first text.
    const qint64 lastEvent = before.scalar(QStringLiteral("select max(ID) from NOVELY"));
    // Three new amending acts plus one new act with text make 304 acts.
    EXPECT_EQ(changed.acts, kActs + 4);
    EXPECT_EQ(after.scalar(QStringLiteral("select count(*) from KODEXY")), kActs + 4);
    EXPECT_EQ(after.scalar(QStringLiteral("select count(distinct KODEX) from NOVELY where ID > %1 "
                                          "and DRUH_ZMENY='N' and KODEX <= %2")
                               .arg(lastEvent)
                               .arg(kActs)),
              29);
    // Thirty new events with text: the 29 amendments plus the new act's first text.
    EXPECT_EQ(after.scalar(QStringLiteral("select count(*) from NOVELY where ID > %1 and "
                                          "HZACATEK > 0")
                               .arg(lastEvent)),
              30);
    // A second release follows the first.
    EXPECT_EQ(after.scalar(QStringLiteral("select max(KATNUM) from GENEZE")), 2);
    EXPECT_GT(changed.words, 0);

    // The later state must pass the same self-check without findings.
    const QString protocol =
        runSelfCheck(env.path(QStringLiteral("later")), env.path(QStringLiteral("protokol.txt")));
    const QStringList findings = protocolFindings(protocol);
    EXPECT_TRUE(findings.isEmpty())
        << findings.size()
        << " findings, the first: " << findings.mid(0, 5).join(QLatin1Char('\n')).toStdString();
}

}  // namespace
