// Update packages made by the package builder from two small corpora, applied by kodex-cli
// update: the database the old corpus gives plus the package equals a fresh build of the new
// corpus; hostile part databases and archives, a package for another KATNUM and a failing part
// change nothing; ZMENA values, tables without ZMENA and the word index follow their rules.
#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <map>

#include "clirun.h"
#include "core/helpers.h"
#include "datagen/corpusbuild.h"
#include "datagen/package.h"
#include "datagen/schema.h"
#include "datagen/wordtables.h"
#include "db/firebird.h"
#include "db/readonly.h"
#include "httpserver.h"
#include "packagefixture.h"
#include "search/searchindex.h"
#include "support/testenv.h"
#include "update/archive.h"
#include "update/occurrencemerge.h"
#include "update/partmerge.h"
#include "update/signature.h"
#include "update/updaterun.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using namespace updatetest;

// The fixture shares one environment across the suite. It holds both corpora and their databases,
// the two-part package pkg built from the corpora, the one-part package pkg1 built from the
// databases, and the contents of old and new as baselines.
class PackageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        writeCorpora(*env_);
        build(env_->path(u"old"_s), env_->path(u"olddb"_s));
        build(env_->path(u"new"_s), env_->path(u"newdb"_s));
        // The builder's own road from the corpora is taken once; the second package comes from
        // the databases already built.
        datagen::buildPackage(env_->path(u"old"_s), env_->path(u"new"_s), env_->path(u"pkg"_s), 2);
        // pkg1 carries the whole change as a single part database.
        datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                      env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg1"_s),
                                      1);
        // The baselines are read once, before any test runs, from the databases that only copies
        // ever change.
        fresh_ = new tcontents(contents(env_->path(u"newdb"_s)));
        old_ = new tcontents(contents(env_->path(u"olddb"_s)));
    }
    static void TearDownTestSuite() {
        delete fresh_;
        delete old_;
        delete env_;
        env_ = nullptr;
    }

    // A copy of the old database in a folder of its own.
    QString oldCopy() {
        // The run number is shared with copyOf, archiveWith and the other numbered folders, so no
        // two of them collide.
        const QString folder = env_->path(u"run%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(env_->path(u"olddb/PREDPISY.FDB"_s), folder + u"/PREDPISY.FDB"_s));
        return folder;
    }
    // A copy of a package file to change.
    QString copyOf(const QString& rel) {
        const QString to = env_->path(u"edit%1-"_s.arg(++runs_) + QFileInfo(rel).fileName());
        EXPECT_TRUE(QFile::copy(env_->path(rel), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    static clitest::tresult update(const QString& folder, const QString& package) {
        // Runs kodex-cli update on the database in folder. The result carries the exit code and
        // the error output, where progress captions and error messages appear.
        return clitest::runCli({u"update"_s, u"-d="_s + folder, package});
    }
    // Whether the data database of folder writes with forcing, and no long write is marked
    // unfinished beside it.
    static bool writesForced(const QString& folder) {
        db::Database database;
        database.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        // Both conditions must hold: forced writes are on, and no marker of an unfinished bulk
        // write lies beside the database.
        return db::isForcedWrites(database) &&
               !QFile::exists(folder + u"/PREDPISY.FDB.hromadny-zapis"_s);
    }
    // Runs SQL on a part database.
    static void alter(const QString& part, const QStringList& sql) {
        db::Database database;
        database.open(part, datagen::publisherCredentials());
        // All statements run through one transaction on the part database.
        db::Transaction tr(database);
        for (const QString& s : sql) db::executeImmediate(tr, s, true);
    }
    // A whole package archive with the files of pkg, description text and part 2 replaced.
    QString archiveWith(const QString& description, const QString& part2 = {}) {
        // Each archive gets a folder of its own, holding its description written as UTF-8.
        const QString folder = env_->path(u"arch%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        QFile ini(folder + u"/a00.ini"_s);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(description.toUtf8());
        ini.close();
        const QString pkg = env_->path(u"pkg"_s);
        const QString archive = folder + u"/balik.zip"_s;
        // Each pair is a name inside the archive and the file it is taken from. Part 2 comes from
        // pkg unless a replacement is given.
        update::writeArchive(
            archive, {{u"a00.ini"_s, ini.fileName()},
                      {u"a00_001.ini"_s, pkg + u"/a00_001.ini"_s},
                      {u"a00_001.FDB"_s, pkg + u"/a00_001.FDB"_s},
                      {u"a00_002.ini"_s, pkg + u"/a00_002.ini"_s},
                      {u"a00_002.FDB"_s, part2.isEmpty() ? pkg + u"/a00_002.FDB"_s : part2}});
        return archive;
    }

    static inline TestEnv* env_ = nullptr;
    static inline tcontents* fresh_ = nullptr;
    static inline tcontents* old_ = nullptr;
    static inline int runs_ = 0;
};

TEST_F(PackageTest, OldDatabasePlusPackageEqualsAFreshBuildOfTheNewCorpus) {
    const QString folder = oldCopy();
    // The search index of the old data must not outlive the update.
    const QString oldIndex = folder + u"/PREDPISY.FDB.hledani"_s;
    // An index built before the update must exist, so its absence afterwards shows the update
    // removed it.
    ASSERT_TRUE(search::buildSearchIndexOf(folder + u"/PREDPISY.FDB"_s, today()).written);
    ASSERT_TRUE(QFile::exists(oldIndex));
    ASSERT_TRUE(writesForced(folder));
    const clitest::tresult r = update(folder, env_->path(u"pkg/a00.zip"_s));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The caption for part 2 of 2 shows both parts of the archive went through.
    EXPECT_TRUE(r.err.contains(u"Aktualizace právních předpisů 2/2"_s)) << r.err.toStdString();
    EXPECT_TRUE(contents(folder) == *fresh_);
    // The merge writes without forcing, and forcing is back when it is done.
    EXPECT_TRUE(writesForced(folder));
    // If old and fresh were equal, the equality above would prove nothing.
    EXPECT_FALSE(*old_ == *fresh_);
    EXPECT_FALSE(QFile::exists(oldIndex));

    // What the reader shows: the act list, the texts and the search results (the fresh build
    // searched through its own search index).
    const QString fresh = env_->path(u"newdb"_s);
    ASSERT_TRUE(search::buildSearchIndexOf(fresh + u"/PREDPISY.FDB"_s, today()).written);
    // The lambda inserts "-d=" right after the command word at index 1 and runs the same command
    // on the updated and the fresh database. The outputs must match and must not be empty.
    const auto same = [&](const QStringList& args) {
        QStringList a = args, b = args;
        a.insert(1, u"-d="_s + folder);
        b.insert(1, u"-d="_s + fresh);
        const clitest::tresult x = clitest::runCli(a), y = clitest::runCli(b);
        EXPECT_EQ(x.code, 0) << args.join(u' ').toStdString() << x.err.toStdString();
        EXPECT_EQ(x.out, y.out) << args.join(u' ').toStdString();
        EXPECT_FALSE(x.out.isEmpty());
    };
    same({u"list"_s, u"--all"_s, u"--date=2021-06-01"_s});
    same({u"show"_s, u"--date=2021-06-01"_s, u"1/2020 Sb."_s});
    same({u"show"_s, u"--date=2021-06-01"_s, u"3/2020 Sb."_s});
    // The words cover one new in 1/2020, one removed from it, one brought by 3/2020 and two
    // others.
    for (const QString& word : {u"čistotu"_s, u"stav"_s, u"lesy"_s, u"obec"_s, u"voda"_s})
        same({u"search"_s, u"--tsv"_s, u"--date=2021-06-01"_s, word});
}

TEST_F(PackageTest, APartDatabaseIsAppliedAtOnce) {
    const QString folder = oldCopy();
    // A bare part database is accepted as the package, and its single part brings the whole
    // change.
    const clitest::tresult r = update(folder, env_->path(u"pkg1/a00_001.FDB"_s));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(contents(folder) == *fresh_);
}

TEST_F(PackageTest, WordIndexLosesItsLastEntryAndGainsNewWordsAsStored) {
    // STAV has entries before the update and none after it, so its last entry is removed.
    EXPECT_TRUE(old_->words.count(u"STAV"_s));
    EXPECT_FALSE(fresh_->words.count(u"STAV"_s));
    const QString folder = oldCopy();
    ASSERT_EQ(update(folder, env_->path(u"pkg1/a00_001.FDB"_s)).code, 0);
    db::Database data, part;
    data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
    part.open(env_->path(u"pkg1/a00_001.FDB"_s), datagen::publisherCredentials());
    db::Transaction dt(data), pt(part);
    dt.start();
    pt.start();
    db::Statement gone(dt), added(dt), stored(pt);
    // A word whose list becomes empty loses its row, not just its entries.
    gone.execute(u"select count(*) from VYSKYTY where SLOVO='STAV'"_s);
    ASSERT_TRUE(gone.next());
    EXPECT_EQ(gone.getInt(0), 0);
    added.execute(u"select VYSKYTY from VYSKYTY where SLOVO='BOHATSTVÍ'"_s);
    stored.execute(u"select VYSKYTYI from VYSKYTY where SLOVO='BOHATSTVÍ'"_s);
    ASSERT_TRUE(added.next());
    ASSERT_TRUE(stored.next());
    // A new word's list in the data database is the part database's stored blob, byte for byte,
    // not a fresh deflate.
    EXPECT_EQ(added.getBlob(0), stored.getBlob(0));
}

TEST_F(PackageTest, RemovingAnAbsentEntryChangesNothing) {
    const QString part = copyOf(u"pkg1/a00_001.FDB"_s);
    // OBEC keeps its list; it is asked to lose an entry it does not have.
    const std::vector<update::tentry> absent(1, update::tentry{});
    db::Database database;
    database.open(part, datagen::publisherCredentials());
    {
        db::Transaction tr(database);
        tr.start();
        // All rows are cleared, so OBEC is the only word the part touches.
        db::executeImmediate(tr, u"delete from VYSKYTY"_s);
        db::Statement st(tr);
        // VYSKYTYI stays null and VYSKYTYD carries the deflated one-entry list, so the part's only
        // change for OBEC is that entry.
        st.prepare(u"insert into VYSKYTY (ID,SLOVO,VYSKYTYI,VYSKYTYD) values (1,'OBEC',null,:D)"_s);
        st.setBlob(u"D"_s, update::deflateList(absent));
        st.execute();
        tr.commit();
    }
    database.close();
    const QString folder = oldCopy();
    ASSERT_EQ(update(folder, part).code, 0);
    // OBEC's stored list must equal the old one exactly.
    EXPECT_EQ(contents(folder).words.at(u"OBEC"_s), old_->words.at(u"OBEC"_s));
}

TEST_F(PackageTest, RowsMarkedOtherwiseAndTablesWithoutZmenaAreLeftAlone) {
    const QString marked = copyOf(u"pkg1/a00_001.FDB"_s);
    // Every KODEXY row gets the mark 'X', which the merge must ignore.
    alter(marked, {u"update KODEXY set ZMENA='X'"_s});
    const QString unmarked = copyOf(u"pkg1/a00_001.FDB"_s);
    // Without the ZMENA column, KODEXY is expected to be left as it was.
    alter(unmarked, {u"alter table KODEXY drop ZMENA"_s});
    for (const QString& part : {marked, unmarked}) {
        const QString folder = oldCopy();
        const clitest::tresult r = update(folder, part);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const tcontents c = contents(folder);
        // KODEXY stays old while USTANOVENI still matches fresh, so the rest of the part is
        // applied.
        EXPECT_EQ(c.tables.at(u"KODEXY"_s), old_->tables.at(u"KODEXY"_s));
        EXPECT_EQ(c.tables.at(u"USTANOVENI"_s), fresh_->tables.at(u"USTANOVENI"_s));
    }
}

TEST_F(PackageTest, HostilePartDatabasesAreRefusedWithNothingChanged) {
    // Each pair holds SQL that plants a hostile name in the part and the name the error must show.
    // The names are a table with a quote and SQL inside it, a column with a quote and a comma, and
    // a table the merge does not know, which gets one row.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"create table \"KODEXY\"\"; drop table GENEZE; --\" (ID integer, ZMENA char(1))"_s,
         u"KODEXY\"; drop table GENEZE; --"_s},
        {u"alter table KODEXY add \"NAZEV2\"\"=null,NAZEV1\" varchar(10)"_s,
         u"NAZEV2\"=null,NAZEV1"_s},
        {u"create table NEZNAMA (ID integer, ZMENA char(1))"_s, u"NEZNAMA"_s},
    };
    for (const auto& [sql, name] : cases) {
        const QString part = copyOf(u"pkg1/a00_001.FDB"_s);
        alter(part, {sql});
        if (name == u"NEZNAMA"_s) alter(part, {u"insert into NEZNAMA values (1, 'I')"_s});
        const QString folder = oldCopy();
        const clitest::tresult r = update(folder, part);
        // Each case must fail with exit code 1, name the offending identifier, and leave the data
        // equal to old.
        EXPECT_EQ(r.code, 1) << sql.toStdString();
        EXPECT_TRUE(r.err.contains(u"Při aktualizaci se vyskytla chyba"_s)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(name)) << r.err.toStdString();
        EXPECT_TRUE(contents(folder) == *old_) << sql.toStdString();
    }
}

// An archive with one extra item of the given name and Unix file type.
QString hostileArchive(const QString& base, const QString& to, const char* name, quint32 type) {
    // The base archive is copied, then one item is added. Its content is the text of target, and
    // its external attributes hold the Unix type with permissions 0777 in the upper 16 bits. A
    // symbolic link of type 0120000 gives (0120777) << 16.
    EXPECT_TRUE(QFile::copy(base, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(to).constData(), 0, &code);
    EXPECT_NE(archive, nullptr);
    static const char target[] = "../../venku.txt";
    zip_source_t* source = zip_source_buffer(archive, target, sizeof target - 1, 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     (type | 0777) << 16);
    EXPECT_EQ(zip_close(archive), 0);
    return to;
}

TEST_F(PackageTest, HostileArchivesAreRefusedWithNothingWritten) {
    struct tcase {
        const char* name;
        quint32 type;
    };
    // The items are regular files named with "..", with ".." nested, and with an absolute path,
    // then a symbolic link and a character device.
    const tcase cases[] = {{"../venku.txt", 0100000},
                           {"a/../../venku.txt", 0100000},
                           {"/tmp/venku-kodex.txt", 0100000},
                           {"odkaz.txt", 0120000},
                           {"zarizeni", 0020000}};
    for (const tcase& c : cases) {
        const QString archive =
            hostileArchive(env_->path(u"pkg/a00.zip"_s),
                           env_->path(u"hostile%1.zip"_s.arg(++runs_)), c.name, c.type);
        const QString folder = oldCopy();
        const clitest::tresult r = update(folder, archive);
        EXPECT_EQ(r.code, 1) << c.name;
        // A bad name and a non-regular file are refused with different messages, so either one is
        // accepted.
        EXPECT_TRUE(r.err.contains(u"nepřípustnou"_s) || r.err.contains(u"obyčejný soubor"_s))
            << r.err.toStdString();
        EXPECT_TRUE(contents(folder) == *old_) << c.name;
        EXPECT_FALSE(QFile::exists(u"/tmp/venku-kodex.txt"_s));
        // QDir::System and Hidden make the walk also list links, devices and dot files, so no
        // stray item escapes the check.
        QDirIterator it(env_->root(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(path.endsWith(u"venku.txt"_s) || path.endsWith(u"odkaz.txt"_s) ||
                         path.endsWith(u"zarizeni"_s))
                << path.toStdString();
        }
    }
}

TEST_F(PackageTest, APackageForAnotherKatnumOffersNothing) {
    // A package for KATNUM 17 gives database 18 no offer.
    const QString archive = archiveWith(u"Katnum=17\r\nAktualizace od=1\r\nAktualizace=2\r\n"_s);
    const QString folder = oldCopy();
    const clitest::tresult r = update(folder, archive);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Není dostupná žádná novější aktualizace"_s))
        << r.err.toStdString();
    EXPECT_TRUE(contents(folder) == *old_);
    // Without "Aktualizace od" an archive offers no data parts.
    const clitest::tresult without =
        update(folder, archiveWith(u"Katnum=18\r\nAktualizace=2\r\n"_s));
    EXPECT_EQ(without.code, 1);
    EXPECT_TRUE(without.err.contains(u"Není dostupná žádná novější aktualizace"_s));
    EXPECT_TRUE(contents(folder) == *old_);
}

TEST_F(PackageTest, AnArchiveWithoutADescriptionIsNoPackage) {
    const QString archive = env_->path(u"bezpopisu.zip"_s);
    // The archive holds a part database and no a00.ini.
    update::writeArchive(archive, {{u"a00_001.FDB"_s, env_->path(u"pkg/a00_001.FDB"_s)}});
    const QString folder = oldCopy();
    const clitest::tresult r = update(folder, archive);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.err.contains(u"Soubor \"bezpopisu.zip\" není aktualizační balíček programu Kodex"_s))
        << r.err.toStdString();
    EXPECT_TRUE(contents(folder) == *old_);
}

TEST_F(PackageTest, AFailingSecondPartLeavesNothingOfTheFirstApplied) {
    // Part 2 inserts a release whose ID the database already has.
    const QString part2 = copyOf(u"pkg/a00_002.FDB"_s);
    // GENEZE is recreated with just the columns the insert fills and one row of ID 1, which the
    // database already has, so part 2 fails on insert.
    alter(part2, {u"recreate table GENEZE (ID integer not null, KATNUM integer, ZMENA char(1))"_s,
                  u"insert into GENEZE values (1, 18, 'I')"_s});
    const QString archive =
        archiveWith(u"Katnum=18\r\nAktualizace od=1\r\nAktualizace=2\r\n"_s, part2);
    const QString folder = oldCopy();
    const clitest::tresult r = update(folder, archive);
    EXPECT_EQ(r.code, 1);
    // The part 1 caption shows the run reached part 1, yet the data end equal to old.
    EXPECT_TRUE(r.err.contains(u"Aktualizace právních předpisů 1/2"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Při aktualizaci se vyskytla chyba"_s)) << r.err.toStdString();
    EXPECT_TRUE(contents(folder) == *old_);
}

TEST_F(PackageTest, AProcessKilledInTheMiddleOfAnArchiveMergeLeavesTheDataAsTheyWere) {
    // kodex-cli is killed as soon as it reports the merge of the first part. A run that commits
    // before the signal lands proves nothing, so a few fresh copies are tried; after every kill
    // the data are either all old or all new, never a mixture.
    const QByteArray merging = u"Aktualizace právních předpisů 1/2"_s.toUtf8();
    QString killed;
    // Up to five attempts are made, and the loop stops at the first kill that lands before commit.
    for (int attempt = 0; attempt < 5 && killed.isEmpty(); ++attempt) {
        const QString folder = oldCopy();
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(KODEX_CLI),
                      {u"update"_s, u"-d="_s + folder, env_->path(u"pkg/a00.zip"_s)});
        ASSERT_TRUE(process.waitForStarted(10000));
        QByteArray err;
        // Standard error is polled in 50 ms steps until the part 1 caption appears or the process
        // ends.
        while (process.state() == QProcess::Running && !err.contains(merging)) {
            process.waitForReadyRead(50);
            err += process.readAllStandardError();
        }
        // The signal is sent only to a process still running. One that already finished is judged
        // by its data alone.
        if (process.state() == QProcess::Running) ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        const tcontents after = contents(folder);
        // Every attempt, killed or not, must leave data that are all old or all new.
        ASSERT_TRUE(after == *old_ || after == *fresh_) << err.toStdString();
        // Only a crash that left old data counts as a kill in the middle of the merge.
        if (process.exitStatus() == QProcess::CrashExit && after == *old_) killed = folder;
    }
    ASSERT_FALSE(killed.isEmpty()) << "every run committed before the signal";

    // The killed run left its database writing without forcing, and said so beside it; the
    // next start of the program puts forcing back.
    EXPECT_TRUE(QFile::exists(killed + u"/PREDPISY.FDB.hromadny-zapis"_s));
    // Running any command counts as the next start of the program.
    const clitest::tresult list = clitest::runCli({u"list"_s, u"-d="_s + killed, u"--all"_s});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_TRUE(writesForced(killed));

    // Started again on the same data, the update goes through.
    const clitest::tresult r = update(killed, env_->path(u"pkg/a00.zip"_s));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(contents(killed) == *fresh_);
    EXPECT_TRUE(writesForced(killed));
}

TEST_F(PackageTest, OnlineUpdateFetchesPartsAndKeepsThoseFinishedBeforeAFailure) {
    // The client waits in an event loop, which needs the application object.
    static int argc = 1;
    static char name[] = "test_update";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;

    const QString five = env_->path(u"pkg5"_s);
    // A five-part package is built from the same two databases for the on-line runs.
    datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                  env_->path(u"newdb/PREDPISY.FDB"_s), five, 5);
    {
        // This server lives only in this block, so the second run below gets a new server after
        // part 3 is removed.
        updatetest::thttpserver server(five);
        const QString folder = oldCopy();
        const clitest::tresult r =
            clitest::runCli({u"update"_s, u"-d="_s + folder, u"--online="_s + server.base()});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The caption for download 5 of 5 shows every part was fetched.
        EXPECT_TRUE(r.err.contains(u"Stahování aktualizace 5/5"_s)) << r.err.toStdString();
        EXPECT_TRUE(contents(folder) == *fresh_);
        // The package description is the first file the client asks for.
        EXPECT_EQ(server.requested.first(), u"a00.ini"_s);
    }
    // Part 3 is missing on the server: parts 1 and 2 stay applied, as if applied one by one.
    QFile::remove(five + u"/a00_003.zip"_s);
    updatetest::thttpserver server(five);
    const QString folder = oldCopy();
    const clitest::tresult r =
        clitest::runCli({u"update"_s, u"-d="_s + folder, u"--online="_s + server.base()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"Při aktualizaci se vyskytla chyba"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"a00_003.zip"_s)) << r.err.toStdString();
    // The reference is made by applying part databases 1 and 2 locally, one after the other.
    const QString twoParts = oldCopy();
    for (const char* part : {"a00_001.FDB", "a00_002.FDB"})
        ASSERT_EQ(update(twoParts, five + u"/"_s + QLatin1String(part)).code, 0);
    EXPECT_TRUE(contents(folder) == contents(twoParts));
    // Parts 1 and 2 are kept rather than undone when part 3 fails.
    EXPECT_FALSE(contents(folder) == *old_);
}

TEST_F(PackageTest, AProgramIsOfferedAndUnpackedOnlyUnderAVerifiedSignature) {
    // The package is signed with the publisher key. The stranger key later forges a signature.
    const QString key = updatetest::writeKey(env_->path(u"publisher.pem"_s));
    const QString stranger = updatetest::writeKey(env_->path(u"stranger.pem"_s));
    env_->writeFile(u"program/kodex"_s, "new program");
    env_->writeFile(u"program/kodexakt.exe"_s, "updater");
    const datagen::ProgramOptions newProgram{env_->path(u"program"_s), key, u"3.1.0.13"_s,
                                             u"1.2.2027"_s};
    const QString pkg = env_->path(u"pkgp"_s);
    datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                  env_->path(u"newdb/PREDPISY.FDB"_s), pkg, 1, newProgram);

    // Each call works on a fresh copy and work folder: it prepares, reads the descriptions of the
    // offered rows and applies the data. Only when the first row is a program does it call
    // prepareProgram, then checks the unpacked kodex on success or its absence in the work folder
    // otherwise.
    const auto runWith = [&](const QString& archive, const QByteArray& publicKey,
                             int ownBuild) -> std::pair<QStringList, update::tupdateresult> {
        const QString folder = oldCopy();
        db::Database data;
        data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        update::tupdateoptions options;
        options.workFolder = env_->path(u"work%1"_s.arg(++runs_));
        options.partCredentials = datagen::publisherCredentials();
        options.publicKey = publicKey;
        options.ownBuild = ownBuild;
        update::tupdaterun run(archive, data, options);
        EXPECT_EQ(run.prepare().outcome, update::tupdateoutcome::ready);
        QStringList rows;
        for (const auto& row : run.offered()) rows << row.description;
        EXPECT_EQ(run.apply().outcome, update::tupdateoutcome::applied);
        update::tupdateresult program;
        if (!rows.isEmpty() && rows.first().startsWith(u"Program"_s)) {
            program = run.prepareProgram();
            if (program.outcome == update::tupdateoutcome::applied) {
                QFile file(program.programFolder + u"/kodex"_s);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), QByteArray("new program"));
            } else {
                EXPECT_FALSE(QFile::exists(options.workFolder + u"/program/kodex"_s));
            }
        }
        return {rows, program};
    };
    // The public key matching the publisher key is what the run verifies against.
    const QByteArray publicKey = update::publicKeyOf(key);
    const QString archive = pkg + u"/a00.zip"_s;
    {
        // At build 12 the program row comes first, ahead of the single data part.
        const auto [rows, program] = runWith(archive, publicKey, 12);
        EXPECT_EQ(rows, QStringList({u"Program Kodex verze 3.1.0.13"_s,
                                     u"Aktualizace právních předpisů, část 1 z 1"_s}));
        EXPECT_EQ(program.outcome, update::tupdateoutcome::applied)
            << program.message.toStdString();
    }
    // No key configured, or a program not newer: only the data.
    EXPECT_EQ(runWith(archive, {}, 12).first.size(), 1);
    EXPECT_EQ(runWith(archive, publicKey, 13).first.size(), 1);
    // A signature by another key is refused and nothing of the program is unpacked.
    QFile sig(pkg + u"/a00_program.zip.sig"_s);
    QFile zipFile(pkg + u"/a00_program.zip"_s);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QByteArray forged = update::signMessage(zipFile.readAll(), stranger);
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sig.write(forged);
    sig.close();
    const QString bad = env_->path(u"forged.zip"_s);
    // The archive is rebuilt with the forged signature beside the program archive.
    update::writeArchive(bad, {{u"a00.ini"_s, pkg + u"/a00.ini"_s},
                               {u"a00_001.ini"_s, pkg + u"/a00_001.ini"_s},
                               {u"a00_001.FDB"_s, pkg + u"/a00_001.FDB"_s},
                               {u"a00_program.zip"_s, pkg + u"/a00_program.zip"_s},
                               {u"a00_program.zip.sig"_s, sig.fileName()}});
    const auto [rows, program] = runWith(bad, publicKey, 12);
    // The program is still offered, but prepareProgram fails with the signature message and
    // unpacks nothing.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(program.outcome, update::tupdateoutcome::failed);
    EXPECT_TRUE(program.message.contains(u"Podpis archivu programu"_s))
        << program.message.toStdString();
}

}  // namespace
