// The update of a collection shared by every user, through the main window's "Aktualizace" run
// by the administrator: the data database in read-only mode goes to read-write for the merge
// and back after it, whether the package applies or fails, and the window goes on reading acts
// on the connection opened again. Anybody else is told who may update it before any dialog
// opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "../packagefixture.h"
#include "app/updatewiring.h"
#include "core/config.h"
#include "core/databases.h"
#include "core/interaction.h"
#include "core/sharedcollection.h"
#include "datagen/package.h"
#include "db/readonly.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/tfkodex.h"
#include "platform/os.h"
#include "support/guiapp.h"
#include "support/modalsteps.h"
#include "support/testenv.h"
#include "update/archive.h"
#include "update/ui/tfupdate.h"
#include "update/ui/tfupdateselect.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;

KODEX_GUI_TEST_APPLICATION();

namespace {

const QString kRestartQuestion =
    u"Aktualizace proběhla v pořádku\r\nZměny se projeví až při dalším spuštění programu\r\n\r\n"
    "Chcete ukončit a znovu spustit program Kodex nyní?"_s;

class AdminUpdateWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        updatetest::writeCorpora(*env_);
        updatetest::build(env_->path(u"old"_s), env_->path(u"olddb"_s));
        updatetest::build(env_->path(u"new"_s), env_->path(u"newdb"_s));
        datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                      env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg"_s), 1);
        // The same package with its part database damaged: it fails while being merged.
        const QString garbage = env_->writeFile(u"damaged/a00_001.FDB"_s, QByteArray(8192, 'x'));
        update::writeArchive(env_->path(u"damaged/a00.zip"_s),
                             {{u"a00.ini"_s, env_->path(u"pkg/a00.ini"_s)},
                              {u"a00_001.ini"_s, env_->path(u"pkg/a00_001.ini"_s)},
                              {u"a00_001.FDB"_s, garbage}});
        fresh_ = new updatetest::tcontents(updatetest::contents(env_->path(u"newdb"_s)));
        old_ = new updatetest::tcontents(updatetest::contents(env_->path(u"olddb"_s)));
        // The update is offered in the publisher's editorial mode.
        env_->writeFile(u"xdg/Tolvaro.conf"_s, "[General]\nRedakce=true\n");
    }
    static void TearDownTestSuite() {
        delete fresh_;
        delete old_;
        delete env_;
    }

    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the administrator's side needs root";
        options() = toptions{};
        options().intro = false;
        list::registers() = list::tregisters();
        // The old collection as an installation leaves it for every user.
        folder = env_->path(u"shared%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        file = folder + u"/PREDPISY.FDB"_s;
        ASSERT_TRUE(QFile::copy(env_->path(u"olddb/PREDPISY.FDB"_s), file));
        db::setDatabaseReadOnly(file, defaultCredentials(), true);
        QFile::remove(file + u".lock"_s);
        ::chmod(QFile::encodeName(file).constData(), 0444);
        ::chmod(QFile::encodeName(folder).constData(), 0555);

        scope = std::make_unique<tinteractionscope>(interaction);
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        ASSERT_TRUE(startup.editorial);
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        window->attachData(data.get());
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        window->dataCreated();
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        app::connectUpdate(*window);
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        act = actOf(1, 2020);
        ASSERT_NE(act, 0);
    }

    void TearDown() override {
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
        if (!folder.isEmpty()) ::chmod(QFile::encodeName(folder).constData(), 0755);
    }

    qint32 actOf(int number, int year) {
        db::Statement st(data->tadata);
        st.prepare(u"select ID from KODEXY where CISLO=:C and ROK=:R"_s);
        st.setInt(u"C"_s, number);
        st.setInt(u"R"_s, year);
        st.execute();
        const qint32 id = st.next() ? qint32(st.getInt(0)) : 0;
        st.close();
        return id;
    }

    // Runs "Aktualizace" from the main window with package as the source and "Aktualizovat !"
    // clicked once the parts are listed; with stornoWhileMerging, "Storno" is clicked once the
    // part is being merged.
    void update(const QString& package) {
        QAction* action = window->action(u"aupdate"_s);
        ASSERT_TRUE(action->isEnabled());
        const std::map<QString, kodex::testing::tmodalstep> steps = {
            {u"Tfupdateselect"_s,
             [&](QDialog* dialog) {
                 auto* select = qobject_cast<update::ui::Tfupdateselect*>(dialog);
                 select->rbjiny->setChecked(true);
                 select->ejiny->setText(package);
                 select->accept();
             }},
            {u"Tfupdate"_s,
             [this](QDialog* dialog) {
                 auto* updating = qobject_cast<update::ui::Tfupdate*>(dialog);
                 if (updating->bbupdate->isEnabled()) {
                     // Clicked from the event loop: the steps run again during the merge only
                     // when this one has returned.
                     QTimer::singleShot(0, updating->bbupdate, &QPushButton::click);
                 } else if (stornoWhileMerging && updating->busy() &&
                            updating->lprogress->text().startsWith(
                                u"Aktualizace právních předpisů"_s)) {
                     stornoWhileMerging = false;
                     updating->bbcancel->click();
                 }
             }},
        };
        kodex::testing::answerModals([action] { action->trigger(); }, steps, seen);
    }

    // The text of act in a new tab of the main window.
    QString openedText(qint32 id) {
        viewer::ui::tviewtabsheet* sheet = host->openAct(id);
        EXPECT_NE(sheet, nullptr);
        return sheet != nullptr ? sheet->viewer()->zone().document.text : QString();
    }

    // The database is back in read-only mode as the installation left it, and the program's
    // connection reads it.
    void expectShared() {
        EXPECT_TRUE(db::isReadOnlyDatabaseFile(file));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{u"PREDPISY.FDB"_s});
        ASSERT_TRUE(data->ddata.isOpen());
        EXPECT_TRUE(db::isReadOnlyDatabase(data->ddata));
        EXPECT_TRUE(data->tadata.isActive());
    }

    static inline TestEnv* env_ = nullptr;
    static inline updatetest::tcontents* fresh_ = nullptr;
    static inline updatetest::tcontents* old_ = nullptr;
    static inline int runs_ = 0;

    QString folder;
    QString file;
    qint32 act = 0;
    bool stornoWhileMerging = false;
    tstartup startup;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    QStringList seen;
};

TEST_F(AdminUpdateWindow, ThePackageIsAppliedAndTheCollectionStaysReadOnly) {
    update(env_->path(u"pkg/a00.zip"_s));
    EXPECT_TRUE(seen.contains(u"Tfupdateselect"_s));
    EXPECT_TRUE(seen.contains(u"Tfupdate"_s));
    EXPECT_EQ(interaction.texts(tinteractionkind::error), std::vector<QString>{});
    EXPECT_EQ(interaction.texts(tinteractionkind::question),
              std::vector<QString>{kRestartQuestion});
    EXPECT_FALSE(tstartup::current().restartRequested);
    expectShared();
    EXPECT_TRUE(updatetest::contents(folder) == *fresh_);
    // Answered "no": the window goes on, reading the updated collection (an act not open
    // before, since an open tab's document is reused).
    EXPECT_TRUE(openedText(act).contains(u"pečuje o jeho čistotu"_s));
}

TEST_F(AdminUpdateWindow, AFailedOrCancelledUpdateChangesNothingAndTheWindowGoesOnReading) {
    struct tcase {
        const char* name;
        QString package;
        bool storno;  // "Storno" clicked while the part is merged
        QString error;
    };
    const tcase cases[] = {
        {"a damaged part database", env_->path(u"damaged/a00.zip"_s), false,
         u"Při aktualizaci se vyskytla chyba"_s},
        {"Storno while merging", env_->path(u"pkg/a00.zip"_s), true,
         u"Aktualizace byla přerušena"_s},
    };
    // Held across the updates as the windows' engines hold theirs.
    db::Statement held(data->tadata);
    held.prepare(u"select NAZEV1 from KODEXY where ID=:ID"_s);
    held.setInt(u"ID"_s, act);
    held.execute();
    ASSERT_TRUE(held.next());
    const QString title = held.getString(0);
    EXPECT_TRUE(openedText(act).contains(u"pečuje o jeho stav"_s));

    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        interaction.clear();
        stornoWhileMerging = c.storno;
        update(c.package);
        const std::vector<QString> errors = interaction.texts(tinteractionkind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(c.error)) << errors[0].toStdString();
        EXPECT_EQ(interaction.texts(tinteractionkind::question), std::vector<QString>{});
        expectShared();
        EXPECT_TRUE(updatetest::contents(folder) == *old_);

        held.execute();
        ASSERT_TRUE(held.next());
        EXPECT_EQ(held.getString(0), title);
    }
    // An act not open before is read on the connection opened again.
    EXPECT_TRUE(openedText(actOf(5, 2020)).contains(u"Voda je chráněna."_s));
    EXPECT_EQ(host->sheets().size(), 2u);
}

TEST_F(AdminUpdateWindow, AnotherUserIsToldWhoMayUpdateAndNoDialogOpens) {
    // The process as seen by a user who neither is root nor owns the file.
    struct tordinaryuser : toswrapper {
        unsigned effectiveUserId() override { return 4242; }
    } ordinary;
    {
        tscopedos scoped(ordinary);
        update(env_->path(u"pkg/a00.zip"_s));
    }
    EXPECT_EQ(seen, QStringList{});
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>{administratorNeededMessage(file)});
    expectShared();
    EXPECT_TRUE(updatetest::contents(folder) == *old_);
}

}  // namespace
