// kodex-cli search over the search tests' collection: the counts line, the tab-separated
// occurrences, the readable blocks with their hits in guillemets, the limit warning, the scope
// of one act, and the refusals of a query without words and of bad options.
#include <gtest/gtest.h>

#include <QTextStream>

#include "cli/clicommands.h"
#include "clirun.h"
#include "core/config.h"
#include "core/helpers.h"
#include "search/searchcorpus.h"
#include "support/testenv.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using clitest::tresult;

// The corpus is written once for the suite, and every test reads the same files, so no test may
// change them.
class SearchCommandTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        corpus_ = searchtest::writeSearchCorpus(env_->path(u"data"_s));
    }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    tresult run(QStringList args) {
        args.prepend(u"-d="_s + env_->path(u"data"_s));
        args.prepend(u"search"_s);
        return clitest::runCli(args);
    }

    static inline TestEnv* env_ = nullptr;
    static inline searchtest::tcorpus corpus_;
};

TEST_F(SearchCommandTest, WritesTheCountsAndOneTabSeparatedLinePerOccurrence) {
    const tresult r = run({u"--date=2020-12-31"_s, u"--tsv"_s, u"Beta alfa"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n');
    // The output is one counts line, four occurrence lines, and the empty string that split leaves
    // after the final newline.
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], u"předpisů: 2, bloků: 2, skupin: 2"_s);
    const QStringList alfa = lines[1].split(u'\t');
    ASSERT_EQ(alfa.size(), 6);
    // Column 0 holds the act and column 1 the block; column 5 holds the matched word in upper
    // case.
    EXPECT_EQ(alfa[0].toInt(), corpus_.act);
    EXPECT_EQ(alfa[1].toInt(), corpus_.secondIdn);
    EXPECT_EQ(alfa[3], u"5"_s);  // after "§ 1" and its CR LF
    EXPECT_EQ(alfa[4], u"2"_s);
    EXPECT_EQ(alfa[5], u"ALFA"_s);
    EXPECT_EQ(lines[2].split(u'\t')[5], u"BETA"_s);
    // The third occurrence belongs to the other act, which matches the two acts in the counts
    // line.
    EXPECT_EQ(lines[3].split(u'\t')[0].toInt(), corpus_.second);
    EXPECT_EQ(lines[5], QString());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(SearchCommandTest, ShowsEachBlockWithItsHitsMarked) {
    const tresult r =
        run({u"--date=2020-12-31"_s, u"--scope=act"_s, u"--act=3/2020"_s, u"alfa beta"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Without --tsv, an empty line follows the counts. Each block then shows the act's number and
    // name, the provision's name and heading, and its text with every hit in guillemets.
    EXPECT_EQ(r.out,
              u"předpisů: 1, bloků: 1, skupin: 1\n"
              "\n"
              "3/2020 Sb. Druhý zákon\n"
              "par1\n"  // the provision's name in this collection
              "§ 1\n"
              "«alfa» «beta» kmín\n"_s)
        << r.out.toStdString();
}

TEST_F(SearchCommandTest, OptionsReachTheEngine) {
    // Each case checks only the first output line, the counts, so one table covers many options
    // without depending on the occurrences. For example, 'zákon' finds two groups plainly but none
    // with --exact. An empty argument beside 'kmín' does not make the query fail.
    const struct {
        QStringList args;
        QString first;
    } cases[] = {
        {{u"zákon"_s}, u"předpisů: 1, bloků: 1, skupin: 2"_s},
        {{u"--exact"_s, u"zákon"_s}, u"předpisů: 0, bloků: 0, skupin: 0"_s},
        {{u"fusnota"_s}, u"předpisů: 1, bloků: 1, skupin: 1"_s},
        {{u"--no-footnotes"_s, u"fusnota"_s}, u"předpisů: 0, bloků: 0, skupin: 0"_s},
        {{u"--comments"_s, u"glosa"_s}, u"předpisů: 1, bloků: 1, skupin: 1"_s},
        {{u"kmotr"_s}, u"předpisů: 0, bloků: 0, skupin: 0"_s},
        {{u"--with-amendments"_s, u"kmotr"_s}, u"předpisů: 1, bloků: 1, skupin: 1"_s},
        {{u"--all-versions"_s, u"starý"_s, u"nový"_s}, u"předpisů: 1, bloků: 2, skupin: 2"_s},
        {{u"--scope=filtered"_s, u"kmín"_s}, u"předpisů: 1, bloků: 1, skupin: 1"_s},
        {{u""_s, u"kmín"_s}, u"předpisů: 1, bloků: 1, skupin: 1"_s},
    };
    for (const auto& c : cases) {
        QStringList args = c.args;
        // --date is added to every case so the results do not depend on today's date.
        args.prepend(u"--date=2020-12-31"_s);
        const tresult r = run(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.section(u'\n', 0, 0), c.first) << c.args.join(u' ').toStdString();
    }
}

TEST_F(SearchCommandTest, WarnsWhenTheLimitCutTheResult) {
    const tresult r = run({u"--date=2020-12-31"_s, u"--tsv"_s, u"opak"_s, u"kmín"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The limit keeps 500 groups: 500 occurrence lines plus the counts line make 501 newlines. The
    // warning goes to stderr, and the exit code stays 0.
    EXPECT_TRUE(r.out.startsWith(u"předpisů: 1, bloků: 1, skupin: 500\n"_s));
    EXPECT_EQ(r.out.count(u'\n'), 501);
    EXPECT_EQ(r.err, u"Příliš mnoho vyhledaných slov - zobrazím jich pouze 500\n"_s);
}

TEST_F(SearchCommandTest, RefusesWhatCannotBeSearched) {
    // A query of punctuation alone contains no word and is refused the same way as an empty query.
    const struct {
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {{u"..."_s}, 2, u"Chyba: Musíte zadat nějaké slovo\n"_s},
        {{}, 2, u"Chyba: Musíte zadat nějaké slovo\n"_s},
        {{u"--scope=act"_s, u"alfa"_s}, 2, u"Chyba: volba --scope=act potřebuje --act=PŘEDPIS\n"_s},
        {{u"--scope=marked"_s, u"alfa"_s},
         2,
         u"Chyba: neznámý rozsah marked (lze all, filtered, act)\n"_s},
        {{u"--date=2020-13-01"_s, u"alfa"_s},
         2,
         u"Chyba: neplatné datum 2020-13-01 (očekává se RRRR-MM-DD).\n"_s},
        {{u"--scope=act"_s, u"--act=9/1999"_s, u"alfa"_s}, 1, u"Chyba: Předpis nebyl nalezen\n"_s},
        {{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 2, u"Chyba: nejvýše tři skupiny slov\n"_s},
    };
    // Every refusal leaves stdout empty; usage errors exit with 2, and an act that is not found
    // exits with 1.
    for (const auto& c : cases) {
        const tresult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(SearchCommandTest, NamesADamagedListAndGoesOn) {
    // kazisvět stands for a damaged word list in the corpus. The search names it on stderr in
    // Czech quotes and still counts the kmín hit.
    const tresult r = run({u"--date=2020-12-31"_s, u"--tsv"_s, u"kazisvět"_s, u"kmín"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(u"předpisů: 1, bloků: 1, skupin: 1\n"_s));
    EXPECT_TRUE(r.err.contains(u"„KAZISVĚT“"_s)) << r.err.toStdString();
}

}  // namespace

namespace {

TEST(SearchCommandHelp, IsListedWithItsOptions) {
    QString out, err;
    QTextStream o(&out), e(&err);
    // cli::run is called in-process with string-backed streams. The flush is needed before reading
    // out, because QTextStream buffers its output.
    EXPECT_EQ(cli::run({u"--help"_s}, o, e), 0);
    o.flush();
    EXPECT_TRUE(out.contains(u"  search    vyhledá slova v textech předpisů\n"_s));
    for (const QString& option :
         {u"--exact"_s, u"--scope="_s, u"--act="_s, u"--all-versions"_s, u"--no-footnotes"_s,
          u"--comments"_s, u"--with-amendments"_s, u"--tsv"_s})
        EXPECT_TRUE(out.contains(option)) << option.toStdString();
}

}  // namespace
