// The data module against real embedded databases: creating a new profile and reopening it,
// the user's identity, an old profile without areas of law, damaged or foreign files, the
// options and counters written at exit, and the state that survives to the next run.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "collection.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "support/testenv.h"

using namespace kodex;
using namespace kodex::list;

namespace {

// Profile databases here are opened with the same user and password that readConnectionValues
// returns when server.ini gives none.
const db::Credentials kCreds{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

// Records what the data module asks of the windows.
struct RecordingHooks : tdatahooks {
    // Holds the last value the module set for each action; an action it never set reads as false
    // through operator[].
    std::map<tdataaction, bool> actions;
    // Stays -1 until the hook is called, so a test can tell a call happened; zoom works the same
    // way.
    int splashMax = -1;
    QString releaseText;
    int zoom = -1;
    void splashMaximum(int maximum) override { splashMax = maximum; }
    void splashReleaseText(const QString& text) override { releaseText = text; }
    void setActionEnabled(tdataaction a, bool enabled) override { actions[a] = enabled; }
    void fillZoomBox(int value) override { zoom = value; }
};

class DataModuleTest : public ::testing::Test {
  protected:
    // options() and usageCounters() persist across tests, so each test resets them to defaults.
    // Fixing today to the working day keeps the release text and the filter dates stable. A fresh
    // collection is then written into this test's own data folder.
    void SetUp() override {
        options() = toptions{};
        usageCounters() = tusagecounters{};
        setTodayOverride(fixture::workingDay());
        dataFolder = env.path(QStringLiteral("data"));
        fixture::writeCollection(dataFolder);
    }
    // Passing 0 turns the date override off again.
    void TearDown() override { setTodayOverride(0); }

    // The -d= switch is put first so the data folder is always set; extra switches such as
    // /TESTMODE or -s=* follow it.
    tstartup startup(QStringList extra = {}) {
        extra.prepend(QStringLiteral("-d=") + dataFolder);
        return tstartup::compute(extra);
    }

    // Runs a query on the profile database of the data folder.
    QStringList profileRows(const QString& sql) {
        // Tests call this only after the Tdata that wrote the profile has gone out of scope, so
        // the rows are those saved at exit.
        db::Database profile;
        profile.open(dataFolder + QStringLiteral("/PROFILES.FDB"), kCreds);
        db::Transaction tr(profile);
        tr.start();
        db::Statement st(tr);
        st.execute(sql);
        QStringList rows;
        while (st.next()) {
            QStringList cols;
            for (int c = 0; c < st.columnCount(); ++c) cols << st.getString(c);
            // The columns of a row are joined with '|', so a USERS row reads as "1|name".
            rows << cols.join(QLatin1Char('|'));
        }
        return rows;
    }

    TestEnv env;
    QString dataFolder;
    tscriptedinteraction interaction{false};
};

TEST_F(DataModuleTest, NewProfileIsCreatedAndTheStateIsSavedAtExit) {
    const tstartup s = startup();
    QString temporary;
    {
        RecordingHooks hooks;
        // The hooks are passed in so that the window requests made during create() are recorded.
        Tdata data(s, interaction, &hooks);
        ASSERT_TRUE(data.create()) << data.failure().toStdString();
        // A clean first start asks the user nothing.
        EXPECT_TRUE(interaction.records().empty());
        EXPECT_EQ(data.uid, 1);
        EXPECT_EQ(hooks.splashMax, 200 + 8);
        EXPECT_EQ(hooks.releaseText,
                  QStringLiteral("Předpisy k 31.12.2020 (do částky 220/2020 Sb.)"));
        EXPECT_FALSE(hooks.actions[tdataaction::wordSearch]);
        EXPECT_TRUE(hooks.actions[tdataaction::editorialLook]);
        EXPECT_FALSE(hooks.actions[tdataaction::bulletin]);
        EXPECT_TRUE(hooks.actions[tdataaction::latestChanges]);
        EXPECT_EQ(hooks.zoom, 100);
        EXPECT_EQ(data.release.category, QStringLiteral(" - Kompletní"));
        EXPECT_EQ(data.areaName, kAllActsArea);
        EXPECT_EQ(data.list->order(), QStringLiteral("IROKD"));
        // Of the collection's eight acts, only these two pass the default filter on the working
        // date.
        ASSERT_EQ(data.list->rowCount(), 2);
        EXPECT_EQ(data.list->row(0).nazev, QStringLiteral("Občanský zákoník"));
        EXPECT_EQ(data.list->row(1).nazev, QStringLiteral("Zákon o daních z příjmů"));
        // The listed register ignores the filter: it holds all eight acts minus the one without
        // text.
        EXPECT_EQ(registers().listed.count(), 7);  // the act without text is not listed
        EXPECT_EQ(options().notes, s.documentsFolder);
        // The temporary path is kept outside the block so the test can check that the file is
        // removed when data is destroyed.
        temporary = data.locations.temporary;
        EXPECT_TRUE(QFileInfo::exists(temporary));
        EXPECT_TRUE(temporary.contains(QStringLiteral("/~kodex")));

        // These three changes come just before the destructor, so the exit save has a mark, a
        // working date and a zoom to write.
        registers().marked.add(data.list->row(0).id);
        data.currentFilter.ucinnost = dayNumber(QDate(2010, 6, 30));
        options().zoom = 150;
    }
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(profileRows(QStringLiteral("select UID, USERNAME from USERS")),
              QStringList{QStringLiteral("1|") + s.userName});
    // The filter is stored as CRLF-separated Key=Value text, and Ucinnost holds the day number set
    // above.
    const QStringList filter = profileRows(QStringLiteral("select FILTR from FILTR where UID=1"));
    ASSERT_EQ(filter.size(), 1);
    EXPECT_TRUE(filter[0].startsWith(QStringLiteral("Ucinnost=40359\r\n")))
        << filter[0].toStdString();
    EXPECT_EQ(profileRows(QStringLiteral("select CVALUE from CONFIG where CKEY='Zoom'")),
              QStringList{QStringLiteral("150")});
    // The single marked act is stored as one VYBRANE row.
    EXPECT_EQ(profileRows(QStringLiteral("select count(*) from VYBRANE")), QStringList{"1"});
    const QStringList actions =
        profileRows(QStringLiteral("select CVALUE from CONFIG where CKEY='Actions'"));
    ASSERT_EQ(actions.size(), 1);
    // After one run, the field before the first backslash is 1; the second run below expects
    // counter(0) to be 2.
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("1\\"))) << actions[0].toStdString();

    // The next run: same user, same identifier, the working date and the marks survive.
    usageCounters() = tusagecounters{};
    // The counters were cleared just before this, so the 2 checked below must come from the value
    // stored in the profile. This Tdata is built without hooks.
    Tdata again(startup(), interaction);
    ASSERT_TRUE(again.create()) << again.failure().toStdString();
    EXPECT_EQ(again.uid, 1);
    EXPECT_EQ(again.currentFilter.ucinnost, dayNumber(QDate(2010, 6, 30)));
    EXPECT_EQ(registers().marked.count(), 1);
    EXPECT_EQ(options().zoom, 150);
    EXPECT_EQ(usageCounters().counter(0), 2);
}

TEST_F(DataModuleTest, AnotherUserGetsTheNextIdentifier) {
    {
        Tdata data(startup(), interaction);
        ASSERT_TRUE(data.create());
    }
    db::Database profile;
    profile.open(dataFolder + QStringLiteral("/PROFILES.FDB"), kCreds);
    db::Transaction tr(profile);
    tr.start();
    db::Statement st(tr);
    // GEN_ID advances GEN_UID. The first run took UID 1 and 'jiny' takes 2, so the next new user
    // expects 3.
    st.execute(
        QStringLiteral("insert into USERS (UID, USERNAME) values (GEN_ID(GEN_UID,1), 'jiny')"));
    tr.commit();
    profile.close();
    tstartup s = startup();
    // The name is not yet in USERS, so create() must add a new row instead of reusing UID 1.
    s.userName = QStringLiteral("novak");
    Tdata data(s, interaction);
    ASSERT_TRUE(data.create());
    EXPECT_EQ(data.uid, 3);
}

TEST_F(DataModuleTest, OldProfileWithoutAreasGetsThemAndKeepsItsRows) {
    {
        db::Database profile;
        // The profile is built by hand with the schema but without SADY, the way an older profile
        // would look.
        profile.create(dataFolder + QStringLiteral("/PROFILES.FDB"), kCreds);
        db::Transaction tr(profile);
        tr.start();
        createProfileSchema(tr);
        tr.commit();
        tr.start();
        db::Statement st(tr);
        // The generator would not hand out 7, so finding UID 7 later proves the existing row for
        // this user was reused.
        st.prepare(QStringLiteral("insert into USERS (UID, USERNAME) values (7, :NAME)"));
        st.setString(QStringLiteral("NAME"), effectiveUserName());
        st.execute();
        // A Zoom value that is not a number must not stop the start; the module falls back to 100.
        st.execute(
            QStringLiteral("insert into CONFIG (UID, CKEY, CVALUE) values (7, 'Zoom', 'abc')"));
        st.execute(
            QStringLiteral("insert into CONFIG (UID, CKEY, CVALUE) values (7, 'Intro', '0')"));
        tr.commit();
        ASSERT_FALSE(profile.userTables().contains(QStringLiteral("SADY")));
    }
    Tdata data(startup(), interaction);
    ASSERT_TRUE(data.create()) << data.failure().toStdString();
    EXPECT_EQ(data.uid, 7);
    // create() adds the missing SADY table to the existing profile.
    EXPECT_TRUE(data.dprofile.userTables().contains(QStringLiteral("SADY")));
    EXPECT_EQ(options().zoom, 100);  // "abc" is not a number
    EXPECT_FALSE(options().intro);
}

TEST_F(DataModuleTest, DamagedMarksAreReportedOnceAndStartUpGoesOn) {
    {
        Tdata data(startup(), interaction);
        ASSERT_TRUE(data.create());
        // One mark makes the exit save write a VYBRANE row, which the update below overwrites.
        registers().marked.add(5);
    }
    {
        db::Database profile;
        profile.open(dataFolder + QStringLiteral("/PROFILES.FDB"), kCreds);
        db::Transaction tr(profile);
        tr.start();
        db::Statement st(tr);
        st.prepare(QStringLiteral("update VYBRANE set VYBRANE=:B"));
        // The ten bytes replace the stored register with content the reader rejects. The test
        // depends only on that rejection.
        st.setBlob(QStringLiteral("B"), QByteArray("INT1\x01\x00\x00\x00\x00\x00", 10));
        st.execute();
        tr.commit();
    }
    Tdata data(startup(), interaction);
    ASSERT_TRUE(data.create()) << data.failure().toStdString();
    // The test expects exactly one error naming the marked register, an empty register, and
    // create() still succeeding.
    const auto errors = interaction.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Označené předpisy"))) << errors[0].toStdString();
    EXPECT_TRUE(registers().marked.isEmpty());
}

TEST_F(DataModuleTest, ForeignOrMissingFilesFailWithAMessageAndLoseNothing) {
    // A profile that is not a Firebird database stays as it was.
    const QByteArray junk("this is not a database");
    // The junk file is written before create(), so the module finds a file at the profile path
    // that the engine refuses.
    env.writeFile(QStringLiteral("data/PROFILES.FDB"), junk);
    {
        Tdata data(startup(), interaction);
        EXPECT_FALSE(data.create());
        EXPECT_FALSE(data.ready());
        const auto errors = interaction.texts(tinteractionkind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("Profilovou databázi")))
            << errors[0].toStdString();
    }
    // The junk must be intact byte for byte: a failed open may not recreate or truncate the
    // profile.
    QFile f(dataFolder + QStringLiteral("/PROFILES.FDB"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);

    // No data database at all.
    interaction.clear();
    // interaction was cleared just before, so the count below covers only this attempt.
    QFile::remove(dataFolder + QStringLiteral("/PREDPISY.FDB"));
    Tdata data(startup(), interaction);
    EXPECT_FALSE(data.create());
    EXPECT_TRUE(data.dataMissing());
    ASSERT_EQ(interaction.texts(tinteractionkind::error).size(), 1u);
    EXPECT_TRUE(
        interaction.texts(tinteractionkind::error)[0].contains(QStringLiteral("PREDPISY.FDB")));

    // A data database the engine refuses: the user learns which database it was, in Czech.
    interaction.clear();
    // dataMissing() is true both for an absent file (above) and for one the engine refuses (here).
    env.writeFile(QStringLiteral("data/PREDPISY.FDB"), junk);
    Tdata damaged(startup(), interaction);
    EXPECT_FALSE(damaged.create());
    EXPECT_TRUE(damaged.dataMissing());
    ASSERT_EQ(interaction.texts(tinteractionkind::error).size(), 1u);
    // The message starts with the full path and CRLF; startsWith allows the engine's own text to
    // follow.
    EXPECT_TRUE(interaction.texts(tinteractionkind::error)[0].startsWith(
        QStringLiteral("Databázi předpisů %1 nelze otevřít.\r\n")
            .arg(dataFolder + QStringLiteral("/PREDPISY.FDB"))))
        << interaction.texts(tinteractionkind::error)[0].toStdString();
}

TEST_F(DataModuleTest, ConnectionValuesComeFromServerIni) {
    // Junk lines are ignored; the keys are found whatever their case and blanks.
    const QString programFolder = env.path(QStringLiteral("program"));
    // Lines without a key are skipped, keys match whatever their case and surrounding blanks, and
    // an empty Username value leaves the default user.
    env.writeFile(QStringLiteral("program/server.ini"),
                  "junk line\n=\n  server  =  *  \nUsername=\nPassword = tajne \n");
    tconnectionvalues values = readConnectionValues(QString(), programFolder);
    EXPECT_EQ(values.server, QStringLiteral("*"));
    EXPECT_EQ(values.credentials.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(values.credentials.password, QStringLiteral("tajne"));
    // server.ini changes only the main credentials; the temporary database keeps its default
    // password.
    EXPECT_EQ(values.temporaryCredentials.password, QStringLiteral("quillbark"));
    // The switch wins and server.ini is not read at all.
    values = readConnectionValues(QStringLiteral("host"), programFolder);
    // The password stays at its default, which shows server.ini was not read once a server
    // argument is given.
    EXPECT_EQ(values.server, QStringLiteral("host"));
    EXPECT_EQ(values.credentials.password, QStringLiteral("quillbark"));

    // "*": the profile goes to the documents folder's Kodex folder.
    const tdatabaselocations loc =
        databaseLocations(QStringLiteral("*"), dataFolder, env.documentsPath() + "/", "/tmp/");
    // The folders are passed with a trailing slash, and the file names are appended to them
    // directly.
    EXPECT_EQ(loc.profile, env.documentsPath() + QStringLiteral("/Kodex/PROFILES.FDB"));
    EXPECT_EQ(loc.data, dataFolder + QStringLiteral("/PREDPISY.FDB"));
    // databaseLocations creates the Kodex folder as it computes the path.
    EXPECT_TRUE(QFileInfo(env.documentsPath() + QStringLiteral("/Kodex")).isDir());
    EXPECT_FALSE(loc.server.isEmpty());
    // For a named server, the profile is the alias kodex-profiles on that server, not a file path.
    EXPECT_EQ(databaseLocations(QStringLiteral("srv"), dataFolder, {}, {}).profile,
              QStringLiteral("srv:kodex-profiles"));
    // The number is written as eight uppercase hexadecimal digits: 1234 is 4D2, padded to
    // 000004D2.
    EXPECT_EQ(temporaryDatabaseName(QStringLiteral("/t/"), 1234),
              QStringLiteral("/t/~kodex000004D2.FDB"));

    Tdata data(startup({QStringLiteral("-s=*")}), interaction);
    ASSERT_TRUE(data.create()) << data.failure().toStdString();
    EXPECT_TRUE(QFileInfo::exists(env.documentsPath() + QStringLiteral("/Kodex/PROFILES.FDB")));
    // With -s=* no profile is created beside the data database.
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("/PROFILES.FDB")));
}

TEST_F(DataModuleTest, UnknownOrderFallsBackAndTestModeStoresNoCounters) {
    {
        Tdata data(startup(), interaction);
        ASSERT_TRUE(data.create());
        // An order name the list does not know, saved to the profile at exit.
        options().order = QStringLiteral("INEEXISTUJE");
    }
    usageCounters() = tusagecounters{};
    // In test mode the saved unknown order must fall back to IROKD, both in the list and in
    // options().
    Tdata data(startup({QStringLiteral("/TESTMODE")}), interaction);
    ASSERT_TRUE(data.create());
    EXPECT_EQ(data.list->order(), QStringLiteral("IROKD"));
    EXPECT_EQ(options().order, QStringLiteral("IROKD"));
    EXPECT_EQ(usageCounters().counter(0), 0);  // test mode neither reads nor counts
}

}  // namespace
