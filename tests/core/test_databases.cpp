// The profile and temporary databases as a start makes them: a profile whose creation fails
// half-way leaves nothing that would lock the user out, an existing profile is never touched,
// and the temporary databases of runs that died are removed while those of live runs stay.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/databases.h"
#include "platform/os.h"

namespace kodex {
namespace {

const db::Credentials kCreds{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The real system, but renaming fails with the chosen error.
class tfailingrename : public toswrapper {
  public:
    int renameError = 0;
    int renameNoReplace(const QString& from, const QString& to) override {
        return renameError != 0 ? renameError : toswrapper::renameNoReplace(from, to);
    }
};

TEST(ProfileDatabase, ACreationThatFailsHalfWayLeavesNothingAndTheNextStartCreatesIt) {
    struct tcase {
        const char* what;
        bool failInSchema;  // else the rename into place fails
        const char* reason;
    };
    const tcase cases[] = {
        {"the disk fills while the schema is written", true, "No space left on device"},
        {"the finished profile cannot be renamed into place", false, std::strerror(EIO)},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString location = dir.filePath(QStringLiteral("PROFILES.FDB"));
        {
            tfailingrename system;
            if (!c.failInSchema) system.renameError = EIO;
            tscopedos scope(system);
            db::Database profile;
            const tprofilecheckpoint failing = [&](db::Transaction&) {
                if (c.failInSchema) throw db::Error(QString::fromLocal8Bit(c.reason));
            };
            try {
                openOrCreateProfile(profile, location, true, kCreds, failing);
                ADD_FAILURE() << "the creation did not fail";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("Profilovou databázi %1 nelze otevřít ani vytvořit.\n")
                        .arg(location)))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(c.reason)))
                    << e.message().toStdString();
            }
            EXPECT_FALSE(profile.isOpen());
        }
        // Neither the profile nor a part of one is left (the lock file beside the missing
        // profile is what the failed opening took).
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("PROFILES.FDB.lock")});

        // The next start creates a complete profile.
        db::Database profile;
        EXPECT_TRUE(openOrCreateProfile(profile, location, true, kCreds));
        const QStringList tables = profile.userTables();
        for (const char* table : {"CONFIG", "FILTR", "POZNAMKY", "USERS", "VYBRANE", "ZALOZKY"})
            EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
        {
            db::Transaction tr(profile);
            tr.start();
            EXPECT_EQ(identifyUser(tr, QStringLiteral("novak")), 1);
            tr.commit();
        }
        profile.close();
        EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("PROFILES.FDB"),
                                                    QStringLiteral("PROFILES.FDB.lock")}));
        db::Database again;
        EXPECT_FALSE(openOrCreateProfile(again, location, true, kCreds));
    }
}

TEST(ProfileDatabase, AnExistingProfileIsNeverTouched) {
    // A profile in use keeps its users whatever happens to the creation path.
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString location = dir.filePath(QStringLiteral("PROFILES.FDB"));
        {
            db::Database profile;
            ASSERT_TRUE(openOrCreateProfile(profile, location, true, kCreds));
            db::Transaction tr(profile);
            tr.start();
            EXPECT_EQ(identifyUser(tr, QStringLiteral("novak")), 1);
            tr.commit();
        }
        db::Database profile;
        EXPECT_FALSE(openOrCreateProfile(profile, location, true, kCreds,
                                         [](db::Transaction&) { ADD_FAILURE(); }));
        db::Transaction tr(profile);
        tr.start();
        EXPECT_EQ(identifyUser(tr, QStringLiteral("novak")), 1);
    }
    // Files that cannot be opened as a profile stay exactly as they are.
    const QByteArray contents[] = {QByteArray(), QByteArray("this is not a database"),
                                   QByteArray(4096, '\0')};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.size());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString location = dir.filePath(QStringLiteral("PROFILES.FDB"));
        {
            QFile file(location);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        db::Database profile;
        try {
            openOrCreateProfile(profile, location, true, kCreds);
            ADD_FAILURE() << "an unreadable profile was accepted";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nelze otevřít ani vytvořit")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("nikdy nepřepíše")))
                << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(location), content);
        EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("PROFILES.FDB"),
                                                    QStringLiteral("PROFILES.FDB.lock")}));
    }
}

TEST(ProfileDatabase, PartsLeftByRunsKilledWhileCreatingGoWithTheNextCreation) {
    class tliving : public toswrapper {
      public:
        bool processExists(qint64 pid) override { return pid == 4000002; }
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("part of a profile");
    };
    write("PROFILES.FDB.4000001.part");  // its run was killed
    write("PROFILES.FDB.4000001.part.lock");
    write("PROFILES.FDB.4000002.part");  // its run may be renaming it right now
    write("PROFILES.FDB.x.part");
    write("NOTES.FDB.4000003.part");

    tliving system;
    tscopedos scope(system);
    db::Database profile;
    ASSERT_TRUE(
        openOrCreateProfile(profile, dir.filePath(QStringLiteral("PROFILES.FDB")), true, kCreds));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{"NOTES.FDB.4000003.part", "PROFILES.FDB", "PROFILES.FDB.4000002.part",
                           "PROFILES.FDB.lock", "PROFILES.FDB.x.part"}));
}

// A run of kodex-tempdbholder: a process that made its temporary database as a start does.
class tholder {
  public:
    explicit tholder(const QString& folder) {
        process_.start(QStringLiteral(KODEX_TEMPDBHOLDER), {folder});
        EXPECT_TRUE(process_.waitForStarted(30000));
        while (!process_.canReadLine() && process_.state() == QProcess::Running)
            process_.waitForReadyRead(60000);
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        EXPECT_FALSE(path_.isEmpty()) << process_.readAllStandardError().toStdString();
    }
    ~tholder() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    const QString& path() const { return path_; }
    void crash() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        EXPECT_TRUE(process_.waitForFinished(30000));
        EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
    }
    // Lets the run end normally; returns its exit code.
    int finish() {
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(30000));
        return process_.exitCode();
    }

  private:
    QProcess process_;
    QString path_;
};

// The real system, except that no process exists: a run in another PID namespace, or one
// whose number the system cannot check.
class tnoprocesses : public toswrapper {
  public:
    bool processExists(qint64) override { return false; }
};

TEST(TemporaryDatabases, ADeadRunsDatabaseGoesAtTheNextStartALiveRunsStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();

    tholder crashed(folder);
    crashed.crash();
    ASSERT_TRUE(QFileInfo::exists(crashed.path()));  // the dead run left it behind

    tholder live(folder);  // its start removes what the dead run left
    EXPECT_FALSE(QFileInfo::exists(crashed.path()));
    EXPECT_FALSE(QFileInfo::exists(crashed.path() + QStringLiteral(".lock")));
    ASSERT_TRUE(QFileInfo::exists(live.path()));

    tholder second(folder);  // a start while the first run lives leaves its database alone
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    EXPECT_EQ(filesIn(folder).size(), 4);

    // Held databases stay even when their process numbers say nothing.
    {
        tnoprocesses system;
        tscopedos scope(system);
        EXPECT_TRUE(removeAbandonedTemporaryDatabases(folder, ::getpid()).isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    EXPECT_TRUE(QFileInfo::exists(second.path()));

    // Both can still finish their work and clean up after themselves.
    EXPECT_EQ(live.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(' ').toStdString();
}

TEST(TemporaryDatabases, LeftoversAreJudgedByTheirLocksNotTheirNumbers) {
    // The system claims that exactly these processes exist.
    class tliving : public toswrapper {
      public:
        QSet<qint64> pids;
        bool processExists(qint64 pid) override { return pids.contains(pid); }
    };
    struct tcase {
        const char* name;  // file name in the temporary folder
        bool lockFile;     // an unheld lock file beside it
        bool processLives;
        bool removed;
    };
    const tcase cases[] = {
        // A dead run's number now belongs to an unrelated process: the free lock decides.
        {"~kodex00000101.FDB", true, true, true},
        {"~kodex00000102.FDB", true, false, true},
        // Without a lock file only the number can tell.
        {"~kodex00000103.FDB", false, false, true},
        {"~kodex00000104.FDB", false, true, false},
        // Not temporary databases of a run.
        {"~kodex105.FDB", false, false, false},
        {"~kodex00000abc.FDB", false, false, false},
        {"~kodex00000106.FDB.part", false, false, false},
        {"PREDPISY.FDB", true, false, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    tliving system;
    for (const tcase& c : cases) {
        write(QString::fromLatin1(c.name));
        if (c.lockFile) write(QString::fromLatin1(c.name) + QStringLiteral(".lock"));
        if (c.processLives)
            system.pids.insert(QString::fromLatin1(c.name).mid(6, 8).toLongLong(nullptr, 16));
    }
    // A lock file whose database is already gone, and this process's own database.
    write(QStringLiteral("~kodex00000107.FDB.lock"));
    const qint64 own = 0x108;
    system.pids.insert(own);
    write(QStringLiteral("~kodex00000108.FDB"));
    write(QStringLiteral("~kodex00000108.FDB.lock"));

    QStringList removed;
    {
        tscopedos scope(system);
        removed = removeAbandonedTemporaryDatabases(dir.path(), own);
    }
    QStringList expected;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_NE(QFileInfo::exists(path), c.removed);
        if (c.lockFile) {
            EXPECT_NE(QFileInfo::exists(path + QStringLiteral(".lock")), c.removed);
        }
        if (c.removed) expected.append(path);
    }
    EXPECT_EQ(removed, expected);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("~kodex00000107.FDB.lock"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("~kodex00000108.FDB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("~kodex00000108.FDB.lock"))));
}

}  // namespace
}  // namespace kodex
