// The shared window helpers driven through real widgets: message boxes with their captions and
// buttons, the progress and splash windows, the clipboard writer and grid copy, bound menu
// items, window placement, help pages and the application-level exception handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/protocol.h"
#include "core/startup.h"
#include "core/ui/application.h"
#include "core/ui/clipboard.h"
#include "core/ui/help.h"
#include "core/ui/menuhelper.h"
#include "core/ui/messagebox.h"
#include "core/ui/placement.h"
#include "core/ui/tfprogress.h"
#include "core/ui/tfsplash.h"
#include "support/guiapp.h"
#include "support/testenv.h"

using namespace kodex;
using namespace kodex::ui;

namespace {

// What a message box showed, and the button that answered it.
struct tboxseen {
    QString caption, text, defaultButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box by pressing Enter (its default button) or Esc.
tboxseen answerNextBox(bool escape, const std::function<void()>& show) {
    tboxseen seen;
    // The check is queued before show() is called because show() blocks in the box's own event
    // loop. This zero timer fires inside that loop, and capturing seen by reference is fine
    // because show() returns only after the box has closed.
    QTimer::singleShot(0, [&] {
        // Waits up to 3000 ms for a modal window. If none appears, seen stays empty, so the
        // caller's expectations fail instead of the test hanging silently.
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000))
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        // Return presses the default button and Escape presses the escape button, so one helper
        // covers both ways of answering.
        QTest::keyClick(box, escape ? Qt::Key_Escape : Qt::Key_Return);
    });
    show();
    return seen;
}

TEST(MessageBoxes, CaptionsButtonsAndDefaultsAreTheProgramsOwn) {
    tmessageboxinteraction boxes;
    tboxseen seen = answerNextBox(false, [&] { boxes.error(QStringLiteral("První\r\nDruhý")); });
    EXPECT_EQ(seen.caption, QStringLiteral("Chyba"));
    EXPECT_EQ(seen.text, QStringLiteral("První\nDruhý"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});

    seen = answerNextBox(false, [&] { boxes.information(QStringLiteral("Hotovo")); });
    EXPECT_EQ(seen.caption, QStringLiteral("Informace"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    // The three cases are: Yes is default and Enter gives true; No is default and Enter gives
    // false; Yes is default and Escape still gives false.
    struct tcase {
        bool yesIsDefault, escape, answer;
    };
    for (const tcase c :
         {tcase{true, false, true}, tcase{false, false, false}, tcase{true, true, false}}) {
        // The answer starts as the opposite of the expected one, so a question() that never
        // assigns it fails the check.
        bool answer = !c.answer;
        seen = answerNextBox(
            c.escape, [&] { answer = boxes.question(QStringLiteral("Opravdu?"), c.yesIsDefault); });
        EXPECT_EQ(seen.caption, QStringLiteral("Dotaz"));
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.defaultButton,
                  c.yesIsDefault ? QStringLiteral("Ano") : QStringLiteral("Ne"));
        EXPECT_EQ(answer, c.answer) << c.yesIsDefault << c.escape;
    }
}

TEST(MessageBoxes, AlwaysOnTopWindowsStepAsideWhileABoxIsShown) {
    Tfprogress progress;
    progress.show(1000, QStringLiteral("Načítám"));
    ASSERT_TRUE(progress.isVisible());
    bool hiddenMeanwhile = false;
    tmessageboxinteraction boxes;
    // This timer is queued before the one in answerNextBox, so it runs first inside the box's
    // event loop and records whether the always-on-top progress window was hidden while the box
    // was up.
    QTimer::singleShot(0, [&] { hiddenMeanwhile = !progress.isVisible(); });
    answerNextBox(false, [&] { boxes.error(QStringLiteral("x")); });
    EXPECT_TRUE(hiddenMeanwhile);
    // After the box closes, the progress window must be visible again.
    EXPECT_TRUE(progress.isVisible());
    progress.hide();
}

TEST(ProgressWindow, ShowsLongJobsOnlyAndMovesItsBarInSteps) {
    QWidget anchor;
    anchor.resize(800, 600);
    anchor.show();
    Tfprogress progress(&anchor);
    // The size and the frameless, stay-on-top flags are checked before anything is shown.
    EXPECT_EQ(progress.size(), QSize(440, 64));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
    // A job of 10 units stays below the threshold for showing the window, but it still sets the
    // wait cursor, and hide() must remove that cursor.
    progress.show(10, QStringLiteral("Krátká práce"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    progress.hide();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    progress.show(1000, QStringLiteral("Vyhodnocuji filtr"));
    EXPECT_TRUE(progress.isVisible());
    auto* label = progress.findChild<QLabel*>(QStringLiteral("lprogress"));
    auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("pbprogress"));
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(label->text(), QStringLiteral("Vyhodnocuji filtr ..."));
    EXPECT_EQ(bar->maximum(), 1000);
    // The window is centred on the anchor it was given as parent.
    EXPECT_EQ(progress.frameGeometry().center(), anchor.frameGeometry().center());
    // With a maximum of 1000, the bar moves only in jumps: nine steps leave it at 0, the tenth
    // shows 10, set(15) still shows 10, and set(995) shows 995.
    for (int i = 0; i < 9; ++i) progress.step();
    EXPECT_EQ(bar->value(), 0);
    progress.step();
    EXPECT_EQ(bar->value(), 10);
    progress.set(15);
    EXPECT_EQ(bar->value(), 10);
    progress.set(995);
    EXPECT_EQ(bar->value(), 995);
    progress.hide();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SplashWindow, ShowsTheVersionTheReleaseAndTheProgress) {
    Tfsplash splash(QStringLiteral("3.7.0.12"));
    EXPECT_EQ(splash.size(), QSize(396, 236));
    splash.showNow();
    EXPECT_TRUE(splash.isVisible());
    const auto text = [&](const char* name) {
        return splash.findChild<QLabel*>(QLatin1String(name))->text();
    };
    EXPECT_EQ(text("lkodex"), QStringLiteral("Kodex"));
    EXPECT_EQ(text("lverze"), QStringLiteral("Verze 3.7.0.12"));
    EXPECT_EQ(text("lpripravuji"), QStringLiteral("Připravuji předpisy ..."));
    EXPECT_FALSE(splash.findChild<QLabel*>(QStringLiteral("ldata"))->isVisible());
    auto* bar = splash.findChild<QProgressBar*>(QStringLiteral("pbsplash"));
    // With a maximum of 650, two steps show 400, and full() fills the bar to the maximum.
    splash.setMaximum(200 + 450);
    splash.step();
    splash.step();
    EXPECT_EQ(bar->value(), 400);
    splash.setReleaseText(QStringLiteral("Předpisy k 31.12.2020 (do částky 220/2020 Sb.)"));
    EXPECT_TRUE(splash.findChild<QLabel*>(QStringLiteral("ldata"))->isVisible());
    splash.full();
    EXPECT_EQ(bar->value(), 650);
    const QImage face = splash.grab().toImage();
    // A point of the grabbed face has the expected colour, which checks the painted background
    // rather than only the widget tree.
    EXPECT_EQ(face.pixelColor(200, 130), QColor(0xFF, 0xFF, 0xAA));
}

TEST(Clipboard, EveryFormatIsPutAtOnceAndTheCopyIsCounted) {
    // The counters are reset so that counter 37 reflects only the copy made in this test.
    usageCounters() = tusagecounters{};
    const QByteArray envelope = htmlFormatEnvelope(QStringLiteral("<b>Zákon</b>"));
    // clipboardContent hands back a new QMimeData, and the unique_ptr owns it and frees it on each
    // reset.
    std::unique_ptr<QMimeData> content(
        clipboardContent(QStringLiteral("ansi"), QStringLiteral("Zákon"), envelope));
    EXPECT_EQ(content->text(), QStringLiteral("Zákon"));
    EXPECT_EQ(content->data(kHtmlFormatMime), envelope);
    // The text/html format is derived from the envelope: the fragment sits between the
    // StartFragment and EndFragment markers inside an html document.
    const QByteArray html = content->data(QStringLiteral("text/html"));
    EXPECT_TRUE(html.startsWith("<html>"));
    EXPECT_TRUE(html.contains("<!--StartFragment-->\r\n<b>Zákon</b><!--EndFragment-->"));

    // An empty text still puts the other formats.
    content.reset(clipboardContent(QString(), QString(), envelope));
    EXPECT_FALSE(content->hasText());
    EXPECT_EQ(content->data(kHtmlFormatMime), envelope);
    // An empty envelope leaves out both HTML formats, while the text is still put.
    content.reset(clipboardContent(QStringLiteral("jen ansi"), QString(), QByteArray()));
    EXPECT_EQ(content->text(), QStringLiteral("jen ansi"));
    EXPECT_FALSE(content->hasHtml());

    // The first argument is empty here, yet the clipboard's text is the second argument, and the
    // copy bumps counter 37 exactly once.
    putOnClipboard(QString(), QStringLiteral("Zákon"), envelope);
    EXPECT_EQ(usageCounters().counter(37), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Zákon"));
}

TEST(Clipboard, AGridIsCopiedWholeWithItsTitlesAndKeepsItsRow) {
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Název"), QStringLiteral("Rok")});
    const char* rows[][2] = {{"A", "2001"}, {"B", "2002"}, {"C", "2003"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
    QTableView grid;
    grid.setModel(&model);
    // The view is too small to show every row, yet the copy must contain all three rows plus the
    // header row.
    grid.resize(200, 60);  // not every row is visible
    grid.setCurrentIndex(model.index(1, 0));
    copyGrid(&grid);
    // The current row and the view's updates are restored after copying.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_TRUE(grid.updatesEnabled());
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    // Columns are separated by two spaces and each row ends in CRLF, with the header titles first.
    EXPECT_EQ(copied->text(), QStringLiteral("Název  Rok\r\nA  2001\r\nB  2002\r\nC  2003\r\n"));
    EXPECT_TRUE(
        copied->data(kHtmlFormatMime).contains("<th style=\"border: 1pt solid black\">Rok</th>"));
}

TEST(MenuHelper, BoundItemsKeepTheirCaptionUntilTheActionsCaptionChanges) {
    QWidget window;
    QAction action(QStringLiteral("Zobrazit novely"), &window);
    action.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    QMenu menu;
    QAction other(QStringLiteral("Zavřít"), &window);
    // A nullptr in the list becomes a separator between the actions, which are added as they are.
    addActionItems(&menu, {&action, nullptr, &other});
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0], &action);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2], &other);

    // The bound item shows its own caption plus a tab and the action's shortcut. It carries no
    // shortcut itself, so the key is not registered twice. It forwards trigger, and it follows the
    // action's enabled and visible state.
    QAction* item = addBoundItem(&menu, &action, QStringLiteral("Z&obrazit novely"));
    EXPECT_EQ(item->text(), QStringLiteral("Z&obrazit novely\tCtrl+O"));
    EXPECT_TRUE(item->shortcut().isEmpty());
    EXPECT_EQ(boundAction(item), &action);
    item->trigger();
    EXPECT_EQ(runs, 1);
    action.setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    action.setVisible(false);
    EXPECT_FALSE(item->isVisible());
    // Enabling and hiding leave the item's own caption alone. Only a change of the action's text
    // replaces it, and the shortcut suffix is kept.
    EXPECT_EQ(item->text(), QStringLiteral("Z&obrazit novely\tCtrl+O"));
    action.setText(QStringLiteral("Zobrazit novely č. 1/2000 Sb."));
    EXPECT_EQ(item->text(), QStringLiteral("Zobrazit novely č. 1/2000 Sb.\tCtrl+O"));
}

TEST(Placement, IsRestoredInOrderAndStopsAtTheFirstMissingValue) {
    TestEnv env;
    struct tcase {
        const char* what;
        QByteArray stored;
        QRect expected;
        Qt::WindowStates state;
    };
    // The geometry the window has before restoring is the fallback when nothing usable is stored.
    const QRect designed(30, 40, 700, 500);
    // In the "width is not a number" case, Top and Left are already applied as (20,10). Reading
    // then stops, so width, height and State keep the designed or default values. In the
    // off-screen case, the stored size is kept and the window is moved to (0,0).
    const tcase cases[] = {
        {"all values", "Top=10\nLeft=20\nWidth=640\nHeight=480\nState=0\n", QRect(20, 10, 640, 480),
         Qt::WindowNoState},
        {"maximised", "Top=10\nLeft=20\nWidth=640\nHeight=480\nState=2\n", QRect(20, 10, 640, 480),
         Qt::WindowMaximized},
        {"width is not a number", "Top=10\nLeft=20\nWidth=x\nHeight=480\nState=2\n",
         QRect(20, 10, 700, 500), Qt::WindowNoState},
        {"nothing stored", "", designed, Qt::WindowNoState},
        {"off the screen", "Top=100000\nLeft=100000\nWidth=640\nHeight=480\nState=0\n",
         QRect(0, 0, 640, 480), Qt::WindowNoState},
    };
    int n = 0;
    for (const tcase& c : cases) {
        // A file per case: QSettings keeps what it read of a file that looks unchanged.
        const QString file = env.writeFile(QStringLiteral("placement%1.ini").arg(++n), c.stored);
        QSettings store(file, QSettings::IniFormat);
        QWidget window;
        window.setGeometry(designed);
        restorePlacement(&window, store);
        EXPECT_EQ(window.geometry(), c.expected) << c.what;
        EXPECT_EQ(window.windowState(), c.state) << c.what;
    }

    QSettings store(env.path(QStringLiteral("saved.ini")), QSettings::IniFormat);
    QWidget window;
    window.setGeometry(50, 60, 600, 400);
    savePlacement(&window, store);
    EXPECT_EQ(store.value(QStringLiteral("Left")).toInt(), 50);
    EXPECT_EQ(store.value(QStringLiteral("State")).toInt(), 0);
    window.setWindowState(Qt::WindowMaximized);
    savePlacement(&window, store);
    // While the window is maximised, Width still holds the last normal width of 600, and only
    // State changes to 2.
    EXPECT_EQ(store.value(QStringLiteral("Width")).toInt(), 600);  // the last normal size stays
    EXPECT_EQ(store.value(QStringLiteral("State")).toInt(), 2);
}

TEST(Help, PagesAreWrittenOnceAndContextZeroAsksNothing) {
    TestEnv env;
    // The startup values and counters are set up fresh because requestHelp writes into the temp
    // folder and counts in counter 40.
    tstartup::current() = tstartup::compute({});
    usageCounters() = tusagecounters{};
    QStringList opened;
    // The opener only records paths, so no real viewer is started.
    setDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    // Context 0 returns false, counts nothing and opens nothing.
    EXPECT_FALSE(requestHelp(0));
    EXPECT_EQ(usageCounters().counter(40), 0);
    EXPECT_TRUE(opened.isEmpty());

    // Topic 110 is written as a file to the temp help folder and then opened. Its title shows that
    // the built-in page was copied.
    EXPECT_TRUE(requestHelp(110));
    EXPECT_EQ(usageCounters().counter(40), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], tstartup::current().tempFolder + QStringLiteral("/help/110.html"));
    QFile page(opened[0]);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<title>Kodex – Definice vlastní oblasti práva</title>"));
    // A topic without a page of its own opens the contents.
    EXPECT_TRUE(requestHelp(4242));
    EXPECT_TRUE(opened.back().endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(requestHelpContents());
    // Topic 110, the fallback for 4242 and the contents make three counted requests.
    EXPECT_EQ(usageCounters().counter(40), 3);
    // The opener and startup globals are reset so that later tests are not affected.
    setDocumentOpener({});
    tstartup::current() = tstartup();
}

TEST(ExceptionHandler, AnUncaughtExceptionIsShownOrInTestModeCountedInTheProtocol) {
    tscriptedinteraction scripted;
    // For the lifetime of the scope, error boxes go to the scripted interaction, which records
    // them instead of showing them.
    tinteractionscope scope(scripted);
    QObject thrower;
    // The exception escapes a timer slot in the event loop. The application handler catches it and
    // reports its message as an error.
    QTimer::singleShot(0, &thrower, [] { throw std::runtime_error("Něco se nepovedlo"); });
    QTest::qWait(20);
    EXPECT_EQ(scripted.texts(tinteractionkind::error),
              std::vector<QString>{QStringLiteral("Něco se nepovedlo")});

    TestEnv env;
    const QString path = env.path(QStringLiteral("_protokol.txt"));
    {
        tprotocol protocol(path, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        // While a protocol is set, an escaped exception is counted and written there, and no error
        // box is raised, so records stays at 1.
        setExceptionProtocol(&protocol);
        QTimer::singleShot(0, &thrower, [] { throw std::runtime_error("Druhá chyba"); });
        QTest::qWait(20);
        setExceptionProtocol(nullptr);
        EXPECT_EQ(protocol.exceptionCount(), 1);
        protocol.close(QDateTime(QDate(2020, 1, 1), QTime(9, 2, 5)));
    }
    EXPECT_EQ(scripted.records().size(), 1u);  // no box in test mode
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString line(80, QLatin1Char('-'));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Exception: Druhá chyba\n") + line + QLatin1Char('\n')));
    // The protocol was opened at 8:00 and closed at 9:02:05, which gives a duration of 1h 2m 5s.
    EXPECT_TRUE(text.contains(QStringLiteral("*** DOBA TRVÁNÍ: 1h 2m 5s ***")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("*** POČET EXCEPTIONS: 1 ***\n") + line + QLatin1Char('\n')));
}

}  // namespace

KODEX_GUI_TEST_APPLICATION();
