// kodex-cli info over the side windows' collection: the general page and the lists of an act,
// the part column, and the refusals.
#include <gtest/gtest.h>

#include "../sidewin/sidefixture.h"
#include "clirun.h"
#include "core/helpers.h"
#include "datagen/builder.h"
#include "list/datetext.h"
#include "support/testenv.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using clitest::tresult;

// The collection is written once in SetUpTestSuite and shared by every test, which only read it.
// TearDownTestSuite deletes the environment with its files.
class InfoCommandTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        fixture_ = sidewin::testing::writeSideFixture(env_->path(u"data"_s));
    }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    // The two prepends run in reverse order, so the command line becomes: info, -d=folder, then
    // the test's own arguments.
    tresult run(QStringList args) {
        args.prepend(u"-d="_s + env_->path(u"data"_s));
        args.prepend(u"info"_s);
        return clitest::runCli(args);
    }

    static inline TestEnv* env_ = nullptr;
    static inline sidewin::testing::tsidefixture fixture_;
};

TEST_F(InfoCommandTest, PrintsTheGeneralPageAndTheListsWithRows) {
    const tresult r = run({u"--date=2006-01-01"_s, u"100/2000"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.startsWith(u"Obecné\nNázev: Zákon hlavní\nČíslo: 100/2000 Sb.\nČástka: 30\n"_s))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"\nStrana: 1000 až 1010\n"_s));
    EXPECT_TRUE(r.out.contains(u"\nVe znění novely: 60/2004 Sb.\n"_s));
    EXPECT_TRUE(
        r.out.contains(u"\nČím je novelizován\nPočet novel: 4\n"
                       u"Popis  Číslo  Rok  Část  Název  Účinnost od\n"_s));
    EXPECT_TRUE(
        r.out.contains(u"\nNovela  50  2001  Část 3  Zákon, kterým se mění zákon hlavní  "_s));
    EXPECT_TRUE(r.out.contains(u"\nČím je prováděn\nPočet prováděček: 1\n"_s));
    // The repeal date goes through dateText, so the expectation follows the program's own date
    // format.
    EXPECT_TRUE(
        r.out.contains(u"\nCo zrušuje\nPočet předpisů: 1\nČíslo  Rok  Název  Zrušeno k\n"
                       u"10  1995  Zákon starý  "_s +
                       list::dateText(datagen::dayNumber(2000, 7, 1)) + u"\n"_s));
    // Empty lists are left out.
    EXPECT_FALSE(r.out.contains(u"Co novelizuje"_s));
}

TEST_F(InfoCommandTest, HidesWhatThePeriodicalFourHasNot) {
    // This is a periodical-4 act: the issue and page lines are left out, while the publication
    // date stays.
    const tresult r = run({u"5/2010 Věst."_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(u"Částka:"_s));
    EXPECT_FALSE(r.out.contains(u"Strana:"_s));
    EXPECT_TRUE(r.out.contains(u"Vydáno:"_s));
}

TEST_F(InfoCommandTest, RefusesWhatItCannotShow) {
    // Exit code 2 means the call cannot run as given: no act, or --date together with --version.
    // Exit code 1 means a well-formed call whose act or amendment is not found.
    EXPECT_EQ(run({}).code, 2);
    EXPECT_EQ(run({u"--date=2006-01-01"_s, u"--version=1"_s, u"100/2000"_s}).code, 2);
    const tresult unknown = run({u"999/2000"_s});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(u"Předpis nebyl nalezen"_s));
    // The fixture's citedA identifier is not a version of 100/2000, so the version lookup fails.
    const tresult other = run({u"--version=%1"_s.arg(fixture_.citedA), u"100/2000"_s});
    EXPECT_EQ(other.code, 1);
    EXPECT_TRUE(other.err.contains(u"Novela nebyla nalezena"_s));
}

}  // namespace
