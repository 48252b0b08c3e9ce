// kodex-cli show, toc and check over the structured viewer collection: the text and the table
// of contents of a version chosen by date or identifier, the question answered with its
// default, acts that cannot be told apart, the file output in code page 1250, and the
// protocol of the self-check.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include "cli/clicommands.h"
#include "clirun.h"
#include "core/config.h"
#include "core/helpers.h"
#include "platform/cp1250.h"
#include "support/testenv.h"
#include "viewer/actsfixture.h"

using namespace kodex;

namespace {

using clitest::tresult;

// Every line ends in a bare newline here; the file-output check below rewrites each one as CR LF
// before encoding, so this one constant serves both the stream and the file comparisons.
const QString kSecondVersion = QStringLiteral(
    "ZÁKON\nze dne 1. prosince 2000\no zkouškách\n"
    "ČÁST PRVNÍ\nOBECNÁ USTANOVENÍ\n"
    "Předmět úpravy a působnost zákona o zkouškách všeho druhu\n§ 1\n"
    "(1) Zkouškou se rozumí ověření znalostí a dovedností.\n"
    "a) ústní zkouška,\n"
    "Poznámka redakce k písmenu a).\n"
    "§ 2\nOdkazy\nViz § 1, zákon o cílech, první znění, neznámý předpis, budoucí zákon a jen "
    "zpět.\n"
    "1) Poznámka pod čarou.\n");

// The acts collection is written once per suite into a static TestEnv, while options and the clock
// are reset around every test, so tests share the data but not each other's settings.
class ViewerCommandsTest : public ::testing::Test {
  protected:
    // Runs once before the first test; fixture_ keeps the identifiers that the tests put into
    // arguments, such as exams, exams2.event and goals1.event.
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        fixture_ = viewer::testing::writeActsFixture(env_->path(QStringLiteral("data")));
    }
    // Clearing the pointer after the delete keeps a later SetUpTestSuite from seeing a freed
    // environment.
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }
    // Now is pinned at 2020-12-31 8:00, which is why the question quotes 31.12.2020 and the
    // protocol's STOP line reads 31.12.2020 8:00:00 in every run.
    void SetUp() override {
        options() = toptions{};
        setTodayOverride(viewer::testing::fixtureToday());
        setNowOverride(QDateTime(QDate(2020, 12, 31), QTime(8, 0, 0)));
    }
    void TearDown() override {
        setTodayOverride(0);
        setNowOverride(QDateTime());
    }

    // The data folder goes in at index 1, right after the command name: {"show", "30/1990"}
    // becomes {"show", "-d=…/data", "30/1990"}, so args must hold at least the command.
    tresult run(QStringList args) {
        args.insert(1, QStringLiteral("-d=") + env_->path(QStringLiteral("data")));
        return clitest::runCli(args);
    }

    static inline TestEnv* env_ = nullptr;
    static inline viewer::testing::tfixture fixture_;
};

TEST_F(ViewerCommandsTest, ShowWritesTheWholeTextOfTheVersion) {
    // No question is asked for a date on which the version is in force, so nothing at all reaches
    // the error stream.
    tresult r = run({"show", "10/2000", "--date=2006-01-01"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kSecondVersion);
    EXPECT_TRUE(r.err.isEmpty());

    // The version identifier reaches the same text as the date, and the number may carry the
    // periodical abbreviation " Sb.".
    r = run({"show", "10/2000 Sb.", QStringLiteral("--version=%1").arg(fixture_.exams2.event)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kSecondVersion);

    // To a file: code page 1250 with CR LF.
    r = run({"show", QStringLiteral("#%1").arg(fixture_.exams), "--date=2006-01-01",
             "--output=" + env_->path(QStringLiteral("predpis.txt"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile written(env_->path(QStringLiteral("predpis.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The expected bytes are built by turning each \n into \r\n and then encoding to code page
    // 1250, so both the line ends and the Czech letters are compared byte for byte.
    QString crlf = kSecondVersion;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(written.readAll(), toCp1250(crlf));
}

// 30/1990 is not in force on the pinned day; the question, with its default answer Ano, goes to
// the error stream, and only the text of the version at 30.6.2005 reaches the output; the two
// blanks before each date are part of the message.
TEST_F(ViewerCommandsTest, ShowAnswersTheQuestionWithItsDefault) {
    const tresult r = run({"show", "30/1990"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("ZÁKON\no zkouškách (starý)\n"));
    EXPECT_EQ(r.err, QStringLiteral("Dotaz: Předpis není účinný k  31.12.2020\n\nChcete jej "
                                    "zobrazit k  30.6.2005 ?\nOdpověď: Ano\n"));
}

TEST_F(ViewerCommandsTest, ShowRefusesWhatItCannotOpen) {
    struct tcase {
        QStringList args;
        int code;
        QString err;
    };
    // Ambiguous or unknown acts, and a version identifier from another fixture act, end with code
    // 1; malformed options, a missing act and a depth above 9 end with code 2; in every case the
    // output stays empty.
    const tcase cases[] = {
        {{"show", "12/1998"},
         1,
         QStringLiteral("Chyba: číslo 12/1998 má více předpisů; uveďte zkratku periodika:\n"
                        "  12/1998 Sb. Zákon dvanáctý\n  12/1998 SbMS Smlouva dvanáctá\n")},
        {{"show", "99/1999"}, 1, QStringLiteral("Chyba: Předpis nebyl nalezen\n")},
        {{"show", "#9999"}, 1, QStringLiteral("Chyba: Předpis nebyl nalezen\n")},
        {{"show", "10/2000", QStringLiteral("--version=%1").arg(fixture_.goals1.event)},
         1,
         QStringLiteral("Chyba: Předpis nebyl nalezen\n")},
        {{"show", "10/2000", "--date=2006-01-01", "--version=1"},
         2,
         QStringLiteral("Chyba: volby --date a --version nelze použít zároveň\n")},
        {{"show", "10/2000", "--date=1.1.2006"},
         2,
         QStringLiteral("Chyba: neplatné datum 1.1.2006 (očekává se RRRR-MM-DD).\n")},
        {{"show"}, 2, QStringLiteral("Chyba: chybí předpis (číslo/rok nebo #identifikátor)\n")},
        {{"toc", "10/2000", "--depth=10"},
         2,
         QStringLiteral("Chyba: podrobnost obsahu je číslo 1 až 9\n")},
    };
    for (const tcase& c : cases) {
        // Each failure is labelled with the arguments of its own case.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const tresult r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        // The comparison is made on std::string so that gtest prints both messages in readable
        // form.
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Adding the abbreviation SbMS resolves the ambiguity that the first case reports.
    const tresult r = run({"show", "12/1998", "SbMS"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("PŘEDPIS\nčíslo dvanáct\n"));
}

TEST_F(ViewerCommandsTest, TocListsTheRowsAtTheDetailLevel) {
    tresult r = run({"toc", "10/2000", "--depth=9"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Indentation grows with each row's level; rows deeper than the depth the command uses are
    // left out.
    EXPECT_EQ(r.out, QStringLiteral("ZÁKON\n"
                                    "  ČÁST PRVNÍ\n"
                                    "          Předmět úpravy a působnost zákona o zkouškách "
                                    "všeho druhu\n"
                                    "            (1) Zkouškou se rozumí ověření znalostí a "
                                    "dovedností.\n"
                                    "              a) ústní zkouška,\n"
                                    "          § 2\n"));
    r = run({"toc", "10/2000"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Without --depth, only four rows are listed, fewer than at depth 9.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 4);
}

TEST_F(ViewerCommandsTest, CheckWritesTheProtocolOfTestMode) {
    // The collection has findings of every kind: the status says so.
    const tresult r = run({"check"});
    // Exit code 1 here means the protocol has findings, not that the command failed.
    ASSERT_EQ(r.code, 1) << r.err.toStdString();
    const QString separator = QString(80, QLatin1Char('-')) + QLatin1Char('\n');
    EXPECT_TRUE(r.out.startsWith(separator + QStringLiteral("*** START: 31.12.2020 ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Chyba: Chybí název ustanovení\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Obrázek ID=7 je použit vícekrát\n")));
    EXPECT_EQ(r.out.count(QStringLiteral("Odkaz se nepodařilo vybavit")), 6);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nVyužití funkcí v programu Kodex\n")));
    EXPECT_TRUE(r.out.contains(separator + QStringLiteral("Nejčastěji navštívené předpisy\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n*** STOP: 31.12.2020 8:00:00 ***\n")));
    // The progress of the steps goes to the error stream.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Otevření všech znění ... 0 %\n")));
    // The protocol ends with the exception count and a final 80-dash separator.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("*** POČET EXCEPTIONS: 0 ***\n") + separator));

    const QString path = env_->path(QStringLiteral("_protokol.txt"));
    const tresult toFile = run({"check", "--output=" + path});
    ASSERT_EQ(toFile.code, 1) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With --output, nothing reaches stdout, and the file is read back as UTF-8, not code page
    // 1250 as with show.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("Odkaz se nepodařilo")), 6);
}

}  // namespace
