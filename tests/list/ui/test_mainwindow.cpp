// The main window driven through its widgets: which actions exist and are enabled where, the
// editorial-only actions, the keys counted before any control, help topics, act tabs with their
// pop-up menu, the messages 1569 and 1570, the bulletin, the zoom box, the refreshed menu
// captions, and a start-up without data.
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/config.h"
#include "core/counters.h"
#include "kodexfixture.h"
#include "list/registers.h"
#include "list/ui/acttab.h"
#include "list/ui/kodexevents.h"
#include "list/ui/listgrid.h"
#include "list/ui/listmodel.h"
#include "list/ui/listtab.h"

namespace kodex::list::ui::testing {
namespace {

// An act tab standing in for the viewer's.
class tfaketab : public QWidget, public tacttab {
  public:
    // text and several are read live by textMode and severalActs, so a test can flip them after
    // the tab is added and the window's next query sees the change, as the help-topic test does
    // for 105, 106 and 107.
    bool text = true;
    bool several = false;
    bool textMode() const override { return text; }
    bool severalActs() const override { return several; }
    QString provisionPathLabel() const override { return QStringLiteral("§ 5 odst. 2"); }
};

// Every test calls start() before touching window, grid() or the menus, and passes options such as
// editorial or withData only where the case needs them.
class MainWindowTest : public tkodexwindowtest {
  public:
    // Friend so that the free expectEditorial, which two tests share, can reach the protected
    // action() and the fixture's window and startup.
    friend void expectEditorial(MainWindowTest& test, bool editorial);

  protected:
    // Wraps the window's lookup by object name. Only the loop over commands() asserts the result
    // is not null; the other tests assume the name exists.
    QAction* action(const char* name) const { return window->action(QLatin1String(name)); }
    // The items of a menu of the menu bar by their captions (shortcut columns cut off).
    QStringList captions(QMenu* menu) const {
        // Separators become "-" so the expected lists show where a menu is divided. section('\t',
        // 0, 0) keeps the text before the first tab, so "&Tisk\tCtrl+P" gives "&Tisk", and a
        // caption without a tab comes back whole.
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text().section(QLatin1Char('\t'), 0, 0));
        return texts;
    }
};

// Right after start() the list tab is current, so every action that needs an open act is off,
// along with the zoom box, while exit and the help actions stay on.
TEST_F(MainWindowTest, OnTheListTabWhatNeedsAnOpenActIsDisabled) {
    start();
    EXPECT_EQ(window->objectName(), QStringLiteral("Tfkodex"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kodex 0.1 - Kompletní"));
    EXPECT_EQ(window->minimumSize(), QSize(560, 280));
    for (const char* name : {"acopy", "aselectall", "afindsection", "apoznamka",
                             "ahistoryprovision", "asearchexpand", "aimages", "aclose"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_FALSE(window->zoomBox()->isEnabled());
    for (const char* name : {"aexit", "ahelp", "ahelpcontent", "aabout"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // The bulletin file is missing.
    EXPECT_FALSE(action("abulletin")->isEnabled());
    // Every command exists as an action with its caption, shortcuts and picture where it has one.
    for (const tcommand& command : commands()) {
        // The ASSERT ends the test at the first command without an action, so a null is never
        // dereferenced below.
        QAction* a = window->action(command.name);
        ASSERT_NE(a, nullptr) << command.name.toStdString();
        // The bulletin's caption is left out because it is rewritten with the bulletin file's
        // title when one exists, as the bulletin test shows.
        if (command.name != QLatin1String("abulletin")) {
            EXPECT_EQ(a->text(), command.caption);
        }
        // Only the number of shortcuts is compared per command. afind is the one whose sequences
        // are checked in full and in order, Ctrl+J before Ctrl+N.
        EXPECT_EQ(a->shortcuts().size(), command.shortcuts.size());
    }
    EXPECT_EQ(action("afind")->shortcuts(),
              QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+J")),
                                   QKeySequence(QStringLiteral("Ctrl+N"))}));
    EXPECT_FALSE(action("aprint")->icon().isNull());
}

// The editorial actions, the version in the caption and F11 in and outside the office.
void expectEditorial(MainWindowTest& test, bool editorial);

TEST_F(MainWindowTest, EditorialActionsAreHiddenOutsideTheEditorialOffice) {
    start();
    expectEditorial(*this, false);
}

TEST_F(MainWindowTest, EditorialActionsAreShownInTheEditorialOffice) {
    // Only editorial is set; the other start options keep their defaults.
    start({.editorial = true});
    expectEditorial(*this, true);
}

TEST_F(MainWindowTest, TheMenuBarHasItsMenusAndCaptions) {
    start();
    QStringList titles;
    for (QAction* a : window->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles,
              QStringList({"&Kodex", "&Seznam předpisů", "&Hledání", "&Podrobnosti k předpisu",
                           "&Co je nového", "Zá&ložky", "&Aktualizace", "&Různé", "&Nápověda"}));
    EXPECT_EQ(captions(window->menus().kodex),
              QStringList({"&Periodika", "P&oznámka uživatele", "Po&známky uživatele",
                           "P&rohlížení obrázků", "&Tisk", "&Export", "Hromadný export textů", "-",
                           "&Konec"}));
    EXPECT_EQ(captions(window->menus().list),
              QStringList({"&Jdi na předpis", "&Filtr", "&Oblast práva", "&Pořadí předpisů", "-",
                           "&Definovat vlastní oblast práva"}));
    EXPECT_EQ(captions(window->menus().help),
              QStringList({"Ú&vod", "&Obsah nápovědy", "&Tipy a triky", "O &programu ..."}));
    EXPECT_EQ(captions(window->menus().listPopup),
              QStringList({"Jdi na předpis", "Filtr", "Oblast práva", "Pořadí předpisů", "-",
                           "Definovat vlastní oblast práva"}));
    EXPECT_EQ(captions(window->menus().actTabPopup), QStringList({"Zavřít"}));

    // Dropping "Co je nového" down names the current act; on the list tab there is no provision.
    grid()->setCurrentIndex(grid()->model()->index(3, 0));  // 89/2012
    // aboutToShow is emitted by hand so the news menu refreshes its captions without popping up.
    // Its third item then names the current act, 89/2012 in row 3.
    Q_EMIT window->menus().news->aboutToShow();
    EXPECT_EQ(captions(window->menus().news)[2],
              QStringLiteral("Zobrazit poslední změny v předpisu č. 89/2012 Sb."));
    // With no act tab open there is no provision path, so the caption ends in a bare space.
    EXPECT_EQ(captions(window->menus().details)[5],
              QStringLiteral("Zobrazit historii ustanovení "));
}

TEST_F(MainWindowTest, KeysAreCountedBeforeAnyControlSeesThem) {
    start();
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);  // "Kopírovat" is off on the list
    EXPECT_EQ(usageCounters().counter(38), 0);
    QTest::keyClick(grid(), Qt::Key_I, Qt::ControlModifier);  // "Zobrazit všeobecné informace"
    EXPECT_EQ(usageCounters().counter(97), 1);
    EXPECT_EQ(usageCounters().counter(96), 1);
    QTest::keyClick(grid(), Qt::Key_F1);
    EXPECT_EQ(usageCounters().counter(41), 1);
    EXPECT_EQ(usageCounters().counter(40), 1);  // the help request itself
    // opened collects every path handed to the opener, so one F1 press must give exactly one page:
    // the list tab's topic 101.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/help/101.html"))) << opened[0].toStdString();
    // The page is read back from disk to show that the file exists and really is the list's help.
    QFile page(opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("Seznam předpisů"));
    // Shift+F1 leaves 41 at 1, so it is not taken as another F1.
    QTest::keyClick(grid(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(usageCounters().counter(41), 1);
}

TEST_F(MainWindowTest, HelpTopicsFollowTheTabAndATabWithoutTopicAsksNothing) {
    start();
    EXPECT_EQ(window->currentHelpTopic(), 101);
    // While the area-editor panel is visible the topic is 110. Hiding it again restores the list's
    // topic before the act tab is added.
    window->listTab()->areaEditorPanel()->show();
    EXPECT_EQ(window->currentHelpTopic(), 110);
    window->listTab()->areaEditorPanel()->hide();
    auto* act = new tfaketab;
    // addActTab makes the new tab current, so the act tab's topic 105 follows at once.
    window->addActTab(act, QStringLiteral("89/2012"));
    EXPECT_EQ(window->currentHelpTopic(), 105);
    // The topic follows the tab's flags: no text gives 106, and several acts with text gives 107.
    act->text = false;
    EXPECT_EQ(window->currentHelpTopic(), 106);
    act->text = true;
    act->several = true;
    EXPECT_EQ(window->currentHelpTopic(), 107);
    // A plain QWidget is not a tacttab, so the window finds no topic and reports 0.
    window->addActTab(new QWidget, QStringLiteral("jiná"));
    EXPECT_EQ(window->currentHelpTopic(), 0);
    // With topic 0, ahelp opens nothing and does not count the request, while the help contents
    // still open the index page.
    action("ahelp")->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(usageCounters().counter(40), 0);
    action("ahelpcontent")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/help/index.html")));
}

TEST_F(MainWindowTest, RightClickActivatesAnActTabAndItsMenuClosesIt) {
    start();
    auto* first = new tfaketab;
    auto* second = new tfaketab;
    window->addActTab(first, QStringLiteral("89/2012"));
    window->addActTab(second, QStringLiteral("586/1992"));
    // Index 0 is the list tab, so aclose stays off until an act tab is current.
    window->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(action("aclose")->isEnabled());

    QTabBar* bar = window->tabs()->tabBar();
    const QPoint at = bar->tabRect(1).center();
    // The press alone must switch the tab and enable aclose and the zoom box. The pop-up menu
    // comes with the release and may appear after the event returns, hence qWaitFor.
    QTest::mousePress(bar, Qt::RightButton, {}, at);
    EXPECT_EQ(window->tabs()->currentIndex(), 1);
    EXPECT_TRUE(action("aclose")->isEnabled());
    EXPECT_TRUE(window->zoomBox()->isEnabled());
    QTest::mouseRelease(bar, Qt::RightButton, {}, at);
    QMenu* menu = window->menus().actTabPopup;
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    menu->hide();

    // Closing the current tab removes it from the widget at once and makes second current, but the
    // widget itself is deleted later. The QPointer taken after the trigger therefore waits for
    // that deletion.
    action("aclose")->trigger();
    QPointer<QWidget> gone(first);
    EXPECT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->currentWidget(), second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));

    // Message 1570 frees the tab it names and activates the one that takes its place.
    QCoreApplication::postEvent(window.get(), new tkodexevent(tkodexmessage::freeActTab, second));
    // The event is posted, not sent, so the test waits for the loop to deliver it. Afterwards only
    // the list tab remains, aclose is off and the title is the list's caption again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->tabs()->count() == 1; }, 2000));
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_FALSE(action("aclose")->isEnabled());
    EXPECT_EQ(window->windowTitle(), window->listCaption());
}

TEST_F(MainWindowTest, TheZoomBoxActsOnlyOnActTabs) {
    start();
    QComboBox* zoom = window->zoomBox();
    EXPECT_EQ(zoom->objectName(), QStringLiteral("cbzoom"));
    // The default selection holds 100 as item data, not only in its text.
    ASSERT_EQ(zoom->count(), 4);
    EXPECT_EQ(zoom->currentData().toInt(), 100);
    window->addActTab(new tfaketab, QStringLiteral("89/2012"));
    int zoomed = 0;
    QObject::connect(window.get(), &Tfkodex::zoomChanged, [&](int value) { zoomed = value; });
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's choice
    // would. Index 2 holds 150, which is stored in the options, signalled and counted under 39.
    zoom->setCurrentIndex(2);
    Q_EMIT zoom->activated(2);
    EXPECT_EQ(options().zoom, 150);
    EXPECT_EQ(zoomed, 150);
    EXPECT_EQ(usageCounters().counter(39), 1);
}

TEST_F(MainWindowTest, TheZoomBoxSelectsOnlyTheStepOfTheStoredZoom) {
    start();
    QComboBox* zoom = window->zoomBox();
    const QStringList texts{QStringLiteral("100%"), QStringLiteral("120%"), QStringLiteral("150%"),
                            QStringLiteral("200%")};
    // A stored value that is not one of the four steps, such as 130 or 90, leaves no item selected
    // and an empty current text. The list of items never changes.
    const struct {
        int stored;
        int selected;
    } cases[] = {{100, 0}, {150, 2}, {200, 3}, {130, -1}, {90, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // What the data module does after reading the option "Zoom".
        window->fillZoomBox(c.stored);
        QStringList shown;
        for (int i = 0; i < zoom->count(); ++i) shown << zoom->itemText(i);
        EXPECT_EQ(shown, texts);
        EXPECT_EQ(zoom->currentIndex(), c.selected);
        if (c.selected < 0) {
            EXPECT_EQ(zoom->currentText(), QString());
        }
    }
}

// comeToFront, posted to a minimised window, restores it. Both waits allow for the window system
// acting asynchronously.
TEST_F(MainWindowTest, ASecondInstanceBringsTheMinimisedWindowBack) {
    start();
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isMinimized(); }, 2000));
    QCoreApplication::postEvent(window.get(), new tkodexevent(tkodexmessage::comeToFront));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isMinimized(); }, 2000));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, TheBulletinNamesItsTitleAndAFailedOpenIsReported) {
    const QString bulletin =
        env.writeFile(QStringLiteral("BULLETIN/Bulletin.html"),
                      "<html><head><title>Novinky 12/2020</title></head><body>x</body></html>");
    // This test builds its own Tfkodex instead of calling start(), so the startup can carry a
    // bulletin file; the data folder is given with the same "-d=" argument.
    startup = tstartup::compute({QStringLiteral("-d=") + dataFolder});
    startup.bulletinFile = bulletin;
    Tfkodex own(startup);
    QAction* action = own.action(QStringLiteral("abulletin"));
    // The caption takes the HTML file's <title>, in double quotes.
    EXPECT_EQ(action->text(), QStringLiteral("Bulletin \"Novinky 12/2020\""));
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(opened, QStringList{bulletin});
    // With openerAnswer false the next open fails. The error shows CR LF between the message and
    // the file's path.
    openerAnswer = false;
    action->trigger();
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>{QStringLiteral("Nemohu otevřít soubor\r\n") + bulletin});
}

TEST_F(MainWindowTest, WithoutTheDataTheErrorIsShownAndTheWindowStillOpens) {
    start({.withData = false});
    EXPECT_FALSE(data->ready());
    const auto errors = interaction.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              QStringLiteral("Databáze předpisů %1/PREDPISY.FDB neexistuje.").arg(dataFolder));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(statusValues()[0], QStringLiteral("0"));
    EXPECT_TRUE(action("aexit")->isEnabled());
    // Insert and keypad + over zero rows must neither crash nor mark anything, so the marked count
    // stays 0.
    QTest::keyClick(grid(), Qt::Key_Insert);  // nothing to mark, nothing breaks
    QTest::keyClick(grid(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(statusValues()[2], QStringLiteral("0"));
}

TEST_F(MainWindowTest, AProfileThatCannotBeCreatedShowsTheDatabasesMessage) {
    // A folder where the profile database should be: it can be neither opened nor created.
    QDir().mkpath(dataFolder + QStringLiteral("/PROFILES.FDB"));
    start();
    EXPECT_FALSE(data->ready());
    const auto errors = interaction.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    // Only the start is compared, because the database engine's own text follows and differs from
    // one engine to another.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Profilovou databázi %1/PROFILES.FDB nelze "
                                                    "otevřít ani vytvořit.\n")
                                         .arg(dataFolder)))
        << errors[0].toStdString();
    EXPECT_GT(errors[0].count(QLatin1Char('\n')), 1);  // the engine's own words follow
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndReportsIt) {
    start();
    int closed = 0;
    QObject::connect(window.get(), &Tfkodex::closed, [&] { ++closed; });
    action("aexit")->trigger();
    // Exit emits closed exactly once and leaves the window hidden.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->isVisible());
}

void expectEditorial(MainWindowTest& t, bool editorial) {
    EXPECT_EQ(t.startup.editorial, editorial);
    EXPECT_EQ(t.action("aupdate")->isVisible(), editorial);
    EXPECT_EQ(t.action("aexporthromadny")->isVisible(), editorial);
    EXPECT_EQ(t.window->menus().update->isVisible(), editorial);
    // In the editorial office the title shows the full version text, elsewhere the short one.
    const QString version = editorial ? t.startup.versionText : t.startup.shortVersion;
    EXPECT_EQ(t.window->windowTitle(),
              QStringLiteral("Kodex ") + version + QStringLiteral(" - Kompletní"));
    // The bulk-export item is found by its caption in the Kodex menu, so the item that menu
    // actually shows is checked, not only the named action.
    QAction* bulk = nullptr;
    for (QAction* a : t.window->menus().kodex->actions())
        if (a->text() == QStringLiteral("Hromadný export textů")) bulk = a;
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(bulk->isVisible(), editorial);
    // F11 is the statistics only in the editorial office (no dialog is wired to the window
    // here, so only the count shows it).
    QTest::keyClick(t.grid(), Qt::Key_F11);
    // F11 raises counter 85 only when editorial is true; outside the office the count stays 0.
    EXPECT_EQ(usageCounters().counter(85), editorial ? 1 : 0);
}

}  // namespace
}  // namespace kodex::list::ui::testing
