// Backup and restore over real profiles and backup files: the counts, the merge of notes with
// a question per conflict and of bookmarks keeping assigned slots, a restore for another user,
// and files that are no backup, all of which change nothing.
#include <gtest/gtest.h>

#include <QFile>

#include "core/databases.h"
#include "support/testenv.h"
#include "userdata/backup.h"
#include "userdata/bookmarks.h"
#include "userdata/notes.h"
#include "userdatadb.h"

namespace kodex::userdata {
namespace {

using testing::bookmarkRows;
using testing::noteRows;

// Each test gets a fresh env_ folder for its backup files but shares one profile database, built
// once; the constructor empties its ZALOZKY and POZNAMKY tables for every user, so each test
// starts with no notes or bookmarks.
class Backup : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { databases(); }
    Backup() : profile_(databases().profile) {
        testing::execute(profile_, QStringLiteral("delete from ZALOZKY"));
        testing::execute(profile_, QStringLiteral("delete from POZNAMKY"));
    }
    static list::testing::tlistdatabases& databases() {
        // Built on first use and never deleted, so the same databases serve every test of the
        // process; the builder callback adds nothing to them.
        static list::testing::tlistdatabases* shared =
            new list::testing::tlistdatabases([](datagen::DataBuilder&) {});
        return *shared;
    }
    QString file(const QString& name) const { return env_.path(name); }

    // User 1: two notes and bookmarks 2 and 5 (slot 8 used once and cleared).
    void fillUserOne() {
        // Notes are keyed by a KODEX number and a path; the second note gets a title but no saved
        // text.
        tnotes notes(profile_, 1);
        notes.openOrCreate({10, QStringLiteral("par1")}, QStringLiteral("§ 1"));
        notes.save({10, QStringLiteral("par1")}, QByteArray("{\\rtf1 jedna\\par}"));
        notes.openOrCreate({11, QStringLiteral("par2")}, QStringLiteral("§ 2"));
        tbookmarks bookmarks(profile_, 1);
        bookmarks.set(2, 10, QStringLiteral("Dvě"), QStringLiteral("par1"));
        bookmarks.set(5, 11, QStringLiteral("Pět"), QStringLiteral("par2"));
        // Setting and then clearing slot 8 leaves a row with nulls, as the bookmark tests show,
        // and the backup must not count that row.
        bookmarks.set(8, 12, QStringLiteral("Osm"), QStringLiteral("par8"));
        bookmarks.clear(8);
    }

    TestEnv env_;
    db::Database& profile_;
};

TEST_F(Backup, AUserWithNothingGivesAValidEmptyBackup) {
    const tbackupcounts counts = backupUserData(profile_, 1, file(QStringLiteral("prazdna.fdb")));
    // The message lists the counts with two spaces after each number and CRLF line ends.
    EXPECT_EQ(backupMessage(counts),
              QStringLiteral("Zálohování uživatelských dat proběhlo v pořádku\r\n\r\n0  "
                             "uživatelských poznámek\r\n0  záložek"));
    // The restore accepts only a file of exactly the two tables: it restores as nothing.
    const tbackupcounts restored = restoreUserData(profile_, 1, file(QStringLiteral("prazdna.fdb")),
                                                   [](const QString&) { return true; });
    EXPECT_EQ(restored.notes, 0);
    EXPECT_EQ(restored.bookmarks, 0);
}

TEST_F(Backup, RestoringIntoTheSameProfileAsksPerNoteAndKeepsAssignedSlots) {
    fillUserOne();
    const tbackupcounts counts = backupUserData(profile_, 1, file(QStringLiteral("z.fdb")));
    EXPECT_EQ(counts.notes, 2);
    EXPECT_EQ(counts.bookmarks, 2);  // the cleared slot 8 is not saved
    const std::vector<QString> notesBefore = noteRows(profile_);
    const std::vector<QString> bookmarksBefore = bookmarkRows(profile_);
    std::vector<QString> questions;
    // Every question is answered no: both notes already exist for user 1, so nothing is
    // overwritten, and bookmarks 2 and 5 are assigned, so none is restored.
    const tbackupcounts restored =
        restoreUserData(profile_, 1, file(QStringLiteral("z.fdb")), [&](const QString& q) {
            questions.push_back(q);
            return false;
        });
    EXPECT_EQ(restored.notes, 0);
    EXPECT_EQ(restored.bookmarks, 0);
    // There is one question per conflicting note and none for bookmarks.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].startsWith(
        QStringLiteral("Chcete přepsat uživatelskou poznámku \"§ 1\"\r\n - vytvořeno: ")));
    EXPECT_TRUE(questions[0].contains(
        QStringLiteral("\r\n\r\nuživatelskou poznámkou \"§ 1\" ze zálohy?\r\n")));
    EXPECT_EQ(noteRows(profile_), notesBefore);
    EXPECT_EQ(bookmarkRows(profile_), bookmarksBefore);
    EXPECT_EQ(restoreMessage(restored),
              QStringLiteral("Obnovení uživatelských dat ze zálohy proběhlo v pořádku\r\n\r\n0  "
                             "uživatelských poznámek\r\n0  záložek"));

    // Yes overwrites the note with the backup's text.
    tnotes notes(profile_, 1);
    // The note is changed first, so the restore must actually write the backup's text back.
    notes.save({10, QStringLiteral("par1")}, QByteArray("{\\rtf1 změněno\\par}"));
    const tbackupcounts again = restoreUserData(profile_, 1, file(QStringLiteral("z.fdb")),
                                                [](const QString&) { return true; });
    // Answered yes, both conflicting notes count as restored.
    EXPECT_EQ(again.notes, 2);
    EXPECT_EQ(notes.load({10, QStringLiteral("par1")})->text, QByteArray("{\\rtf1 jedna\\par}"));
}

TEST_F(Backup, RestoringForAnotherUserInsertsEverythingAndFillsClearedSlots) {
    fillUserOne();
    backupUserData(profile_, 1, file(QStringLiteral("z.fdb")));
    // User 2 used slot 5 once and cleared it, and has slot 2 assigned.
    tbookmarks theirs(profile_, 2);
    // A slot that was set and then cleared keeps a null row, which the restore may fill; an
    // assigned slot is left alone.
    theirs.set(5, 99, QStringLiteral("Jejich"), QStringLiteral("x"));
    theirs.clear(5);
    theirs.set(2, 98, QStringLiteral("Jejich dvě"), QStringLiteral("y"));
    const tbackupcounts counts =
        restoreUserData(profile_, 2, file(QStringLiteral("z.fdb")), [](const QString&) {
            ADD_FAILURE() << "no conflict expected";
            return false;
        });
    EXPECT_EQ(counts.notes, 2);
    // Only one bookmark is restored: slot 5 takes "Pět" from the backup, while slot 2 keeps user
    // 2's own bookmark.
    EXPECT_EQ(counts.bookmarks, 1);
    // The restore wrote through the profile and not through this object, so it is reloaded before
    // reading.
    theirs.reload();
    EXPECT_EQ(theirs.slot(5).name, QStringLiteral("Pět"));
    EXPECT_EQ(theirs.slot(2).name, QStringLiteral("Jejich dvě"));
    tnotes notes(profile_, 2);
    notes.reload();
    EXPECT_EQ(notes.index().size(), 2u);
    EXPECT_EQ(notes.load({10, QStringLiteral("par1")})->text, QByteArray("{\\rtf1 jedna\\par}"));
    // User 1's rows are as they were.
    tnotes mine(profile_, 1);
    mine.reload();
    EXPECT_EQ(mine.index().size(), 2u);
}

TEST_F(Backup, AFailedRestoreWritesNothing) {
    fillUserOne();
    backupUserData(profile_, 1, file(QStringLiteral("z.fdb")));
    // User 3 has one of the notes: the restore inserts the other first, then fails at the
    // question about this one.
    tnotes theirs(profile_, 3);
    theirs.openOrCreate({11, QStringLiteral("par2")}, QStringLiteral("jejich"));
    const std::vector<QString> before = noteRows(profile_);
    try {
        // The thrown db::Error must come out of restoreUserData with its text kept and the closing
        // sentence added, and the insert made before it must be undone.
        restoreUserData(profile_, 3, file(QStringLiteral("z.fdb")), [](const QString&) -> bool {
            throw db::Error(QStringLiteral("disk je plný"));
        });
        ADD_FAILURE() << "the restore should fail";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("disk je plný")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Uživatelská data nebyla změněna.")));
    }
    EXPECT_EQ(noteRows(profile_), before);
}

TEST_F(Backup, FilesThatAreNoBackupChangeNothing) {
    fillUserOne();
    const std::vector<QString> notesBefore = noteRows(profile_);
    const std::vector<QString> bookmarksBefore = bookmarkRows(profile_);
    // Backups made by hand: a table too many, keys left null, a path longer than a profile's.
    const auto makeBackup = [&](const QString& name, const QStringList& statements) {
        db::Database backup;
        backup.create(file(name), defaultCredentials());
        db::Transaction tr(backup);
        tr.start();
        for (const QString& sql : statements) {
            db::executeImmediate(tr, sql);
            tr.commitRetaining();
        }
        tr.commit();
    };
    // CESTA here allows 200 characters, so a backup can hold a path longer than a profile accepts.
    const QString notesTable = QStringLiteral(
        "create table POZNAMKY (KODEX INTEGER, CESTA VARCHAR(200), NAZEV VARCHAR(180), TEXT "
        "BLOB, VYTVORENI TIMESTAMP, ZMENA TIMESTAMP, X INTEGER, Y INTEGER, Z INTEGER)");
    const QString bookmarksTable = QStringLiteral(
        "create table ZALOZKY (ID INTEGER, KODEX INTEGER, CESTA VARCHAR(200), NAZEV VARCHAR(80), "
        "X INTEGER, Y INTEGER, Z INTEGER)");
    makeBackup(QStringLiteral("navic.fdb"),
               {notesTable, bookmarksTable, QStringLiteral("create table USERS (UID INTEGER)")});
    makeBackup(QStringLiteral("nuly.fdb"),
               {notesTable, bookmarksTable,
                QStringLiteral("insert into POZNAMKY (KODEX, CESTA) values (20, 'par1')"),
                QStringLiteral("insert into POZNAMKY (KODEX, CESTA) values (null, 'par2')")});
    // A path of 200 'p' characters, which the check reports with its length.
    makeBackup(QStringLiteral("cesta.fdb"),
               {notesTable, bookmarksTable,
                QStringLiteral("insert into POZNAMKY (KODEX, CESTA) values (20, '%1')")
                    .arg(QString(200, QLatin1Char('p')))});
    makeBackup(QStringLiteral("zalozka.fdb"),
               {notesTable, bookmarksTable,
                QStringLiteral("insert into ZALOZKY (ID, KODEX, CESTA) values (1, null, 'par1')")});
    makeBackup(QStringLiteral("sloupce.fdb"),
               {QStringLiteral("create table POZNAMKY (KODEX INTEGER)"), bookmarksTable});
    // This file is plain text, not a database at all.
    env_.writeFile(QStringLiteral("text.fdb"), QByteArray("Toto není databáze.\n"));
    struct tcase {
        const char* file;
        const char* why;
    };
    // Each case pairs a file with a fragment of its error; chybi.fdb is never created, and nullptr
    // stands for the profile itself.
    const tcase cases[] = {
        {"navic.fdb",
         "záloha musí obsahovat právě tabulky POZNAMKY a ZALOZKY, soubor obsahuje: "
         "POZNAMKY, USERS, ZALOZKY."},
        {"nuly.fdb", "poznámka bez předpisu nebo bez cesty."},
        {"cesta.fdb", "cesta poznámky je delší než 80 znaků (200 znaků)."},
        {"zalozka.fdb", "záložka bez čísla, předpisu nebo cesty."},
        {"sloupce.fdb", "nejde o zálohu uživatelských dat."},
        {"text.fdb", "nejde o zálohu uživatelských dat (databázi Firebird)."},
        {"chybi.fdb", "soubor neexistuje."},
        // The profile itself holds the tables of every user.
        {nullptr, "záloha musí obsahovat právě tabulky POZNAMKY a ZALOZKY"},
    };
    for (const tcase& c : cases) {
        const QString path = c.file ? file(QLatin1String(c.file))
                                    : databases().dir.filePath(QStringLiteral("PROFILES.FDB"));
        try {
            restoreUserData(profile_, 1, path, [](const QString&) { return true; });
            ADD_FAILURE() << (c.file ? c.file : "profile") << " was restored";
        } catch (const db::Error& e) {
            // Every refusal shares the same frame: it starts with "Soubor ", gives the reason, and
            // ends by saying that nothing changed.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Soubor ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Uživatelská data nebyla změněna.")));
        }
        // The rows are compared after every case, whether it threw or not.
        EXPECT_EQ(noteRows(profile_), notesBefore) << (c.file ? c.file : "profile");
        EXPECT_EQ(bookmarkRows(profile_), bookmarksBefore) << (c.file ? c.file : "profile");
    }
}

TEST_F(Backup, AFailedBackupKeepsTheFileItWasToReplace) {
    fillUserOne();
    // An older file sits at the target, and its content must survive both failed backups.
    const QString target = env_.writeFile(QStringLiteral("stara.fdb"), QByteArray("stará záloha"));
    // The profile cannot be the target.
    EXPECT_THROW(
        backupUserData(profile_, 1, databases().dir.filePath(QStringLiteral("PROFILES.FDB"))),
        db::Error);
    // A folder in the way of the work file makes the creation fail.
    QDir().mkpath(target + QStringLiteral(".part/x"));
    // With the work path blocked, the backup throws before the old file is replaced, so its bytes
    // are unchanged.
    EXPECT_THROW(backupUserData(profile_, 1, target), db::Error);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("stará záloha"));
}

// Accepted names have no extension, or .fdb in any letter case; any other last extension is
// refused, and a dot in a folder name does not count.
TEST(BackupFileNames, TheExtensionRule) {
    struct tcase {
        const char* name;
        bool accepted;
    };
    const tcase cases[] = {{"zaloha", true},         {"zaloha.fdb", true},
                           {"zaloha.FDB", true},     {"zaloha.Fdb", true},
                           {"zaloha.txt", false},    {"zaloha.fdb.txt", false},
                           {"/tmp/a.b/zaloha", true}};
    for (const tcase& c : cases)
        EXPECT_EQ(backupExtensionAccepted(QString::fromUtf8(c.name)), c.accepted) << c.name;
    EXPECT_EQ(backupExtensionMessage(),
              QStringLiteral("Nesprávná přípona souboru\r\nPřípona musí být .FDB"));
}

}  // namespace
}  // namespace kodex::userdata
