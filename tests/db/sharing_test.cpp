// One database file shared by several processes: processes of one user write it side by side,
// a process of another user is refused while the first user has it open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "db/firebird.h"

using namespace kodex::db;

namespace {

const Credentials kCreds{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

struct PeerResult {
    int exitCode;
    QString out;
    QString err;
};

PeerResult runPeer(const QString& program, const QStringList& prefix, const QString& database,
                   int value) {
    QProcess p;
    QStringList args = prefix;
    args << database << QString::number(value);
    if (prefix.isEmpty()) {
        p.start(program, args);
    } else {
        args.insert(prefix.size(), program);
        p.start(QStringLiteral("setpriv"), args);
    }
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("SHARED.FDB"));
        db.create(path, kCreds);
        Transaction tr(db);
        executeImmediate(tr, QStringLiteral("create table T (N integer)"), true);
    }

    int count() {
        Transaction tr(db);
        tr.start();
        Statement st(tr);
        st.execute(QStringLiteral("select count(*) from T"));
        st.next();
        return static_cast<int>(st.getInt(0));
    }

    QTemporaryDir dir;
    QString path;
    Database db;
};

TEST_F(SharingTest, TwoProcessesOfOneUserWriteOneDatabase) {
    // This process keeps the database attached (and a transaction open) while two others write.
    Transaction held(db);
    held.start();
    Statement st(held);
    st.execute(QStringLiteral("insert into T (N) values (0)"));
    held.commitRetaining();
    for (int value : {1, 2}) {
        const PeerResult r = runPeer(QStringLiteral(KODEX_DBPEER), {}, path, value);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    held.commit();
    EXPECT_EQ(count(), 3);
}

TEST_F(SharingTest, AnotherUserIsRefusedWhileTheFileIsOpen) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv missing";
    // The other user must reach the peer program and the database: copy the program next to
    // the database and open the folder to everyone.
    const QString peer = dir.filePath(QStringLiteral("kodex-dbpeer"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KODEX_DBPEER), peer));
    QFile::setPermissions(peer, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
    QFile::setPermissions(path + QStringLiteral(".lock"), QFileDevice::Permissions(0x6666));
    const QStringList nobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")};

    PeerResult r = runPeer(peer, nobody, path, 5);
    EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("síťovém režimu"))) << r.err.toStdString();

    db.close();
    r = runPeer(peer, nobody, path, 6);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    db.open(path, kCreds);
    EXPECT_EQ(count(), 1);
}

}  // namespace
