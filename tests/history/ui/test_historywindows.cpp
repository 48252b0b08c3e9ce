// The history windows through the main window: what is new with its default dates, its empty
// list until the first listing, its sort clicks, a repeal opening the day before and the
// three-minute rule; the latest changes with "Změny od:" and its tab of the removed provision;
// the history of a provision with its hidden "Část" column and its comparison requests; and
// the tabs of the history kind, closed by every new call and bringing their window back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "../historyfixture.h"
#include "app/historywiring.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "history/ui/tfhistorywindows.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/kodexmenus.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;
using history::ui::Tfhistorynews;
using history::ui::Tfhistorynewsall;
using history::ui::Tfhistoryprovision;
using history::ui::thistorywindows;
using viewer::ui::tviewtabsheet;

namespace {

// A function-local static, so one temporary folder serves every test of the suite and stays until
// the program ends; each test copies the database out of it rather than working on it directly.
QTemporaryDir& fixtureFolder() {
    static QTemporaryDir folder;
    return folder;
}

// The ids of the acts, events and versions that the fixture writer returned, which the tests read
// as f.act, f.e1, f.v2 and so on; it is assigned only when SetUpTestSuite writes the database.
historytest::thistoryfixture& fixture() {
    static historytest::thistoryfixture f;
    return f;
}

// Shorthand for the builder's day numbers, the form that dateFrom, dateTo and zone().date are
// compared in.
qint32 day(int y, int m, int d) { return datagen::dayNumber(y, m, d); }

class HistoryWindows : public ::testing::Test {
  protected:
    // Writes the fixture only when PREDPISY.FDB is not yet in the shared folder, so the suite
    // builds it once however many tests run.
    static void SetUpTestSuite() {
        if (!QFile::exists(fixtureFolder().path() + u"/PREDPISY.FDB"_s))
            fixture() = historytest::writeHistoryFixture(fixtureFolder().path());
    }

    // Global options, usage counters and registers are reset first, and today and the history
    // clock are pinned. Then the database is copied, and startup, window, hooks and data are built
    // in that order before the history windows are wired to the window and its tab host.
    void SetUp() override {
        options() = toptions{};
        options().intro = false;
        usageCounters() = tusagecounters{};
        list::registers() = list::tregisters();
        setTodayOverride(historytest::historyToday());
        // The lambda captures this, so a test that moves now changes what the windows see on their
        // next call; TearDown puts the real clock back before the fixture object is gone.
        thistorywindows::clock() = [this] { return now; };
        const QString folder = env.path(u"data"_s);
        QDir().mkpath(folder);
        // Each test gets its own copy of the fixture database in its environment folder, so what
        // one test writes never reaches the next.
        ASSERT_TRUE(
            QFile::copy(fixtureFolder().path() + u"/PREDPISY.FDB"_s, folder + u"/PREDPISY.FDB"_s));
        scope = std::make_unique<tinteractionscope>(interaction);
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        window->attachData(data.get());
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        options().intro = false;
        window->dataCreated();
        // Starts from the show-all filter with validity set to the fixture's today, so the list
        // holds the acts in force on that day; the test of the old act that is not found relies on
        // this.
        data->currentFilter = data->showAllFilterRec;
        data->currentFilter.ucinnost = historytest::historyToday();
        data->applyCurrentFilter(data->areaName);
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        // The returned windows object is only pointed to here; TearDown never deletes it.
        windows = app::connectHistory(*window, *host);
        window->resize(1000, 700);
        window->show();
        // Tests check visibility and click widgets, so they must start only once the main window
        // is actually exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The real clock is restored first because the test clock captures this. The host goes before
    // the data, and the window drops its data pointer before the data is destroyed.
    void TearDown() override {
        thistorywindows::clock() = [] { return QDateTime::currentDateTime(); };
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
        setTodayOverride(0);
    }

    // A disabled action fails the test with its name; because this is an ASSERT inside a helper,
    // it returns only from the helper. processEvents lets queued slots run before the test checks
    // results.
    void trigger(const char* name) {
        QAction* a = window->action(QLatin1String(name));
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }

    // Finds a child by object name; when none exists it records a non-fatal failure naming it and
    // returns nullptr.
    template <class T>
    static T* child(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }
    static QPushButton* button(QWidget* parent, const char* name) {
        return child<QPushButton>(parent, name);
    }
    // An empty cell reads as an empty string, so comparing it gives a normal mismatch rather than
    // a null access.
    static QString cell(QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }

    // Returns nullptr when the current tab is not a viewer tab sheet, for example the list tab.
    tviewtabsheet* active() const {
        return qobject_cast<tviewtabsheet*>(window->tabs()->currentWidget());
    }
    // Counts the open sheets whose viewer is of the history kind; tests use it to see that a new
    // call closes them and that printing frees them.
    int historyTabs() const {
        int count = 0;
        for (tviewtabsheet* sheet : host->sheets())
            count += sheet->viewer()->viewer().kind() == viewer::kTabHistory ? 1 : 0;
        return count;
    }
    // Closes the active tab as its "Zavřít" button does, messages included.
    void closeActiveTab() {
        // The first processEvents handles the click's consequences, and the second runs whatever
        // that pass itself posted.
        QToolButton* close = active()->viewer()->button(u"sbzavrit"_s);
        ASSERT_NE(close, nullptr);
        close->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // env is the per-test folder, interaction records messages and supplies scripted answers while
    // scope is alive, and now is the time the history clock returns.
    TestEnv env;
    tstartup startup;
    tscriptedinteraction interaction;
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    thistorywindows* windows = nullptr;
    QDateTime now = QDateTime::currentDateTime();
};

TEST_F(HistoryWindows, WhatIsNewStartsEmptyWithTheReleaseMonthAndListsOnRequest) {
    trigger("ahistorynewsall");
    Tfhistorynewsall* w = windows->newsAll();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), window.get());
    EXPECT_EQ(w->windowTitle(), u"Co je nového ve všech předpisech"_s);
    EXPECT_EQ(usageCounters().counter(usage::whatIsNewAll), 1);
    // Until the release date, from the same day a month earlier (February is shorter).
    EXPECT_EQ(w->dateTo(), day(2012, 3, 31));
    EXPECT_EQ(w->dateFrom(), day(2012, 2, 29));
    // Before the first listing the grid, the count label and printing are off, the count reads "-"
    // and Zobrazit is the default button, so Enter lists.
    EXPECT_FALSE(w->grid()->isEnabled());
    EXPECT_FALSE(child<QLabel>(w, "lpocet")->isEnabled());
    EXPECT_EQ(child<QLabel>(w, "lpocet")->text(), u"-"_s);
    EXPECT_FALSE(button(w, "bbtisk")->isEnabled());
    EXPECT_TRUE(button(w, "bbzobrazit")->isDefault());
    EXPECT_TRUE(button(w, "bbnovinky")->isVisibleTo(w));
    // All acts: printing the changed sections of every act is off.
    EXPECT_FALSE(child<QAction>(w, "atiskvsech")->isEnabled());

    // The first listing enables the grid and printing and takes the default role away from
    // Zobrazit.
    QTest::mouseClick(button(w, "bbzobrazit"), Qt::LeftButton);
    EXPECT_TRUE(w->grid()->isEnabled());
    EXPECT_FALSE(button(w, "bbzobrazit")->isDefault());
    EXPECT_TRUE(button(w, "bbtisk")->isEnabled());
    history::ui::thistorygrid* grid = w->grid();
    // The default period holds two rows: a new act effective 1.3.2012 in row 0 and a repeal in row
    // 1, with the act's name in column 4.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(child<QLabel>(w, "lpocet")->text(), u"2"_s);
    EXPECT_EQ(cell(grid, 0, 0), u"1.3.2012"_s);
    EXPECT_EQ(cell(grid, 0, 1), u"Nový předpis"_s);
    EXPECT_EQ(cell(grid, 1, 1), u"Zrušení"_s);
    EXPECT_EQ(cell(grid, 1, 4), u"Zákon starý"_s);
    // The repeal carries no text: grey, no "Zobrazit předpis", but its cause can be shown.
    EXPECT_FALSE(grid->isGrey(0));
    EXPECT_TRUE(grid->isGrey(1));
    // The buttons follow the current row: the repeal enables only bbnovela, and the new act
    // enables bbpredpis and disables bbnovela.
    grid->setCurrentCell(1, 0);
    EXPECT_FALSE(button(w, "bbpredpis")->isEnabled());
    EXPECT_TRUE(button(w, "bbnovela")->isEnabled());
    EXPECT_FALSE(button(w, "bbnovinky")->isEnabled());
    grid->setCurrentCell(0, 0);
    EXPECT_TRUE(button(w, "bbpredpis")->isEnabled());
    EXPECT_FALSE(button(w, "bbnovela")->isEnabled());

    // The first click on "Účinnost od" sorts descending, the current record stays current.
    w->dbgnewsallTitleClick(0);
    // Worked example: row 0 (the new act, 1.3.2012) was current; the descending sort puts the
    // repeal first, so the same record is now current in row 1.
    EXPECT_EQ(w->index(), u"HUCINNOSTODD"_s);
    EXPECT_EQ(cell(grid, 0, 1), u"Zrušení"_s);
    EXPECT_EQ(grid->currentRow(), 1);
    // Clicking the name column switches to the name index.
    w->dbgnewsallTitleClick(4);
    EXPECT_EQ(w->index(), u"HNAZEV"_s);
}

TEST_F(HistoryWindows, ARepealOpensTheActTheDayBeforeAndClosingTheTabBringsTheListBack) {
    trigger("ahistorynewsall");
    Tfhistorynewsall* w = windows->newsAll();
    QTest::mouseClick(button(w, "bbzobrazit"), Qt::LeftButton);
    // Row 1 is the repeal, whose bbpredpis button is disabled.
    w->grid()->setCurrentCell(1, 0);
    // A double click opens it whatever the button says; the act is no longer in force on the
    // working date, so the loader offers its last day (answered Yes by default).
    w->bbpredpisClick();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->viewer()->viewer().kind(), viewer::kTabHistory);
    EXPECT_EQ(active()->viewer()->viewer().subKind(), 2);
    // The act opens in a history tab of sub-kind 2 on 14.3.2012, the day before the repeal.
    EXPECT_EQ(active()->viewer()->zone().date, day(2012, 3, 14));
    // Opening a tab hides the list window and stamps when it happened; closing the tab shows the
    // list again with its two rows kept.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->hiddenAt().isValid());
    closeActiveTab();
    // Only the list tab remains.
    EXPECT_EQ(window->tabs()->count(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grid()->rowCount(), 2);
}

// Filtered mode enables printing the changed sections of every act, unlike the all-acts mode.
TEST_F(HistoryWindows, WhatIsNewWithinThreeMinutesShowsTheSameList) {
    trigger("ahistorynewsfiltered");
    QPointer<Tfhistorynewsall> first = windows->newsAll();
    EXPECT_EQ(first->windowTitle(), u"Co je nového v odfiltrovaných předpisech"_s);
    EXPECT_TRUE(child<QAction>(first, "atiskvsech")->isEnabled());
    first->setPeriod(day(2011, 1, 1), day(2012, 3, 31));
    QTest::mouseClick(button(first, "bbzobrazit"), Qt::LeftButton);
    const int rows = first->grid()->rowCount();
    ASSERT_GT(rows, 0);
    // Escape hides the window and stamps the time from the test clock.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());

    // 179 seconds is under three minutes, so the same window comes back with its period and rows.
    now = now.addSecs(179);
    trigger("ahistorynewsfiltered");
    EXPECT_EQ(windows->newsAll(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->grid()->rowCount(), rows);
    EXPECT_EQ(first->dateFrom(), day(2011, 1, 1));

    // Three whole minutes later: a new window with the default dates and no list.
    first->hide();
    // Worked numbers: the window was hidden at start + 179 s and the call comes at start + 359 s,
    // 180 s later, so the old window is destroyed and a fresh one shows the default dates.
    now = now.addSecs(180);
    trigger("ahistorynewsfiltered");
    // The QPointer turns null because the old window object is deleted, not merely hidden.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(windows->newsAll()->grid()->rowCount(), 0);
    EXPECT_EQ(windows->newsAll()->dateFrom(), day(2012, 2, 29));
    // The other mode never reuses it.
    QPointer<Tfhistorynewsall> filtered = windows->newsAll();
    filtered->hide();
    trigger("ahistorynewsall");
    EXPECT_TRUE(filtered.isNull());
    EXPECT_TRUE(windows->newsAll()->allActs());
}

TEST_F(HistoryWindows, LatestChangesOfTheSecondAmendmentOfADay) {
    const historytest::thistoryfixture& f = fixture();
    // The act's newest version is e3; e1, e2 and e3 are its versions, with e2 and e3 on the same
    // day.
    window->listTab()->grid()->goToAct(f.act);
    trigger("ahistorynews");
    Tfhistorynews* w = windows->news();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(usageCounters().counter(usage::latestChanges), 1);
    EXPECT_EQ(w->newVersion(), f.e3);
    QComboBox* from = child<QComboBox>(w, "cbzmeny");
    // Two starting points are offered; index 0 compares e3 against e1 and lists three changed
    // provisions.
    ASSERT_EQ(from->count(), 2);
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(from->itemText(1), u"1.7.2011  -  Novela č. 2/2011 Sb."_s);
    EXPECT_EQ(w->oldVersion(), f.e1);
    QTableWidget* grid = w->grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cell(grid, 0, 0), u"§ 1, odst. 1"_s);
    EXPECT_EQ(cell(grid, 0, 1), u"Změna textu"_s);
    EXPECT_EQ(cell(grid, 1, 0), u"§ 3"_s);
    EXPECT_EQ(cell(grid, 2, 1), u"Vypuštěno"_s);
    EXPECT_EQ(child<QLabel>(w, "lpocet")->text(), u"3"_s);
    EXPECT_EQ(child<QLabel>(w, "lprehled")->text(), u"Přehled změněných ustanovení k 1.7.2011"_s);
    EXPECT_EQ(child<QLabel>(w, "lpredpis")->text(), u"1/2010 Sb. Zákon o historii"_s);
    EXPECT_EQ(child<QLabel>(w, "lzneni")->text(), u"3/2011 Sb."_s);

    // The first amendment of the day against the second: only § 2 went.
    from->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the test emits it to run the handler a user's
    // choice would run.
    Q_EMIT from->activated(1);
    EXPECT_EQ(w->oldVersion(), f.e2);
    ASSERT_EQ(grid->rowCount(), 1);
    // The spy starts after the listings, so it counts only the Return below.
    QSignalSpy compare(windows, &thistorywindows::compareRequested);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(compare.count(), 1);
    EXPECT_EQ(compare[0][0].toInt(), f.e2);
    EXPECT_EQ(compare[0][1].toInt(), f.e3);
    // A compared provision that no longer exists sends -1 in both level slots and the § 2 level of
    // the old version last.
    EXPECT_EQ(compare[0][2].toInt(), -1);
    EXPECT_EQ(compare[0][3].toInt(), -1);
    EXPECT_EQ(compare[0][4].toInt(), f.v2.level(historytest::kSection2));

    // The removed provision opens in the old version on the old date.
    QTest::mouseClick(button(w, "bbpredpis"), Qt::LeftButton);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->viewer()->viewer().subKind(), 1);
    EXPECT_EQ(active()->viewer()->zone().date, day(2011, 7, 1));
    EXPECT_EQ(active()->viewer()->zone().versionId, f.e2);
    EXPECT_FALSE(w->isVisible());
    closeActiveTab();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(HistoryWindows, AnActWithoutAmendmentsIsNotCompared) {
    window->listTab()->grid()->goToAct(fixture().amend1);
    // Clearing the recorded messages makes texts() return only what this call reports.
    interaction.clear();
    trigger("ahistorynews");
    EXPECT_EQ(windows->news(), nullptr);
    EXPECT_EQ(interaction.texts(tinteractionkind::information),
              std::vector<QString>{u"Předpis nebyl novelizován\r\nZměny lze zobrazit jen pro "
                                   "novelizované znění"_s});
    // An act no longer in force on the working date has no version to start from.
    window->listTab()->grid()->goToAct(fixture().old);
    trigger("ahistorynews");
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>{u"Předpis nebyl nalezen"_s});
}

TEST_F(HistoryWindows, ProvisionHistoryWithPartsAndComparisons) {
    const historytest::thistoryfixture& f = fixture();
    // With only the list tab active, the menu action is disabled, so the history is opened by
    // level id directly.
    EXPECT_FALSE(window->action(u"ahistoryprovision"_s)->isEnabled());
    windows->provisionHistory(f.v4.level(historytest::kParagraph1));
    Tfhistoryprovision* w = windows->provision();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(child<QLabel>(w, "lustanoveni")->text(), u"1/2010 Sb., § 1, odst. 1"_s);
    QTableWidget* levels = w->levelsGrid();
    ASSERT_EQ(levels->rowCount(), 3);
    // The three versions of paragraph 1 are listed, the last one is current, and the part column
    // is shown because that version places it in Část 2.
    EXPECT_TRUE(w->partShown());
    EXPECT_EQ(levels->currentRow(), 2);
    EXPECT_EQ(cell(levels, 2, 3), u"Část 2"_s);
    EXPECT_EQ(cell(levels, 0, 0), u"Původní znění"_s);
    QTableWidget* changes = w->changesGrid();
    ASSERT_EQ(changes->rowCount(), 1);
    EXPECT_EQ(cell(changes, 0, 1), u"Změna textu"_s);

    QSignalSpy compare(windows, &thistorywindows::compareRequested);
    changes->setFocus();
    QCoreApplication::processEvents();
    // With the changes grid focused, bbustanoveni and bbponovele are enabled and bbcelypredpis is
    // disabled; focusing the levels grid enables bbcelypredpis.
    EXPECT_TRUE(button(w, "bbustanoveni")->isEnabled());
    EXPECT_FALSE(button(w, "bbcelypredpis")->isEnabled());
    EXPECT_TRUE(button(w, "bbponovele")->isEnabled());
    QTest::keyClick(changes, Qt::Key_Return);
    ASSERT_EQ(compare.count(), 1);
    // Return compares e3 with e4 and passes the paragraph's level in each version.
    EXPECT_EQ(compare[0][0].toInt(), f.e3);
    EXPECT_EQ(compare[0][1].toInt(), f.e4);
    EXPECT_EQ(compare[0][2].toInt(), f.v3.level(historytest::kParagraph1));
    EXPECT_EQ(compare[0][3].toInt(), f.v4.level(historytest::kParagraph1));
    levels->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(button(w, "bbcelypredpis")->isEnabled());
    QTest::mouseClick(button(w, "bbcelypredpis"), Qt::LeftButton);
    ASSERT_EQ(compare.count(), 2);
    EXPECT_EQ(compare[1][0].toInt(), f.e3);
    // Comparing the whole act passes -1 instead of a level.
    EXPECT_EQ(compare[1][2].toInt(), -1);

    // The first row lists the unit as inserted.
    levels->setCurrentCell(0, 0);
    ASSERT_EQ(changes->rowCount(), 1);
    EXPECT_EQ(cell(changes, 0, 1), u"Nově vloženo"_s);

    // "Předpis po novele" opens the version in a history tab of sub-kind 3.
    levels->setCurrentCell(2, 0);
    changes->setFocus();
    QTest::mouseClick(button(w, "bbponovele"), Qt::LeftButton);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->viewer()->viewer().subKind(), 3);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(historyTabs(), 1);
    // Every new call closes the history tabs first.
    trigger("ahistorynewsall");
    EXPECT_EQ(historyTabs(), 0);
}

TEST_F(HistoryWindows, AProvisionOfOnePartHidesThePartColumn) {
    const historytest::thistoryfixture& f = fixture();
    // The version is looked up by the fixture's level method.
    windows->provisionHistory(f.v3.level(4));
    Tfhistoryprovision* w = windows->provision();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->partShown());
    EXPECT_EQ(w->levelsGrid()->columnWidth(4), 355 + 48 + 1);
    ASSERT_EQ(w->levelsGrid()->rowCount(), 1);
    EXPECT_EQ(cell(w->changesGrid(), 0, 1), u"Nově vloženo"_s);
    interaction.clear();
    // An id with no provision reports an error and opens nothing.
    windows->provisionHistory(999999);
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>{u"Ustanovení nebylo nalezeno"_s});
}

TEST_F(HistoryWindows, TheProvisionHistoryActionTakesTheActTabsProvision) {
    // Opening an act tab and calling actTabChanged makes the provision action follow the act tab
    // rather than the list.
    ASSERT_NE(host->openAct(fixture().act), nullptr);
    QCoreApplication::processEvents();
    window->actTabChanged();
    // The menu names the act and the provision at the caret when it drops down.
    Q_EMIT window->menus().news->aboutToShow();
    EXPECT_EQ(window->action(u"ahistorynews"_s)->text(),
              u"Zobrazit poslední změny v předpisu č. 1/2010 Sb."_s);
    EXPECT_TRUE(window->action(u"ahistoryprovision"_s)
                    ->text()
                    .startsWith(u"Zobrazit historii ustanovení 1/2010 Sb."_s))
        << window->action(u"ahistoryprovision"_s)->text().toStdString();
    trigger("ahistoryprovision");
    ASSERT_NE(windows->provision(), nullptr);
    EXPECT_TRUE(windows->provision()->isVisible());
    EXPECT_TRUE(
        child<QLabel>(windows->provision(), "lustanoveni")->text().startsWith(u"1/2010 Sb."_s));
    EXPECT_EQ(usageCounters().counter(usage::provisionHistory), 1);
}

TEST_F(HistoryWindows, LatestChangesFromWhatIsNewReturnToIt) {
    const historytest::thistoryfixture& f = fixture();
    trigger("ahistorynewsall");
    Tfhistorynewsall* all = windows->newsAll();
    // A one-day period, 1.7.2011; the row of e2 is found by id rather than by position.
    all->setPeriod(day(2011, 7, 1), day(2011, 7, 1));
    QTest::mouseClick(button(all, "bbzobrazit"), Qt::LeftButton);
    int row = -1;
    for (int r = 0; r < int(all->rows().size()); ++r)
        if (all->rows()[size_t(r)].id == f.e2) row = r;
    ASSERT_GE(row, 0);
    all->grid()->setCurrentCell(row, 0);
    EXPECT_EQ(cell(all->grid(), row, 1), u"Novela č. 2/2011 Sb."_s);
    ASSERT_TRUE(button(all, "bbnovinky")->isEnabled());
    EXPECT_TRUE(child<QAction>(all, "atiskjednoho")->isEnabled());
    // bbnovinky hides the list and opens the latest changes with e2 as the new version, marked as
    // coming from what is new; Escape brings the list back.
    QTest::mouseClick(button(all, "bbnovinky"), Qt::LeftButton);
    EXPECT_FALSE(all->isVisible());
    Tfhistorynews* news = windows->news();
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(news->isVisible());
    EXPECT_TRUE(news->fromWhatsNew());
    EXPECT_EQ(news->newVersion(), f.e2);
    EXPECT_EQ(usageCounters().counter(usage::latestChanges), 1);
    QTest::keyClick(news, Qt::Key_Escape);
    EXPECT_FALSE(news->isVisible());
    EXPECT_TRUE(all->isVisible());
}

TEST_F(HistoryWindows, PrintsTheListAndHandsAmendedSectionsOn) {
    const historytest::thistoryfixture& f = fixture();
    const QString pdf = env.path(u"tmp/seznam.pdf"_s);
    QString title;
    // The real printer hook is saved and replaced by one that records the document name and writes
    // a PDF instead of asking, returning true as an accepted dialog would.
    const auto systemPrinter = history::ui::historyPrinter();
    history::ui::historyPrinter() = [&](QPrinter& printer, QWidget*) {
        title = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    trigger("ahistorynewsfiltered");
    Tfhistorynewsall* all = windows->newsAll();
    all->setPeriod(day(2011, 7, 1), day(2013, 1, 1));
    QTest::mouseClick(button(all, "bbzobrazit"), Qt::LeftButton);
    ASSERT_GT(all->grid()->rowCount(), 0);
    child<QAction>(all, "atiskseznamu")->trigger();
    // The hook is restored right after the list is printed, before the amended sections are
    // printed.
    history::ui::historyPrinter() = systemPrinter;
    EXPECT_EQ(title, u"Co je nového v odfiltrovaných předpisech"_s);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // Each amendment's version is opened, handed on for printing and freed again.
    std::vector<std::pair<qint32, bool>> printed;
    int finished = 0;
    QObject::connect(windows, &thistorywindows::printAmendedRequested, windows,
                     [&](viewer::tviewer* v, bool first) {
                         printed.emplace_back(v->zone.versionId, first);
                         EXPECT_EQ(v->kind(), viewer::kTabHistory);
                     });
    QObject::connect(windows, &thistorywindows::printAmendedFinished, windows, [&] { ++finished; });
    // Answered No: nothing is printed.
    interaction.pushAnswer(false);
    child<QAction>(all, "atiskvsech")->trigger();
    EXPECT_TRUE(printed.empty());
    ASSERT_FALSE(interaction.records().empty());
    EXPECT_EQ(interaction.records().back().text,
              u"Chcete tisknout změněné paragrafy všech předpisů?"_s);
    EXPECT_FALSE(interaction.records().back().yesIsDefault);
    interaction.pushAnswer(true);
    child<QAction>(all, "atiskvsech")->trigger();
    // Expected: every row of kind 'N' in list order, with the first flag true only for the first;
    // afterwards no history tab may remain open and the finish signal must come exactly once.
    std::vector<std::pair<qint32, bool>> amendments;
    for (const history::twhatsnewrow& r : all->rows())
        if (r.druhZmeny == u'N') amendments.emplace_back(r.id, amendments.empty());
    EXPECT_EQ(printed, amendments);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(historyTabs(), 0);
    ASSERT_GE(amendments.size(), 3u);
    EXPECT_EQ(amendments.front().first, f.e2);
}

}  // namespace

KODEX_GUI_TEST_APPLICATION();
