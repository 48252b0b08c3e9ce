// A collection installed for every user of the machine: the demo collection built in a
// temporary folder, its database switched to read-only mode, the file and the folder made
// unwritable, and read by two ordinary users at once through kodex-cli while a process of a
// third user (the test, as root) keeps it open. Each user keeps a profile of his own in his
// own folder, with his own notes and bookmarks; nothing is written beside the collection; an
// update by an ordinary user is refused with the reason, and the database stays read-only.
#include "core/sharedcollection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "clirun.h"
#include "core/databases.h"
#include "datagen/corpusbuild.h"
#include "datagen/wordtables.h"
#include "db/firebird.h"
#include "db/readonly.h"
#include "support/osusers.h"
#include "support/testenv.h"
#include "userdata/bookmarks.h"
#include "userdata/notes.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

struct tuserrun {
    int code = -1;
    QString out;
    QString err;
};

class SharedCollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString reason = testsupport::cannotSwitchUsers(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        for (const QString& name : {u"kodex-ctenar1"_s, u"kodex-ctenar2"_s}) {
            const auto user = testsupport::ensureUser(name);
            ASSERT_TRUE(user) << "useradd " << name.toStdString();
            users_.push_back(*user);
            ASSERT_TRUE(testsupport::makeHome(*user, env_.path(u"home/"_s + name)));
        }
        QDir().mkpath(env_.path(u"bin"_s));
        cli_ = testsupport::publicCopy(QStringLiteral(KODEX_CLI), env_.path(u"bin"_s));
        ASSERT_FALSE(cli_.isEmpty());

        folder_ = env_.path(u"share/demo"_s);
        datagen::BuildOptions options;
        options.wordIndex = [](datagen::DataBuilder& b) { datagen::buildWordTables(b); };
        datagen::buildCorpus(QStringLiteral(KODEX_DEMO_CORPUS), folder_, options);
        database_ = folder_ + u"/PREDPISY.FDB"_s;
        db::setDatabaseReadOnly(database_, defaultCredentials(), true);
        QFile::remove(database_ + u".lock"_s);
        ::chmod(QFile::encodeName(database_).constData(), 0444);
        ::chmod(QFile::encodeName(folder_).constData(), 0555);
    }

    QString home(int user) const { return env_.path(u"home/"_s + users_[user].name); }

    // Runs kodex-cli with args for each user at the same time.
    std::vector<tuserrun> together(const QStringList& args) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (size_t i = 0; i < users_.size(); ++i) {
            processes.push_back(std::make_unique<QProcess>());
            testsupport::startAs(*processes.back(), users_[i], home(static_cast<int>(i)), cli_,
                                 QStringList{args.first(), u"-d="_s + folder_} + args.mid(1));
        }
        std::vector<tuserrun> runs;
        for (auto& p : processes) {
            p->waitForFinished(120000);
            runs.push_back({p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                            QString::fromUtf8(p->readAllStandardOutput()),
                            QString::fromUtf8(p->readAllStandardError())});
        }
        return runs;
    }

    // The profile kodex-cli made for the user in his own folder.
    QString profileOf(int user) const {
        const QDir base(home(user) + u"/.local/share/kodex"_s);
        const QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (folders.size() != 1) return {};
        return base.filePath(folders.first() + u"/PROFILES.FDB"_s);
    }

    // A note and a bookmark written into the user's profile as the engine writes them.
    void giveNote(int user, const QString& title) {
        db::Database profile;
        profile.open(profileOf(user), defaultCredentials());
        db::Transaction tr(profile);
        tr.start();
        const int uid = identifyUser(tr, users_[user].name);
        tr.commit();
        userdata::tnotes notes(profile, uid);
        const userdata::tnotekey key{1, u"par1"_s};
        notes.openOrCreate(key, title);
        notes.save(key, "{\\rtf1\\ansi " + title.toLatin1() + "\\par}");
        userdata::tbookmarks(profile, uid).set(3, 1, title, u"par1"_s);
    }

    TestEnv env_;
    std::vector<testsupport::tosuser> users_;
    QString cli_;
    QString folder_;
    QString database_;
};

TEST_F(SharedCollectionTest, TwoUsersReadTheReadOnlyCollectionAtOnceWithProfilesOfTheirOwn) {
    // A third user has the database open all the while: nobody is refused.
    db::Database held;
    held.open(database_, defaultCredentials());
    ASSERT_TRUE(db::isReadOnlyDatabase(held));

    std::vector<tuserrun> runs = together({u"list"_s, u"--date=2026-12-01"_s});
    for (const tuserrun& r : runs) {
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(u"Zákon o obecních kronikách"_s)) << r.out.toStdString();
    }
    EXPECT_EQ(runs[0].out, runs[1].out);
    ASSERT_FALSE(profileOf(0).isEmpty());
    ASSERT_FALSE(profileOf(1).isEmpty());

    giveNote(0, u"Prvni ctenar"_s);
    giveNote(1, u"Druhy ctenar"_s);
    runs = together({u"notes"_s});
    ASSERT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    ASSERT_EQ(runs[1].code, 0) << runs[1].err.toStdString();
    EXPECT_TRUE(runs[0].out.contains(u"Prvni ctenar"_s)) << runs[0].out.toStdString();
    EXPECT_FALSE(runs[0].out.contains(u"Druhy ctenar"_s)) << runs[0].out.toStdString();
    EXPECT_TRUE(runs[1].out.contains(u"Druhy ctenar"_s)) << runs[1].out.toStdString();
    EXPECT_FALSE(runs[1].out.contains(u"Prvni ctenar"_s)) << runs[1].out.toStdString();

    runs = together({u"show"_s, u"80/1958"_s, u"--date=2026-12-01"_s});
    for (const tuserrun& r : runs) {
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(u"o obecních kronikách"_s)) << r.out.toStdString();
    }
    runs = together({u"search"_s, u"--date=2026-12-01"_s, u"kronika"_s});
    for (const tuserrun& r : runs) {
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(u"předpisů: 1"_s)) << r.out.toStdString();
    }

    // An ordinary user may not update it: the reason is given and nothing changes.
    const QString package = env_.writeFile(u"bin/balik.zip"_s, "PK");
    ::chmod(QFile::encodeName(package).constData(), 0644);
    runs = together({u"update"_s, package});
    for (const tuserrun& r : runs) {
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(u"Aktualizaci může provést jen správce"_s))
            << r.err.toStdString();
    }

    // Nothing of the users went beside the collection.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"PREDPISY.FDB"_s});
    EXPECT_TRUE(db::isReadOnlyDatabaseFile(database_));
    ::chmod(QFile::encodeName(folder_).constData(), 0755);
}

TEST(ReadOnlyModeTest, TheHeaderTellsTheModeAndTheSwitchGoesBothWays) {
    TestEnv env;
    const QString path = env.path(u"MODE.FDB"_s);
    {
        db::Database database;
        database.create(path, defaultCredentials());
        EXPECT_FALSE(db::isReadOnlyDatabase(database));
    }
    EXPECT_FALSE(db::isReadOnlyDatabaseFile(path));
    db::setDatabaseReadOnly(path, defaultCredentials(), true);
    EXPECT_TRUE(db::isReadOnlyDatabaseFile(path));
    {
        db::Database database;
        database.open(path, defaultCredentials());
        EXPECT_TRUE(db::isReadOnlyDatabase(database));
        // The engine refuses the switch while the database is attached.
        EXPECT_THROW(db::setDatabaseReadOnly(path, defaultCredentials(), false), db::Error);
    }
    db::setDatabaseReadOnly(path, defaultCredentials(), false);
    EXPECT_FALSE(db::isReadOnlyDatabaseFile(path));
    // Not a database, or no file at all: not read-only.
    EXPECT_FALSE(db::isReadOnlyDatabaseFile(env.writeFile(u"x.FDB"_s, QByteArray(64, '\x20'))));
    EXPECT_FALSE(db::isReadOnlyDatabaseFile(env.path(u"missing.FDB"_s)));
}

TEST(ReadOnlyModeTest, EachSharedCollectionHasItsOwnFolderOfTheUser) {
    TestEnv env;
    const QString a = env.path(u"a/demo"_s), b = env.path(u"b/demo"_s);
    for (const QString& folder : {a, b}) {
        QDir().mkpath(folder);
        db::Database database;
        database.create(folder + u"/PREDPISY.FDB"_s, defaultCredentials());
    }
    EXPECT_FALSE(isSharedCollection(a));
    EXPECT_EQ(protocolFolder(a), a);
    db::setDatabaseReadOnly(a + u"/PREDPISY.FDB"_s, defaultCredentials(), true);
    EXPECT_TRUE(isSharedCollection(a));

    const QString mine = sharedCollectionUserFolder(a);
    EXPECT_TRUE(mine.startsWith(env.path(u"userdata/kodex/demo-"_s))) << mine.toStdString();
    EXPECT_EQ(QFileInfo(mine).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(protocolFolder(a), mine);
    // The same collection by another spelling shares the folder; another one does not.
    EXPECT_EQ(sharedCollectionUserFolder(env.path(u"a/../a/demo/"_s)), mine);
    EXPECT_NE(sharedCollectionUserFolder(b), mine);
}

TEST(ReadOnlyModeTest, KodexCliModeShowsAndSwitchesTheDataDatabase) {
    TestEnv env;
    const QString folder = env.path(u"data"_s);
    QDir().mkpath(folder);
    {
        db::Database database;
        database.create(folder + u"/PREDPISY.FDB"_s, defaultCredentials());
    }
    const QString d = u"-d="_s + folder;
    const struct {
        QStringList args;
        int code;
        const char* out;
    } steps[] = {
        {{u"mode"_s, d}, 0, "čtení a zápis\n"},
        {{u"mode"_s, d, u"read-only"_s}, 0, "pouze pro čtení\n"},
        {{u"mode"_s, d}, 0, "pouze pro čtení\n"},
        {{u"mode"_s, d, u"read-write"_s}, 0, "čtení a zápis\n"},
        {{u"mode"_s, d, u"readonly"_s}, 2, ""},
        {{u"mode"_s, u"-d="_s + env.path(u"none"_s)}, 1, ""},
    };
    for (const auto& step : steps) {
        const clitest::tresult r = clitest::runCli(step.args);
        EXPECT_EQ(r.code, step.code) << step.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(step.out)) << step.args.join(u' ').toStdString();
    }
    // A switch to read-only mode adds no lock file to a folder that had none (an installation).
    QFile::remove(folder + u"/PREDPISY.FDB.lock"_s);
    ASSERT_EQ(clitest::runCli({u"mode"_s, d, u"read-only"_s}).code, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"PREDPISY.FDB"_s});
}

TEST(ReadOnlyModeTest, ServerLocationsAreToldFromFiles) {
    const struct {
        const char* location;
        bool local;
    } cases[] = {
        {"/srv/kodex/PREDPISY.FDB", true},    {"PREDPISY.FDB", true},
        {"data/PREDPISY.FDB", true},          {"/a:b/PREDPISY.FDB", true},
        {"server:kodex-data", false},         {"127.0.0.1:kodex-data", false},
        {"127.0.0.1/3051:kodex-data", false}, {"server:/srv/kodex/PREDPISY.FDB", false},
        {"dir/sub:PREDPISY.FDB", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::isLocalLocation(QString::fromLatin1(c.location)), c.local) << c.location;
}

}  // namespace
