// An update of a collection shared by every user of the machine: its database in read-only
// mode, the file and the folder unwritable. The administrator's update switches the database
// to read-write, applies the package and switches it back, also when the package fails; the
// owner of the file may do the same without being root and without write permission on the
// file; another user is refused and nothing changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "clirun.h"
#include "core/databases.h"
#include "datagen/package.h"
#include "db/readonly.h"
#include "packagefixture.h"
#include "support/osusers.h"
#include "support/testenv.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using namespace updatetest;

class SharedUpdateTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        writeCorpora(*env_);
        build(env_->path(u"old"_s), env_->path(u"olddb"_s));
        build(env_->path(u"new"_s), env_->path(u"newdb"_s));
        datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                      env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg"_s), 1);
        fresh_ = new tcontents(contents(env_->path(u"newdb"_s)));
        old_ = new tcontents(contents(env_->path(u"olddb"_s)));
    }
    static void TearDownTestSuite() {
        delete fresh_;
        delete old_;
        delete env_;
        env_ = nullptr;
    }

    // A copy of the old database, switched to read-only mode and made unwritable as an
    // installation leaves it.
    QString sharedCopy() {
        const QString folder = env_->path(u"shared%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        const QString file = folder + u"/PREDPISY.FDB"_s;
        EXPECT_TRUE(QFile::copy(env_->path(u"olddb/PREDPISY.FDB"_s), file));
        db::setDatabaseReadOnly(file, defaultCredentials(), true);
        QFile::remove(file + u".lock"_s);
        ::chmod(QFile::encodeName(file).constData(), 0444);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        return folder;
    }
    static unsigned modeOf(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static void expectShared(const QString& folder) {
        EXPECT_TRUE(db::isReadOnlyDatabaseFile(folder + u"/PREDPISY.FDB"_s));
        EXPECT_EQ(modeOf(folder + u"/PREDPISY.FDB"_s), 0444u);
        // Nothing is left beside it that the installation did not put there.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{u"PREDPISY.FDB"_s});
    }

    static inline TestEnv* env_ = nullptr;
    static inline tcontents* fresh_ = nullptr;
    static inline tcontents* old_ = nullptr;
    static inline int runs_ = 0;
};

TEST_F(SharedUpdateTest, TheAdministratorsUpdateSwitchesTheModeAndBackAlsoWhenItFails) {
    if (::geteuid() != 0) GTEST_SKIP() << "the administrator's side needs root";
    const QString folder = sharedCopy();
    // A part that is no database: the update fails after the switch.
    const QString broken = env_->writeFile(u"broken/a00_001.FDB"_s, QByteArray(4096, 'x'));
    clitest::tresult r = clitest::runCli({u"update"_s, u"-d="_s + folder, broken});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    expectShared(folder);
    EXPECT_TRUE(contents(folder) == *old_);

    r = clitest::runCli({u"update"_s, u"-d="_s + folder, env_->path(u"pkg/a00.zip"_s)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    expectShared(folder);
    EXPECT_TRUE(contents(folder) == *fresh_);
}

TEST_F(SharedUpdateTest, TheOwnerMayUpdateAnotherUserIsRefused) {
    if (const QString reason = testsupport::cannotSwitchUsers(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const auto owner = testsupport::ensureUser(u"kodex-ctenar1"_s);
    const auto other = testsupport::ensureUser(u"kodex-ctenar2"_s);
    ASSERT_TRUE(owner && other);
    const QString folder = sharedCopy();
    const QString file = folder + u"/PREDPISY.FDB"_s;
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner->uid, owner->gid), 0);
    const QString cli = testsupport::publicCopy(QStringLiteral(KODEX_CLI), env_->path(u"pkg"_s));
    ::chmod(QFile::encodeName(env_->root()).constData(), 0755);
    ::chmod(QFile::encodeName(env_->path(u"pkg"_s)).constData(), 0755);
    for (const QString& name : QDir(env_->path(u"pkg"_s)).entryList(QDir::Files))
        ::chmod(QFile::encodeName(env_->path(u"pkg/"_s + name)).constData(), 0755);

    auto runAs = [&](const testsupport::tosuser& user) {
        const QString home = env_->path(u"home/"_s + user.name);
        EXPECT_TRUE(testsupport::makeHome(user, home));
        QProcess p;
        testsupport::startAs(p, user, home, cli,
                             {u"update"_s, u"-d="_s + folder, env_->path(u"pkg/a00.zip"_s)});
        p.waitForFinished(120000);
        return clitest::tresult{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                                QString::fromUtf8(p.readAllStandardOutput()),
                                QString::fromUtf8(p.readAllStandardError())};
    };
    clitest::tresult r = runAs(*other);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Aktualizaci může provést jen správce"_s)) << r.err.toStdString();
    expectShared(folder);
    EXPECT_TRUE(contents(folder) == *old_);

    r = runAs(*owner);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    expectShared(folder);
    EXPECT_TRUE(contents(folder) == *fresh_);
}

}  // namespace
