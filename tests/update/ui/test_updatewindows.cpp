// The update windows over packages of the update tests' corpora: the dialog lists the parts of
// an archive from the last down and applies them on "Aktualizovat !", applies a part database
// at once, reports a package for another KATNUM, updates on-line from a server on 127.0.0.1,
// honours "Storno" while it applies, and the source dialog refuses an empty file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "../httpserver.h"
#include "../packagefixture.h"
#include "core/interaction.h"
#include "datagen/package.h"
#include "datagen/schema.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "update/archive.h"
#include "update/signature.h"
#include "update/ui/tfupdate.h"
#include "update/ui/tfupdateselect.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;
using update::ui::Tfupdate;

KODEX_GUI_TEST_APPLICATION();

namespace {

// Expensive inputs are built once per suite and kept in static members; each test then works on
// its own copy of the old database, so the order the tests run in does not change their results.
class UpdateWindowsTest : public ::testing::Test {
  protected:
    // The steps run in order: the corpora are written, then built into olddb and newdb, and only
    // then can packages be made from the difference of the two PREDPISY.FDB files.
    static void SetUpTestSuite() {
        env_ = new TestEnv;
        updatetest::writeCorpora(*env_);
        updatetest::build(env_->path(u"old"_s), env_->path(u"olddb"_s));
        updatetest::build(env_->path(u"new"_s), env_->path(u"newdb"_s));
        // The last argument is the part count: pkg gets two parts, listed later as "část 2 z 2"
        // and "část 1 z 2", and pkg3 gets three, which the on-line tests serve.
        datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                      env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg"_s), 2);
        datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                      env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg3"_s),
                                      3);
        // Snapshots to compare against: a finished update must leave a copy equal to fresh_, and a
        // refused or cancelled one equal to old_.
        fresh_ = new updatetest::tcontents(updatetest::contents(env_->path(u"newdb"_s)));
        old_ = new updatetest::tcontents(updatetest::contents(env_->path(u"olddb"_s)));
    }
    static void TearDownTestSuite() {
        delete fresh_;
        delete old_;
        delete env_;
    }
    // The scripted interaction becomes the current one for each test, so messages and questions
    // raised by the dialogs are recorded in interaction_ and answered from its queue; TearDown
    // puts the previous one back.
    void SetUp() override { previous_ = setCurrentInteraction(&interaction_); }
    void TearDown() override { setCurrentInteraction(previous_); }

    // Each call takes the next runs_ number, so every call gets a new folder with an untouched
    // copy of the old database, and an update in one test never sees another's result.
    QString oldCopy() {
        const QString folder = env_->path(u"run%1"_s.arg(++runs_));
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(env_->path(u"olddb/PREDPISY.FDB"_s), folder + u"/PREDPISY.FDB"_s));
        return folder;
    }
    // The work folder draws from the same counter as oldCopy, so a test calling both gets, for
    // example, run1 and work2, and no two runs share a work folder.
    update::tupdateoptions options() {
        update::tupdateoptions o;
        o.workFolder = env_->path(u"work%1"_s.arg(++runs_));
        o.partCredentials = datagen::publisherCredentials();
        return o;
    }

    static inline TestEnv* env_ = nullptr;
    static inline updatetest::tcontents* fresh_ = nullptr;
    static inline updatetest::tcontents* old_ = nullptr;
    // Static, so the numbers keep rising across all tests of the suite, whose folders all live in
    // the one env_.
    static inline int runs_ = 0;
    tscriptedinteraction interaction_;
    tinteraction* previous_ = nullptr;
};

TEST_F(UpdateWindowsTest, ListsThePartsOfAnArchiveAndAppliesThemOnRequest) {
    const QString folder = oldCopy();
    db::Database data;
    data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
    // Given the archive of pkg, the dialog lists the parts first and applies nothing until its
    // update button is clicked.
    Tfupdate dialog(nullptr, env_->path(u"pkg/a00.zip"_s), data, options());
    QStringList listed;
    QString count;
    bool waited = false;
    // Once the list is there, the dialog waits for "Aktualizovat !".
    std::function<void()> whenListed = [&] {
        // The list appears only after run() has started, so the callback checks every 20 ms and
        // reschedules itself until the update button is enabled; waited proves that the click came
        // from here.
        if (!dialog.bbupdate->isEnabled()) {
            QTimer::singleShot(20, &dialog, whenListed);
            return;
        }
        waited = true;
        // Column 1 holds each part's caption, and the rows go from the last part down.
        for (int row = 0; row < dialog.sgupdates->rowCount(); ++row)
            listed << dialog.sgupdates->item(row, 1)->text();
        count = dialog.lpocet->text();
        dialog.bbupdate->click();
    };
    // Scheduled before run(), the first check fires inside the dialog's own event loop; whenListed
    // is captured by reference and stays alive, because run() returns before the test ends.
    QTimer::singleShot(20, &dialog, whenListed);
    // On failure, the dialog's error text is printed with the expectation.
    EXPECT_EQ(dialog.run(), Tfupdate::tresult::yes) << dialog.errorText().toStdString();
    EXPECT_TRUE(waited);
    EXPECT_EQ(listed, QStringList({u"Aktualizace právních předpisů, část 2 z 2"_s,
                                   u"Aktualizace právních předpisů, část 1 z 2"_s}));
    EXPECT_EQ(count, u"2"_s);
    data.close();
    EXPECT_TRUE(updatetest::contents(folder) == *fresh_);
}

TEST_F(UpdateWindowsTest, APartDatabaseIsAppliedWithoutWaiting) {
    const QString folder = oldCopy();
    // A one-part package: its part database is the whole change.
    datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                  env_->path(u"newdb/PREDPISY.FDB"_s), env_->path(u"pkg1"_s), 1);
    db::Database data;
    data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
    // A part database is given directly instead of an archive: run() returns yes with no timer
    // clicking anything, so if the dialog waited for the button this call would not return.
    Tfupdate dialog(nullptr, env_->path(u"pkg1/a00_001.FDB"_s), data, options());
    EXPECT_EQ(dialog.run(), Tfupdate::tresult::yes) << dialog.errorText().toStdString();
    data.close();
    EXPECT_TRUE(updatetest::contents(folder) == *fresh_);
}

TEST_F(UpdateWindowsTest, APackageForAnotherKatnumEndsWithItsMessage) {
    // A hand-written index names Katnum 17 and reuses part 1 of pkg; the dialog returns cancel
    // with the information message below, and the copy stays equal to old_.
    const QString ini = env_->writeFile(u"k17/a00.ini"_s,
                                        "Katnum=17\r\nAktualizace od=1\r\n"
                                        "Aktualizace=2\r\n");
    const QString archive = env_->path(u"k17/balik.zip"_s);
    // Each entry pairs a name inside the archive with the file that is put there.
    update::writeArchive(archive, {{u"a00.ini"_s, ini},
                                   {u"a00_001.ini"_s, env_->path(u"pkg/a00_001.ini"_s)},
                                   {u"a00_001.FDB"_s, env_->path(u"pkg/a00_001.FDB"_s)}});
    const QString folder = oldCopy();
    db::Database data;
    data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
    Tfupdate dialog(nullptr, archive, data, options());
    EXPECT_EQ(dialog.run(), Tfupdate::tresult::cancel);
    EXPECT_EQ(interaction_.texts(tinteractionkind::information),
              std::vector<QString>({u"Není dostupná žádná novější aktualizace"_s}));
    data.close();
    EXPECT_TRUE(updatetest::contents(folder) == *old_);
}

TEST_F(UpdateWindowsTest, TheSourceDialogRefusesAnEmptyFileName) {
    update::ui::Tfupdateselect select(nullptr, false, QDir::tempPath(), true);
    select.show();
    // The file option starts checked, so accept() takes the name from ejiny.
    EXPECT_TRUE(select.rbjiny->isChecked());
    // Spaces alone count as no name: accept() leaves the dialog open and reports the error instead
    // of closing.
    select.ejiny->setText(u"   "_s);
    select.accept();
    EXPECT_TRUE(select.isVisible());
    EXPECT_EQ(interaction_.texts(tinteractionkind::error),
              std::vector<QString>({u"Zadejte soubor obsahující aktualizační balíček"_s}));
    // Surrounding spaces are trimmed: the dialog closes, and fileName() is the path without them.
    select.ejiny->setText(u" /tmp/balik.zip "_s);
    select.accept();
    EXPECT_FALSE(select.isVisible());
    EXPECT_EQ(select.fileName(), u"/tmp/balik.zip"_s);
    EXPECT_FALSE(select.online());
}

TEST_F(UpdateWindowsTest, ANewProgramIsHandedToTheUpdaterOnlyWhenTheUserAgrees) {
    const QString key = updatetest::writeKey(env_->path(u"publisher.pem"_s));
    // The program folder given to the package builder holds one file, whose content is checked
    // after the run that agrees.
    env_->writeFile(u"program/kodex"_s, "new program");
    const QString pkg = env_->path(u"pkgp"_s);
    datagen::packageFromDatabases(env_->path(u"olddb/PREDPISY.FDB"_s),
                                  env_->path(u"newdb/PREDPISY.FDB"_s), pkg, 1,
                                  {env_->path(u"program"_s), key, u"3.1.0.13"_s, u"1.2.2027"_s});
    // Each run uses a fresh copy and a new dialog; the queued answer decides whether the program
    // is handed over.
    for (const bool agree : {true, false}) {
        const QString folder = oldCopy();
        db::Database data;
        data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        update::tupdateoptions o = options();
        // The public key comes from the same key file that was given to the package builder.
        o.publicKey = update::publicKeyOf(key);
        o.ownBuild = 12;
        Tfupdate dialog(nullptr, pkg + u"/a00.zip"_s, data, o);
        interaction_.pushAnswer(agree);
        QString first;
        std::function<void()> whenListed = [&] {
            // As in the first test, this polls until the list is there; row 0 is the program,
            // above the data parts.
            if (!dialog.bbupdate->isEnabled()) {
                QTimer::singleShot(20, &dialog, whenListed);
                return;
            }
            first = dialog.sgupdates->item(0, 1)->text();
            dialog.bbupdate->click();
        };
        QTimer::singleShot(20, &dialog, whenListed);
        const Tfupdate::tresult result = dialog.run();
        EXPECT_EQ(first, u"Program Kodex verze 3.1.0.13"_s);
        // interaction_ is not cleared in this loop, so after the second run the count also holds
        // the first run's question.
        EXPECT_EQ(interaction_.texts(tinteractionkind::question).size(), agree ? 1u : 2u);
        if (agree) {
            EXPECT_EQ(result, Tfupdate::tresult::updater);
            // On agreement the dialog returns updater, and its programFolder() holds the new
            // program with the content written above.
            QFile program(dialog.programFolder() + u"/kodex"_s);
            ASSERT_TRUE(program.open(QIODevice::ReadOnly));
            EXPECT_EQ(program.readAll(), QByteArray("new program"));
        } else {
            EXPECT_EQ(result, Tfupdate::tresult::abort);
        }
        data.close();
        // The data parts stay applied either way.
        EXPECT_TRUE(updatetest::contents(folder) == *fresh_);
    }
}

// Clicks "Aktualizovat !" once the list is there.
void clickUpdateWhenListed(Tfupdate& dialog, QStringList* listed = nullptr) {
    // This polls every 20 ms like the lambdas above; the timer captures the dialog by reference,
    // and with the dialog as context, a check still pending when the dialog is destroyed is
    // dropped.
    if (!dialog.bbupdate->isEnabled()) {
        QTimer::singleShot(20, &dialog,
                           [&dialog, listed] { clickUpdateWhenListed(dialog, listed); });
        return;
    }
    // listed is optional; when it is given, it gets the captions of column 1 before the click.
    if (listed)
        for (int row = 0; row < dialog.sgupdates->rowCount(); ++row)
            *listed << dialog.sgupdates->item(row, 1)->text();
    dialog.bbupdate->click();
}

TEST_F(UpdateWindowsTest, AnOnlineUpdateChosenInTheSourceDialogComesFromTheServer) {
    // The server serves the files of pkg3 and records each requested name in order.
    updatetest::thttpserver server(env_->path(u"pkg3"_s));
    update::ui::Tfupdateselect select(nullptr, false, QDir::tempPath(), false);
    select.show();
    // Choosing the internet option and accepting closes the dialog with online() true, so no file
    // name is needed.
    select.rbinternet->click();
    select.accept();
    ASSERT_FALSE(select.isVisible());
    ASSERT_TRUE(select.online());

    const QString folder = oldCopy();
    db::Database data;
    data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
    update::tupdateoptions o = options();
    o.onlineBase = QUrl(server.base());
    // An empty source sends the dialog to onlineBase, the local server.
    Tfupdate dialog(nullptr, select.online() ? QString() : select.fileName(), data, o);
    QStringList listed;
    QTimer::singleShot(20, &dialog, [&] { clickUpdateWhenListed(dialog, &listed); });
    EXPECT_EQ(dialog.run(), Tfupdate::tresult::yes) << dialog.errorText().toStdString();
    EXPECT_EQ(listed, QStringList({u"Aktualizace právních předpisů, část 3 z 3"_s,
                                   u"Aktualizace právních předpisů, část 2 z 3"_s,
                                   u"Aktualizace právních předpisů, část 1 z 3"_s}));
    // The index and each part's ini are read while listing, from the last part down; the zips are
    // fetched while applying, from part 1 up.
    EXPECT_EQ(server.requested,
              QStringList({u"a00.ini"_s, u"a00_003.ini"_s, u"a00_002.ini"_s, u"a00_001.ini"_s,
                           u"a00_001.zip"_s, u"a00_002.zip"_s, u"a00_003.zip"_s}));
    data.close();
    EXPECT_TRUE(updatetest::contents(folder) == *fresh_);
}

TEST_F(UpdateWindowsTest, StornoWhileApplyingEndsWithItsMessage) {
    updatetest::thttpserver server(env_->path(u"pkg3"_s));
    // What part 1 of three gives alone: an on-line run keeps the parts finished before Storno.
    const QString firstPart = oldCopy();
    {
        db::Database data;
        data.open(firstPart + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        // This is applied straight from pkg3's first part database without any dialog, and it must
        // succeed or the expectation below means nothing.
        ASSERT_EQ(update::applyPackage(env_->path(u"pkg3/a00_001.FDB"_s), data, options()).outcome,
                  update::tupdateoutcome::applied);
    }
    const updatetest::tcontents afterFirst = updatetest::contents(firstPart);

    struct tcase {
        const char* name;
        QString source;   // empty: the server
        QString clickAt;  // the caption shown when "Storno" is clicked
        const updatetest::tcontents* expected;
    };
    // Storno while part 1 of the archive is merged leaves the old database; Storno while part 2 is
    // fetched on-line keeps part 1, which was applied before.
    const tcase cases[] = {
        {"archive, while part 1 of 3 is merged", env_->path(u"pkg3/a00.zip"_s),
         u"Aktualizace právních předpisů 1/3"_s, old_},
        {"on-line, while part 2 of 3 is fetched", QString(), u"Stahování aktualizace 2/3"_s,
         &afterFirst},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the error list holds only this run's message.
        interaction_.clear();
        const QString folder = oldCopy();
        db::Database data;
        data.open(folder + u"/PREDPISY.FDB"_s, datagen::publisherCredentials());
        update::tupdateoptions o = options();
        o.onlineBase = QUrl(server.base());
        Tfupdate dialog(nullptr, c.source, data, o);
        // The caption and the button are found by their names, as a script finds them.
        const QLabel* caption = dialog.findChild<QLabel*>(u"lprogress"_s);
        QPushButton* storno = dialog.findChild<QPushButton*>(u"bbcancel"_s);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(storno, nullptr);
        // With interval 0, the watch runs on each pass of the dialog's event loop and clicks
        // Storno once, the first time the caption reads clickAt; clicked stops any further click.
        QTimer* watch = new QTimer(&dialog);
        bool clicked = false;
        QObject::connect(watch, &QTimer::timeout, &dialog, [&] {
            if (clicked || caption->text() != c.clickAt) return;
            clicked = true;
            storno->click();
        });
        watch->start(0);
        // This starts the update once the list is there; the watch then waits for the caption.
        QTimer::singleShot(20, &dialog, [&] { clickUpdateWhenListed(dialog); });
        EXPECT_EQ(dialog.run(), Tfupdate::tresult::abort) << dialog.errorText().toStdString();
        EXPECT_TRUE(clicked);
        EXPECT_EQ(interaction_.texts(tinteractionkind::error),
                  std::vector<QString>({u"Aktualizace byla přerušena"_s}));
        data.close();
        EXPECT_TRUE(updatetest::contents(folder) == *c.expected);
    }
}

}  // namespace
