// kodex-cli list: the shown acts in the export format, the orders, the file output, the
// refusals, and that nothing of the user's state is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include "cli/clicommands.h"
#include "clirun.h"
#include "collection.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/tdata.h"
#include "support/testenv.h"

using namespace kodex;

namespace {

using Result = clitest::tresult;

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataFolder = env.path(QStringLiteral("data"));
        fixture::writeCollection(dataFolder);
    }

    // The command runs inside this test process through cli::run, not as a child process.
    Result run(const QStringList& args) { return clitest::runCli(args); }

    // Each listed act is its title padded to 80 characters, then the number and year, each
    // right-aligned to width 4. For example, 586 and 1992 give " 586/1992".
    static QString line(const QString& title, int number, int year) {
        return title.leftJustified(80) + QStringLiteral("%1/%2").arg(number, 4).arg(year, 4) +
               QLatin1Char('\n');
    }

    TestEnv env;
    QString dataFolder;
};

TEST_F(CliTest, ListsTheDefaultFilterOnTheGivenDate) {
    const Result r = run({"list", "-d=" + dataFolder + "/", "--date=2020-12-31"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The default filter on 2020-12-31 shows the two acts in force that day.
    EXPECT_EQ(r.out,
              line("Občanský zákoník", 89, 2012) + line("Zákon o daních z příjmů", 586, 1992));

    // Before the new civil code: the old one is in force, the new one not yet.
    const Result before = run({"list", "-d=" + dataFolder, "--date=2013-12-31"});
    ASSERT_EQ(before.code, 0) << before.err.toStdString();
    EXPECT_EQ(before.out, line("Zákon o daních z příjmů", 586, 1992) +
                              line("Občanský zákoník (1964)", 40, 1964));
}

TEST_F(CliTest, ShowAllAndOrders) {
    // With --all every act that has a text is shown, ordered by year, newest first. "Zákon bez
    // textu" never appears.
    Result r = run({"list", "-d=" + dataFolder, "--date=2020-12-31", "--all"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, line("Budoucí zákon", 1, 2030) +
                         line("Smlouva o zvláštní účinnosti", 5, 2021) +
                         line("Věstníkový předpis", 12, 2019) + line("Občanský zákoník", 89, 2012) +
                         line("Zákon, kterým se mění zákon o daních z příjmů", 100, 2005) +
                         line("Zákon o daních z příjmů", 586, 1992) +
                         line("Občanský zákoník (1964)", 40, 1964));

    r = run({"list", "-d=" + dataFolder, "--date=2020-12-31", "--all", "--order=inazev"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList titles = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(titles.size(), 7);
    EXPECT_TRUE(titles[0].startsWith("Budoucí zákon"));
    EXPECT_TRUE(titles[1].startsWith("Občanský zákoník "));
    EXPECT_TRUE(titles[2].startsWith("Občanský zákoník (1964)"));
    EXPECT_TRUE(titles[6].startsWith("Zákon, kterým"));  // the Czech collation sorts Z after V

    // An unknown order ends with code 2, and the message names the valid order IROKD.
    r = run({"list", "-d=" + dataFolder, "--order=IBOGUS"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("IROKD"));
}

TEST_F(CliTest, OutputFileIsWrittenAsTheExportAndNothingIsSaved) {
    const QString file = env.path("seznam.txt");
    const Result r = run({"list", "-d=" + dataFolder, "--date=2020-12-31", "--output=" + file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With --output nothing goes to standard output. The file ends its lines with CR LF, unlike
    // the "\n" of standard output.
    EXPECT_TRUE(r.out.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, (QStringLiteral("Občanský zákoník").leftJustified(80) + "  89/2012\r\n" +
                      QStringLiteral("Zákon o daních z příjmů").leftJustified(80) + " 586/1992\r\n")
                         .toUtf8());

    // The profile database is opened directly. Empty FILTR, CONFIG and VYBRANE tables and one
    // USERS row show the list saved no user state.
    db::Database profile;
    profile.open(dataFolder + "/PROFILES.FDB", {"SYSDBA", "quillbark"});
    db::Transaction tr(profile);
    tr.start();
    db::Statement st(tr);
    for (const char* table : {"FILTR", "CONFIG", "VYBRANE"}) {
        st.execute(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.getInt(0), 0) << table;
    }
    st.execute("select count(*) from USERS");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getInt(0), 1);
}

TEST_F(CliTest, RefusalsEndWithACzechMessage) {
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // The folder exists because it holds one file, but it has no PREDPISY.FDB.
    const QString empty = env.path("empty");
    env.writeFile("empty/readme.txt", "x");
    // Data problems end with code 1 and usage mistakes with code 2. An empty argument list prints
    // the usage text.
    const std::vector<Case> cases = {
        {{"list", "-d=" + env.path("nowhere")}, 1, "neexistuje"},
        {{"list", "-d=" + empty}, 1, "PREDPISY.FDB"},
        {{"list", "-d=" + dataFolder, "--date=2020-13-01"}, 2, "neplatné datum"},
        {{"list", "-d=" + dataFolder, "--bogus"}, 2, "neznámá volba"},
        {{"frobnicate"}, 2, "neznámý příkaz"},
        {{}, 2, "Použití"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("list"));

    // Root ignores the folder's permissions, so the read-only case runs only for other users.
    if (::geteuid() != 0) {
        QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner);
        const Result r = run({"list", "-d=" + dataFolder});
        // Write permission is restored right after the run, so the folder can still be cleaned up.
        QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("nelze")) << r.err.toStdString();
    }
}

TEST_F(CliTest, RunsBesideAProgramThatHasTheDatabasesOpen) {
    // This process holds the data and profile databases open the way the program does; the
    // command-line tool, a second process of the same user, reads them at the same time.
    tscriptedinteraction interaction(false);
    const tstartup s = tstartup::compute({"-d=" + dataFolder});
    list::Tdata data(s, interaction);
    ASSERT_TRUE(data.create()) << data.failure().toStdString();
    QProcess cli;
    // The command runs as a separate process while this process holds the databases open through
    // data.create().
    cli.start(QStringLiteral(KODEX_CLI), {"list", "-d=" + dataFolder, "--date=2020-12-31"});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()),
              line("Občanský zákoník", 89, 2012) + line("Zákon o daních z příjmů", 586, 1992));
}

}  // namespace
