// Cancelling an update through the engine, from every source: while an archive is unpacked, and
// while an archive or a part database is merged, nothing is applied; on-line, the parts finished
// before the cancel stay applied. Whatever was unpacked is gone once the run ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>

#include "datagen/package.h"
#include "datagen/schema.h"
#include "httpserver.h"
#include "packagefixture.h"
#include "support/testenv.h"
#include "update/updaterun.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

namespace {

using namespace updatetest;

// The fixture shares one environment across the whole suite. It holds both corpora, their built
// databases, packages of one and three parts made from the same two databases, and the contents of
// the old and new databases, which every case compares against.
class CancelTest : public ::testing::Test {
  protected:
    // Runs once per suite. pkg1 and pkg3 carry the same change from olddb to newdb, split into one
    // part and into three parts. Both baselines are read before any test touches a database, and
    // tests only ever change copies made by oldCopy.
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        writeCorpora(*env_);
        build(env_->path(u"old"_s), env_->path(u"olddb"_s));
        build(env_->path(u"new"_s), env_->path(u"newdb"_s));
        for (const int parts : {1, 3})
            datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                          env_->path(u"newdb/PREDPISY.FDB"_s),
                                          env_->path(u"pkg%1"_s.arg(parts)), parts);
        // The baselines live on the heap because they are built here, after the environment
        // exists, and must outlive each test until TearDownTestSuite.
        old_ = new tcontents(contents(env_->path(u"olddb"_s)));
        fresh_ = new tcontents(contents(env_->path(u"newdb"_s)));
    }
    static void TearDownTestSuite() {
        delete old_;
        delete fresh_;
        // The environment goes last, after the baselines read from its folders, and env_ is reset
        // so nothing reaches a deleted environment.
        delete env_;
        env_ = nullptr;
    }

    // Each call takes a new run number, so every case works on a private copy of the old database
    // and olddb, the source of the old_ baseline, stays untouched.
    QString oldCopy() {
        const QString folder = env_->path(u"run%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(env_->path(u"olddb/PREDPISY.FDB"_s), folder + u"/PREDPISY.FDB"_s));
        return folder;
    }
    // options() shares runs_ with oldCopy, so run and work folders never share a number. For
    // example, oldCopy then options gives run1 and work2. The publisher credentials open the part
    // databases.
    update::tupdateoptions options() {
        update::tupdateoptions o;
        o.workFolder = env_->path(u"work%1"_s.arg(++runs_));
        o.partCredentials = datagen::publisherCredentials();
        return o;
    }
    // filesBelow lists regular files at any depth. Directories left behind are not listed, so the
    // check for an empty work folder only requires that no files remain.
    static QStringList filesBelow(const QString& folder) {
        QStringList names;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) names << it.next();
        return names;
    }

    static inline TestEnv* env_ = nullptr;
    static inline tcontents* old_ = nullptr;
    static inline tcontents* fresh_ = nullptr;
    // runs_ is never reset, so folder names stay unique across all tests of the suite.
    static inline int runs_ = 0;
};

TEST_F(CancelTest, ACancelStopsTheRunAtTheNextPlaceThatLooksAtIt) {
    // The on-line source waits for its server in an event loop, which needs the application.
    static int argc = 1;
    static char name[] = "test_update";
    static char* argv[] = {name, nullptr};
    // The application object is created only if none exists yet. Because the pointer is static, it
    // is made once per process and later tests reuse it.
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
    // The server serves the three-part package for the on-line case.
    thttpserver server(env_->path(u"pkg3"_s));

    // What part 1 of three gives alone: the on-line run keeps it.
    const QString firstPart = oldCopy();
    {
        db::Database data;
        data.open(firstPart + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        // Applying part 1 of three directly gives the state that the on-line run, cancelled after
        // its first part, must leave behind.
        ASSERT_EQ(update::applyPackage(env_->path(u"pkg3/a00_001.FDB"_s), data, options()).outcome,
                  update::tupdateoutcome::applied);
    }
    const tcontents afterFirst = contents(firstPart);
    // Part 1 must differ from both old and new, or the on-line case could not tell a kept part
    // from nothing applied or everything applied.
    ASSERT_FALSE(afterFirst == *old_);
    ASSERT_FALSE(afterFirst == *fresh_);

    // twhen names the point at which the cancel flag is raised.
    enum class twhen { unpacking, mergingPart1, afterPart1 };
    // prepared is the result expected from prepare() and outcome the result of the whole run.
    // partsApplied counts the parts left in place, and expected points at the contents the
    // database must end with.
    struct tcase {
        const char* name;
        QString source;  // empty: the server
        twhen when;
        update::tupdateoutcome prepared;
        update::tupdateoutcome outcome;
        int partsApplied;
        const tcontents* expected;
    };
    using update::tupdateoutcome;
    // Only the unpacking case is already cancelled during prepare. The others are ready and are
    // stopped during apply. The on-line case ends as failed, not cancelled, and keeps its one
    // finished part.
    const tcase cases[] = {
        {"archive, while unpacking", env_->path(u"pkg3/a00.zip"_s), twhen::unpacking,
         tupdateoutcome::cancelled, tupdateoutcome::cancelled, 0, old_},
        {"archive, while part 1 of 3 is merged", env_->path(u"pkg3/a00.zip"_s), twhen::mergingPart1,
         tupdateoutcome::ready, tupdateoutcome::cancelled, 0, old_},
        {"part database, while it is merged", env_->path(u"pkg1/a00_001.FDB"_s),
         twhen::mergingPart1, tupdateoutcome::ready, tupdateoutcome::cancelled, 0, old_},
        {"on-line, once part 1 of 3 is finished", QString(), twhen::afterPart1,
         tupdateoutcome::ready, tupdateoutcome::failed, 1, &afterFirst},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = oldCopy();
        db::Database data;
        data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        update::tupdateoptions o = options();
        o.onlineBase = QUrl(server.base());
        // For the unpacking case the flag is raised from the start, so the first poll of
        // cancelled(), made while the archive is unpacked in prepare, stops the run.
        bool cancel = c.when == twhen::unpacking;
        bool merging = false;
        update::tupdatereport report;
        // merging is true while the caption names part 1 of some count, or is the caption without
        // a count used for a single part database. Any other caption sets it back to false.
        report.caption = [&](const QString& caption) {
            merging = caption.startsWith(u"Aktualizace právních předpisů 1/"_s) ||
                      caption == u"Aktualizace právních předpisů"_s;
        };
        // Merge progress raises the flag at its first report within part 1, so the cancel lands in
        // the middle of that merge.
        report.partial = [&](qint64, qint64) {
            if (c.when == twhen::mergingPart1 && merging) cancel = true;
        };
        // The on-line case cancels as soon as the run reports one part done.
        report.parts = [&](int done, int) {
            if (c.when == twhen::afterPart1 && done == 1) cancel = true;
        };
        report.cancelled = [&] { return cancel; };
        update::tupdateresult result;
        {
            update::tupdaterun run(c.source, data, o, report);
            result = run.prepare();
            ASSERT_EQ(result.outcome, c.prepared) << result.message.toStdString();
            // apply() runs only after a ready prepare. Otherwise the cancelled result of prepare
            // is the one checked.
            if (result.outcome == tupdateoutcome::ready) result = run.apply();
        }
        EXPECT_EQ(result.outcome, c.outcome);
        // Every case, including the failed on-line one, must carry the interruption text in its
        // message.
        EXPECT_TRUE(result.message.contains(u"Aktualizace byla přerušena"_s))
            << result.message.toStdString();
        EXPECT_EQ(result.partsApplied, c.partsApplied);
        // The connection is closed before contents() reads the same database file.
        data.close();
        EXPECT_TRUE(contents(folder) == *c.expected);
        // The file names are joined and compared with an empty string, so a failure prints every
        // leftover path.
        EXPECT_EQ(filesBelow(o.workFolder).join(QLatin1Char(' ')).toStdString(), "");
    }
}

}  // namespace
