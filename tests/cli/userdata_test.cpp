// kodex-cli backup, restore and notes over the data module's collection, for the user running
// the command: the program's own messages, the conflict question answered No or, with
// --replace, Yes, the notes listing, and a file that is no backup.
#include <gtest/gtest.h>

#include <QProcess>

#include "clirun.h"
#include "collection.h"
#include "core/databases.h"
#include "core/startup.h"
#include "support/testenv.h"
#include "userdata/bookmarks.h"
#include "userdata/notes.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using clitest::tresult;

class UserDataCommandTest : public ::testing::Test {
  protected:
    void SetUp() override { fixture::writeCollection(env_.path(u"data"_s)); }

    QString data() const { return u"-d="_s + env_.path(u"data"_s); }

    // Writes through the engine into the profile kodex-cli made, as the user it runs for.
    void withUserData(const std::function<void(userdata::tnotes&, userdata::tbookmarks&)>& work) {
        const tstartup startup = tstartup::compute({data()});
        db::Database profile;
        profile.open(env_.path(u"data/PROFILES.FDB"_s), defaultCredentials());
        db::Transaction tr(profile);
        tr.start();
        const int uid = identifyUser(tr, startup.userName);
        tr.commit();
        userdata::tnotes notes(profile, uid);
        userdata::tbookmarks bookmarks(profile, uid);
        work(notes, bookmarks);
    }

    TestEnv env_;
};

TEST_F(UserDataCommandTest, BackupRestoreAndTheNotesListing) {
    const QString file = env_.path(u"zaloha.fdb"_s);
    tresult r = clitest::runCli({u"backup"_s, data(), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              u"Zálohování uživatelských dat proběhlo v pořádku\n\n0  uživatelských "
              "poznámek\n0  záložek\n"_s);

    withUserData([](userdata::tnotes& notes, userdata::tbookmarks& bookmarks) {
        const userdata::tnotekey key{7, u"par1"_s};
        notes.openOrCreate(key, u"1/2000 Sb., § 1"_s);
        // A tab inside the text becomes a blank on the listing's line.
        notes.save(key,
                   "{\\rtf1\\ansi\\ansicpg1250 Prvn\\'ed\\tab \\'f8\\'e1dek\\par druh\\'fd\\par}");
        bookmarks.set(4, 7, u"Čtyři"_s, u"par1"_s);
    });
    r = clitest::runCli({u"notes"_s, data()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList cells = r.out.trimmed().split(u'\t');
    ASSERT_EQ(cells.size(), 5) << r.out.toStdString();
    EXPECT_EQ(cells[0], u"7"_s);
    EXPECT_EQ(cells[1], u"par1"_s);
    EXPECT_EQ(cells[2], u"1/2000 Sb., § 1"_s);
    EXPECT_EQ(cells[3].size(), 19);  // yyyy-MM-dd HH:mm:ss
    EXPECT_EQ(cells[4], u"První řádek"_s);

    r = clitest::runCli({u"backup"_s, data(), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"1  uživatelských poznámek\n1  záložek"_s)) << r.out.toStdString();

    // The note is there: No without --replace, Yes with it.
    r = clitest::runCli({u"restore"_s, data(), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(u"Dotaz: Chcete přepsat uživatelskou poznámku \"1/2000 Sb., § 1\""_s));
    EXPECT_TRUE(r.err.contains(u"Odpověď: Ne"_s));
    EXPECT_TRUE(r.out.contains(u"0  uživatelských poznámek\n0  záložek"_s)) << r.out.toStdString();
    r = clitest::runCli({u"restore"_s, data(), file, u"--replace"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Odpověď: Ano"_s));
    EXPECT_TRUE(r.out.contains(u"1  uživatelských poznámek\n0  záložek"_s)) << r.out.toStdString();
}

TEST_F(UserDataCommandTest, AFileThatIsNoBackupIsRefused) {
    const QString file = env_.writeFile(u"zaloha.fdb"_s, "nic");
    const tresult r = clitest::runCli({u"restore"_s, data(), file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(u"Chyba: Soubor "_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Uživatelská data nebyla změněna."_s));
    EXPECT_EQ(clitest::runCli({u"restore"_s, data()}).code, 2);
    EXPECT_EQ(clitest::runCli({u"notes"_s, data(), u"navic"_s}).code, 2);
}

// The real program, a QCoreApplication, reads the notes' RTF for the listing too.
TEST_F(UserDataCommandTest, TheProgramListsNotes) {
    ASSERT_EQ(clitest::runCli({u"notes"_s, data()}).code, 0);
    withUserData([](userdata::tnotes& notes, userdata::tbookmarks&) {
        notes.openOrCreate({7, u"par2"_s}, u"§ 2"_s);
        notes.save({7, u"par2"_s}, "{\\rtf1 {\\b Tu\\u269?n\\u283? }a dal\\u353?\\'ed\\par}");
    });
    QProcess process;
    process.start(QStringLiteral(KODEX_CLI), {u"notes"_s, data()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.endsWith(u"\tTučně a dalš\u00ed\n"_s)) << out.toStdString();
}

}  // namespace
