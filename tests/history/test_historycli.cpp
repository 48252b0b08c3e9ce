// kodex-cli changes, news and history over the history tests' collection: the rows of
// HNOVINKY with their path labels, the what's-new list in date order with the events whose
// cause has no first text left out, the history of a provision with its changes, and the
// refusals of unknown versions, provisions and bad options.
#include <gtest/gtest.h>

#include "../cli/clirun.h"
#include "core/helpers.h"
#include "historyfixture.h"
#include "support/testenv.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using clitest::tresult;

class HistoryCommands : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        f_ = historytest::writeHistoryFixture(env_->path(u"data"_s));
    }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override { setTodayOverride(historytest::historyToday()); }
    void TearDown() override { setTodayOverride(0); }

    tresult run(const QString& command, QStringList args) {
        args.prepend(u"-d="_s + env_->path(u"data"_s));
        args.prepend(command);
        return clitest::runCli(args);
    }

    static inline TestEnv* env_ = nullptr;
    static inline historytest::thistoryfixture f_;
};

TEST_F(HistoryCommands, ChangesPrintsTheRowsOfTheComparison) {
    const tresult r =
        run(u"changes"_s, {u"1/2010"_s, u"--from=%1"_s.arg(f_.e1), u"--to=%1"_s.arg(f_.e2)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Změna textu\t%1\t%2\t§ 1, odst. 1\nNově vloženo\t%3\t%4\t§ 3\n"_s
                         .arg(f_.v2.level(historytest::kParagraph1))
                         .arg(f_.v1.level(historytest::kParagraph1))
                         .arg(f_.v2.level(4))
                         .arg(f_.v1.level(historytest::kSection2)));
    // The removal of § 2 names the old level and, as its counterpart, the new odst. 1.
    const tresult removed =
        run(u"changes"_s, {u"1/2010 Sb."_s, u"--from=%1"_s.arg(f_.e2), u"--to=%1"_s.arg(f_.e3)});
    ASSERT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out, u"Vypuštěno\t%1\t%2\t§ 2\n"_s.arg(f_.v2.level(historytest::kSection2))
                               .arg(f_.v3.level(historytest::kParagraph1)));
}

TEST_F(HistoryCommands, ChangesRefusesVersionsOfAnotherActAndBadOptions) {
    tresult r =
        run(u"changes"_s, {u"5/2000"_s, u"--from=%1"_s.arg(f_.e1), u"--to=%1"_s.arg(f_.e2)});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Novela nebyla nalezena"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    r = run(u"changes"_s, {u"1/2010"_s, u"--from=x"_s, u"--to=%1"_s.arg(f_.e2)});
    EXPECT_EQ(r.code, 2);
    r = run(u"changes"_s, {u"1/2010"_s, u"--to=%1"_s.arg(f_.e2), u"--bogus"_s});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(u"neznámá volba --bogus"_s)) << r.err.toStdString();
}

TEST_F(HistoryCommands, NewsListsThePeriodInDateOrder) {
    const tresult r = run(u"news"_s, {u"--from=2012-03-01"_s, u"--to=2012-03-31"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 6/2001's amendment of 10.3.2012 is missing: its cause has no first text.
    EXPECT_EQ(r.out,
              u"1.3.2012\tNový předpis\t4\t2012\tZákon o další změně\n"
              "15.3.2012\tZrušení\t5\t2000\tZákon starý\n"_s);
    // The repealed act is not among the acts the default filter shows on 31.3.2012.
    const tresult filtered =
        run(u"news"_s, {u"--from=2012-03-01"_s, u"--to=2012-03-31"_s, u"--filtered"_s});
    ASSERT_EQ(filtered.code, 0) << filtered.err.toStdString();
    EXPECT_FALSE(filtered.out.contains(u"Zákon starý"_s)) << filtered.out.toStdString();
    EXPECT_EQ(run(u"news"_s, {u"--from=2012-03-01"_s}).code, 2);
}

TEST_F(HistoryCommands, HistoryPrintsTheVersionsThatChangedTheProvision) {
    const tresult r = run(u"history"_s, {u"1/2010"_s, u"§ 1, odst. 1"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              u"Původní znění\t1\t2010\t\tZákon o historii\t1.1.2010\n"
              "\t§ 1, odst. 1\tNově vloženo\n"
              "Novela\t2\t2011\t\tZákon, kterým se mění zákon o historii\t1.7.2011\n"
              "\t§ 1, odst. 1\tZměna textu\n"
              "Novela\t4\t2012\tČást 2\tZákon o další změně\t1.1.2013\n"
              "\t§ 1, odst. 1\tZměna textu\n"_s);
    // § 3 never changed after it came: one version, no part column.
    const tresult section = run(u"history"_s, {u"1/2010"_s, u"§ 3"_s});
    ASSERT_EQ(section.code, 0) << section.err.toStdString();
    EXPECT_EQ(section.out,
              u"Novela\t2\t2011\tZákon, kterým se mění zákon o historii\t1.7.2011\n"
              "\t§ 3\tNově vloženo\n"_s);
    const tresult missing = run(u"history"_s, {u"1/2010"_s, u"§ 9"_s});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(u"Ustanovení nebylo nalezeno"_s)) << missing.err.toStdString();
}

}  // namespace
