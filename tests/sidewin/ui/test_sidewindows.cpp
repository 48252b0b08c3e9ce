// The side windows through the main window over the side collection: the act information
// opened on the page each action asks for, copied, sorted and opening acts; the references
// from the act information closing both dialogs; the citations of a gutter mark staying open
// when the citing provision is not in the version of the viewer's date; the periodicals window
// built once, reopened when its tab closes and collapsed after three minutes hidden; the
// statistics in their order, reset, and sent to a server on the loopback interface only after
// the user agreed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>

#include "../sidefixture.h"
#include "app/sidewiring.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/protocol.h"
#include "core/usagecodes.h"
#include "datagen/builder.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "sidewin/ui/tfdigest.h"
#include "sidewin/ui/tfstatistics.h"
#include "support/guiapp.h"
#include "support/modalsteps.h"
#include "support/testenv.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;
using datagen::dayNumber;
using viewer::ui::tviewtabsheet;

namespace {

// The generated database lives in one temporary folder for the whole process and is copied into
// each test's own folder.
QTemporaryDir& fixtureFolder() {
    static QTemporaryDir folder;
    return folder;
}

// The ids are filled only by the run that writes the database. Later suites in the same process
// keep them.
sidewin::testing::tsidefixture& fixture() {
    static sidewin::testing::tsidefixture f;
    return f;
}

using tstep = kodex::testing::tmodalstep;

// A server on the loopback interface that answers every request with status and records the
// bodies it was sent.
class tstatisticsserver : public QObject {
  public:
    // Each connection keeps its own buffer in a shared pointer captured by its handler, so several
    // requests in one test are recorded separately, in arrival order. Port 0 picks a free port.
    explicit tstatisticsserver(int status = 200) : status_(status) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QByteArray head = buffer->left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                // 15 skips "content-length:". A missing field means an empty body.
                const qsizetype length = at < 0
                                             ? 0
                                             : head.mid(at + 15, head.indexOf('\r', at) - at - 15)
                                                   .trimmed()
                                                   .toLongLong();
                // The body is recorded only once all Content-Length bytes after the blank line
                // have arrived.
                if (buffer->size() < end + 4 + length) return;
                bodies << buffer->mid(end + 4, length);
                // The server answers with the chosen status and an empty body, then closes the
                // connection.
                socket->write("HTTP/1.1 " + QByteArray::number(status_) +
                              " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/statistiky.php").arg(server_.serverPort());
    }
    QList<QByteArray> bodies;

  private:
    QTcpServer server_;
    int status_;
};

class SideWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The database is written only when the folder lacks the file, so the database and the ids
        // in fixture() come from one and the same write.
        if (!QFile::exists(fixtureFolder().path() + u"/PREDPISY.FDB"_s))
            fixture() = sidewin::testing::writeSideFixture(fixtureFolder().path());
    }

    void SetUp() override {
        // Global options, counters and registers are reset so that no state leaks from an earlier
        // test, and today is fixed at sideToday.
        options() = toptions{};
        options().intro = false;
        usageCounters() = tusagecounters{};
        list::registers() = list::tregisters();
        setTodayOverride(sidewin::testing::sideToday());
        const QString folder = env.path(u"data"_s);
        QDir().mkpath(folder);
        // Each test works on its own copy, so nothing it writes reaches the shared database.
        ASSERT_TRUE(
            QFile::copy(fixtureFolder().path() + u"/PREDPISY.FDB"_s, folder + u"/PREDPISY.FDB"_s));
        scope = std::make_unique<tinteractionscope>(interaction);
        // Startup is computed from a -d= argument pointing at the copy and is also made the
        // current startup.
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        // The data is attached to the window before create(), and dataCreated runs only after
        // create has succeeded.
        window->attachData(data.get());
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        options().intro = false;
        window->dataCreated();
        // The show-all filter puts every fixture act into the grid, which selectAct needs.
        data->currentFilter = data->showAllFilterRec;
        data->applyCurrentFilter(data->areaName);
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        // The side windows are wired to this host. A test that replaces the host must wire them
        // again.
        app::connectSideWindows(*window, *host);
        window->resize(1000, 700);
        window->show();
        // The test waits until the window is exposed, so simulated clicks and keys reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // Teardown runs in reverse of setup: the host goes first, the data is detached from the
        // window before the data is destroyed, and the today and now overrides are cleared last.
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
        setTodayOverride(0);
        setNowOverride(QDateTime());
    }

    // Runs start while steps answer the modal windows by their objectName; a window with no
    // step is closed with Storno.
    void whileModal(const std::function<void()>& start, const std::map<QString, tstep>& steps) {
        // seen collects the objectNames of the modal windows met so far, for steps that check it.
        kodex::testing::answerModals(start, steps, seen);
    }
    void drive(const char* action, const std::map<QString, tstep>& steps) {
        // The action is found by its objectName and is expected to be enabled. Triggering it
        // inside whileModal lets the steps answer the dialogs it opens.
        QAction* a = window->action(QLatin1String(action));
        EXPECT_TRUE(a->isEnabled()) << action;
        whileModal([a] { a->trigger(); }, steps);
    }
    // A step that runs once and then closes the window (unless run closed it).
    static tstep once(std::function<void(QDialog*)> work) {
        // The flag lives in a shared pointer because the step is copied as a std::function. Every
        // copy then sees the same first run, and any later call rejects the window.
        auto done = std::make_shared<bool>(false);
        return [work, done](QDialog* dialog) {
            if (*done) {
                dialog->reject();
                return;
            }
            *done = true;
            work(dialog);
        };
    }

    template <class T>
    static T* child(QWidget* parent, const char* name) {
        // A missing child records a failure naming it and returns nullptr.
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }
    static QStringList tabCaptions(QTabWidget* tabs) {
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        return captions;
    }
    static QString cell(QTableView* grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    }

    tviewtabsheet* active() const {
        // Returns nullptr when the current tab is not a viewer sheet.
        return qobject_cast<tviewtabsheet*>(window->tabs()->currentWidget());
    }
    // Moves the grid's cursor to the act, which the actions then work on.
    void selectAct(qint32 act) { window->listTab()->grid()->goToAct(act); }

    TestEnv env;
    tstartup startup;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    QStringList seen;
};

TEST_F(SideWindows, AmendmentsPageCopiesSortsAndKeepsItsPartColumn) {
    const sidewin::testing::tsidefixture& f = fixture();
    // With 100/2000 selected, anovely opens the information on the AmendedBy page.
    selectAct(f.main);
    QString copied, generalCopied, generalHtml;
    QStringList captions, afterTwoClicks;
    int rows = 0;
    bool partShown = false;
    QString currentVersionRow;
    drive("anovely",
          {{u"Tfinfo"_s, once([&](QDialog* d) {
                auto* pages = child<QTabWidget>(d, "pcinfo");
                captions = tabCaptions(pages);
                EXPECT_EQ(pages->tabText(pages->currentIndex()), u"Čím je novelizován"_s);
                auto* grid = child<QTableView>(d, "dbgnovelypasiv");
                rows = grid->model()->rowCount();
                // Column 3 is the part column and column 4 the title.
                partShown = !grid->isColumnHidden(3);
                // The version valid on the working date is the current row.
                currentVersionRow = cell(grid, grid->currentIndex().row(), 4);
                // Ctrl+C copies the whole list as text, heading first.
                QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
                copied = QApplication::clipboard()->text();
                // Two clicks on the title heading sort ascending and then descending, so the
                // "podruhé" title ends up first.
                for (int i = 0; i < 2; ++i)
                    QTest::mouseClick(
                        grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                        QPoint(grid->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
                for (int r = 0; r < rows; ++r) afterTwoClicks << cell(grid, r, 4);
                pages->setCurrentIndex(0);
                // The general page's copy button puts both plain text and HTML on the clipboard.
                QTest::mouseClick(child<QPushButton>(d, "bcopy"), Qt::LeftButton);
                generalCopied = QApplication::clipboard()->text();
                generalHtml = QApplication::clipboard()->mimeData()->html();
            })}});
    EXPECT_EQ(captions, (QStringList{u"Obecné"_s, u"Čím je novelizován"_s, u"Čím je prováděn"_s,
                                     u"Co zrušuje"_s}));
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(partShown);
    EXPECT_EQ(currentVersionRow, u"Zákon, kterým se mění zákon hlavní podruhé"_s);
    EXPECT_TRUE(
        copied.startsWith(u"Popis  Číslo  Rok  Část  Název  Účinnost od\r\n"
                          u"Původní znění  100  2000    Zákon hlavní  "_s))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(u"Novela  50  2001  Část 2  Zákon, kterým"_s));
    ASSERT_EQ(afterTwoClicks.size(), 6);
    EXPECT_EQ(afterTwoClicks.front(), u"Zákon, kterým se mění zákon hlavní podruhé"_s);
    EXPECT_EQ(afterTwoClicks.back(), u"Zákon hlavní"_s);
    EXPECT_TRUE(generalCopied.startsWith(u"Název: Zákon hlavní\r\n\r\nČíslo: 100/2000 Sb.\r\n"_s));
    EXPECT_TRUE(
        generalHtml.contains(u"<b>Název:</b> Zákon hlavní<br><br><b>Číslo:</b> 100/2000 Sb."_s))
        << generalHtml.toStdString();
    EXPECT_EQ(usageCounters().counter(usage::amendments), 1);
    // The action counts once. The Ctrl+C copy and the button copy together make at least two
    // copies.
    EXPECT_GE(usageCounters().counter(usage::copy), 2);
}

TEST_F(SideWindows, ImplementingKeyOpensWhatTheActImplements) {
    // 200/2001 implements 100/2000 but nothing implements it, so Ctrl+D shows only General and Co
    // provádí, with Co provádí active.
    selectAct(fixture().implementing);
    QStringList captions;
    QString activeCaption;
    drive("aprovadecky", {{u"Tfinfo"_s, once([&](QDialog* d) {
                               auto* pages = child<QTabWidget>(d, "pcinfo");
                               captions = tabCaptions(pages);
                               activeCaption = pages->tabText(pages->currentIndex());
                           })}});
    EXPECT_EQ(captions, (QStringList{u"Obecné"_s, u"Co provádí"_s}));
    EXPECT_EQ(activeCaption, u"Co provádí"_s);
}

TEST_F(SideWindows, RepealedActOpensAtItsLastDayAndTheDialogCloses) {
    selectAct(fixture().main);
    bool closed = false;
    drive("ainfo", {{u"Tfinfo"_s, once([&](QDialog* d) {
                         auto* pages = child<QTabWidget>(d, "pcinfo");
                         // For 100/2000 the last page is Co zrušuje.
                         pages->setCurrentIndex(pages->count() - 1);
                         // Showing the repealed act opens 10/1995 at its last day, 30.6.2000, and
                         // closes the information.
                         QTest::mouseClick(child<QPushButton>(d, "bshowzrusuje"), Qt::LeftButton);
                         closed = !d->isVisible();
                     })}});
    EXPECT_TRUE(closed);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->viewer()->zone().actId, fixture().old);
    EXPECT_EQ(active()->viewer()->zone().date, dayNumber(2000, 6, 30));
}

TEST_F(SideWindows, ReferencesChosenFromTheInformationCloseBothAndOpenTheAct) {
    // 70/1999 has a single version and refers to nothing, which gives the header and the count of
    // 0 checked below.
    selectAct(fixture().cited);
    QString header, count, citedCount;
    bool infoOutlived = false;
    drive("ainfo", {{u"Tfinfo"_s,
                     [&, clicked = std::make_shared<bool>(false)](QDialog* d) {
                         // Clicked once the step is over, so that the references dialog gets its
                         // step; the information should then close by itself, and is closed here
                         // only when it outlived the references.
                         if (seen.contains(u"Tfreferences"_s)) {
                             // The choice may not have reached the wiring yet at this tick.
                             if (*clicked) {
                                 *clicked = false;
                                 // Once the references have appeared, the information gets 300 ms
                                 // to close. The timer's context d drops the call if the dialog is
                                 // destroyed first.
                                 QTimer::singleShot(300, d, [&infoOutlived, d] {
                                     if (!d->isVisible()) return;
                                     infoOutlived = true;
                                     d->reject();
                                 });
                             }
                         } else if (!*clicked) {
                             *clicked = true;
                             QPushButton* references = child<QPushButton>(d, "breferences");
                             // The click is queued so that the step returns first and answerModals
                             // can answer the modal references dialog that the click opens.
                             QTimer::singleShot(0, references, [references] {
                                 QTest::mouseClick(references, Qt::LeftButton);
                             });
                         }
                     }},
                    {u"Tfreferences"_s, once([&](QDialog* d) {
                         header = child<QLabel>(d, "lzneni")->text();
                         count = child<QLabel>(d, "lpocetodkazy")->text();
                         auto* pages = child<QTabWidget>(d, "pcodkazy");
                         // Page 1 lists the acts citing 70/1999. Its first row is 100/2000 with
                         // its 12 links.
                         pages->setCurrentIndex(1);
                         auto* grid = child<QTableView>(d, "dbgcitace");
                         citedCount = cell(grid, 0, 0);
                         // Showing the act closes both dialogs and opens 100/2000.
                         QTest::mouseClick(child<QPushButton>(d, "bshow"), Qt::LeftButton);
                     })}});
    EXPECT_EQ(header, u"V původním znění"_s);
    EXPECT_EQ(count, u"Počet předpisů: 0"_s);
    EXPECT_EQ(citedCount, u"12   "_s);
    EXPECT_FALSE(infoOutlived);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->viewer()->zone().actId, fixture().main);
    EXPECT_EQ(usageCounters().counter(usage::referencesAndCitations), 1);
}

TEST_F(SideWindows, CitationsStayOpenWhenTheCitingProvisionIsNotInTheVersion) {
    const sidewin::testing::tsidefixture& f = fixture();
    // In test mode the link that found no version goes to the protocol.
    const QString protocolPath = env.path(u"protokol.txt"_s);
    // The protocol is written to a file in the test's own folder.
    tprotocol protocol(protocolPath, now());
    host.reset();
    // The host is rebuilt with the protocol in its context, and the side windows are wired to the
    // new host.
    host = std::make_unique<viewer::ui::tviewertabhost>(
        *window, viewer::ui::tviewertabhost::contextOf(*data, &protocol));
    app::connectSideWindows(*window, *host);
    const auto protocolText = [&protocolPath] {
        QFile file(protocolPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    viewer::tloader loader(host->context(), *host);
    // 70/1999 is opened on 1.6.2003, before § 3 of 100/2000 exists.
    ASSERT_NE(loader.openActVersionAtDate(f.cited, viewer::kTabAct, 0, dayNumber(2003, 6, 1)),
              nullptr);
    tviewtabsheet* sheet = active();
    ASSERT_NE(sheet, nullptr);
    viewer::ui::tviewkodex* view = sheet->viewer();
    const viewer::txzonerec& zone = view->zone();
    qint32 section = -1;
    // postReferences takes the index of the provision within the zone, so the cited § 1 is looked
    // up by its idh.
    for (size_t i = 0; i < zone.provisions.size(); ++i)
        if (zone.provisions[i].idh == f.citedSection) section = qint32(i);
    ASSERT_GE(section, 0);
    QString caption;
    QStringList paths;
    bool openAfterSection3 = false, openAfterSection2 = true;
    QString protocolAfterSection3;
    whileModal(
        [&] {
            view->postReferences(section, viewer::ui::kReferencesOrdinary);
            // The references are posted, so the wait lets them run while the modal steps answer.
            QTest::qWait(200);
        },
        {{u"Tfcitation"_s, once([&](QDialog* d) {
              caption = d->windowTitle();
              auto* grid = child<QTableView>(d, "dbgcitace");
              for (int r = 0; r < grid->model()->rowCount(); ++r) paths << cell(grid, r, 3);
              const int row3 = int(paths.indexOf(u"§ 3"_s));
              const int row2 = int(paths.indexOf(u"§ 2"_s));
              ASSERT_GE(row3, 0);
              ASSERT_GE(row2, 0);
              // § 3 has no version on the viewer's date, 1.6.2003. The dialog therefore stays
              // open, a line goes to the protocol and no error is shown.
              grid->setCurrentIndex(grid->model()->index(row3, 0));
              QTest::mouseClick(child<QPushButton>(d, "bshow"), Qt::LeftButton);
              openAfterSection3 = d->isVisible();
              protocolAfterSection3 = protocolText();
              grid->setCurrentIndex(grid->model()->index(row2, 0));
              // Return on § 2 opens 100/2000 and closes the dialog, and the move is kept in the
              // viewer's history.
              QTest::keyClick(grid, Qt::Key_Return);
              openAfterSection2 = d->isVisible();
          })}});
    EXPECT_EQ(caption, u"Odkazy na \"70/1999 Sb., § 1\""_s);
    EXPECT_EQ(paths.size(), 2);
    EXPECT_TRUE(openAfterSection3);
    EXPECT_TRUE(protocolAfterSection3.contains(u"\nOdkaz se nepodařilo vybavit\n"_s))
        << protocolAfterSection3.toStdString();
    EXPECT_FALSE(openAfterSection2);
    EXPECT_TRUE(interaction.texts(tinteractionkind::error).empty());
    EXPECT_EQ(view->zone().actId, f.main);
    EXPECT_TRUE(view->viewer().history.canBack());
    EXPECT_EQ(usageCounters().counter(usage::citations), 1);
    host.reset();  // before the protocol it writes to
}

TEST_F(SideWindows, PeriodicalsWindowIsBuiltOnceReopenedAndCollapsedWhenOld) {
    const QDateTime start(QDate(2020, 12, 31), QTime(10, 0));
    // Fixing the time lets the period the window stays hidden be stepped exactly.
    setNowOverride(start);
    window->action(u"adigest"_s)->trigger();
    auto* digest = window->findChild<sidewin::ui::Tfdigest*>(u"Tfdigest"_s);
    ASSERT_NE(digest, nullptr);
    EXPECT_TRUE(digest->isVisible());
    QTreeWidget* tree = digest->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Child 1 of Sbírka zákonů is Rok 2002, because the years run newest first.
    QTreeWidgetItem* y2002 = tree->topLevelItem(0)->child(1);
    EXPECT_EQ(y2002->text(0), u"Rok 2002"_s);
    QTreeWidgetItem* issue = y2002->child(0);
    EXPECT_TRUE(issue->text(0).endsWith(u"    (Od čísla: 5)"_s));
    // An act without text does nothing.
    tree->setCurrentItem(issue->child(0));
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(digest->isVisible());
    EXPECT_EQ(host->sheets().size(), 0u);
    tree->setCurrentItem(issue->child(1));
    // 5/2002 opens on a periodicals tab and hides the window.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(digest->isVisible());
    ASSERT_EQ(host->sheets().size(), 1u);
    tviewtabsheet* sheet = host->sheets().front();
    EXPECT_EQ(sheet->kind(), viewer::kTabPeriodicals);
    EXPECT_EQ(sheet->viewer()->zone().actId, fixture().five);

    // Closing the periodicals tab shows the window again, with its branches as they were.
    sheet->closeTab();
    // Waiting and processing events lets the tab finish closing before the window is checked.
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_TRUE(digest->isVisible());
    y2002->setExpanded(true);
    // The window is hidden at 10:00:00 and shown again at 10:02:59, under three minutes, so the
    // same window comes back with the branch still expanded.
    digest->hide();
    setNowOverride(start.addSecs(2 * 60 + 59));
    window->action(u"adigest"_s)->trigger();
    EXPECT_EQ(window->findChildren<sidewin::ui::Tfdigest*>().size(), 1);
    EXPECT_TRUE(y2002->isExpanded());
    // The window is hidden at 10:02:59 and shown at 10:05:59, exactly three minutes later, so the
    // tree is collapsed.
    digest->hide();
    setNowOverride(start.addSecs(2 * 60 + 59 + 3 * 60));
    window->action(u"adigest"_s)->trigger();
    EXPECT_TRUE(digest->isVisible());
    EXPECT_FALSE(y2002->isExpanded());
    // Each of the three triggers counts.
    EXPECT_EQ(usageCounters().counter(usage::periodicals), 3);
    digest->hide();
}

TEST_F(SideWindows, StatisticsOrderResetAndSending) {
    const sidewin::testing::tsidefixture& f = fixture();
    tstatisticsserver server;
    // The local server's address goes into the configuration, where "%20" is how QSettings writes
    // the space in the key.
    env.writeFile(u"xdg/Tolvaro.conf"_s,
                  "[General]\nStatistics%20URL=" + server.url().toUtf8() + "\n");
    tusagecounters& counters = usageCounters();
    // 70/1999 is visited three times and 100/2000 five times, so 100/2000 must come first in the
    // acts text.
    for (int i = 0; i < 3; ++i) counters.countAct(f.cited);
    for (int i = 0; i < 5; ++i) counters.countAct(f.main);
    counters.setCounter(usage::filter, 9);
    counters.setInstallationId(u"0A0B0C0D"_s);
    const int today = sidewin::testing::sideToday();
    QString actsBefore, actionsAfter, sentActions;
    QStringList answersSeen;
    interaction.pushAnswer(false);  // the first send is refused: nothing goes
    interaction.pushAnswer(true);   // the second is agreed
    interaction.pushAnswer(true);   // reset
    drive("astatistics", {{u"Tfstatistics"_s, once([&](QDialog* d) {
                               auto* acts = child<QPlainTextEdit>(d, "mmpredpisy");
                               actsBefore = acts->toPlainText();
                               auto* send = child<QToolButton>(d, "sbsend");
                               QTest::mouseClick(send, Qt::LeftButton);
                               // The first send was refused, so nothing reached the server.
                               EXPECT_TRUE(server.bodies.isEmpty());
                               // The actions text is read before the reset changes it.
                               sentActions = child<QPlainTextEdit>(d, "mmakce")->toPlainText();
                               QTest::mouseClick(send, Qt::LeftButton);
                               QTest::mouseClick(child<QToolButton>(d, "sbreset"), Qt::LeftButton);
                               actionsAfter = child<QPlainTextEdit>(d, "mmakce")->toPlainText();
                           })}});
    const qsizetype mainAt = actsBefore.indexOf(u"(%1)"_s.arg(f.main));
    const qsizetype citedAt = actsBefore.indexOf(u"(%1)"_s.arg(f.cited));
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(citedAt, 0);
    EXPECT_LT(mainAt, citedAt);
    EXPECT_TRUE(actsBefore.contains(u"100/2000 Sb. Zákon hlavní"_s));

    ASSERT_EQ(server.bodies.size(), 1);
    const QUrlQuery query(QString::fromLatin1(server.bodies[0]));
    QString expectedActions = sentActions;
    // The box shows lines ending in LF, while the sent body carries CRLF.
    expectedActions.replace(u"\n"_s, u"\r\n"_s);
    EXPECT_EQ(query.queryItemValue(u"a"_s, QUrl::FullyDecoded), expectedActions);
    EXPECT_TRUE(query.queryItemValue(u"p"_s, QUrl::FullyDecoded).contains(u"Zákon hlavní"_s));
    EXPECT_EQ(query.queryItemValue(u"u"_s, QUrl::FullyDecoded), u"0A0B0C0D"_s);
    const std::vector<QString> questions = interaction.texts(tinteractionkind::question);
    ASSERT_GE(questions.size(), 1u);
    // The question names the address and the installation id before anything is sent.
    EXPECT_TRUE(questions[0].contains(server.url()));
    EXPECT_TRUE(questions[0].contains(u"0A0B0C0D"_s));
    EXPECT_EQ(interaction.texts(tinteractionkind::information),
              std::vector<QString>{u"Uživatelská statistika byla úspěšně odeslána"_s});

    // After the reset the start date is today and counter 0 shows as "(0) name = 1".
    EXPECT_TRUE(actionsAfter.contains(u"(OD) Datum od = "_s + shortDate(today)));
    EXPECT_TRUE(actionsAfter.contains(QRegularExpression(u"\\(0\\) +\\S.* = 1\n"_s)));
    EXPECT_EQ(counters.counter(usage::filter), 0);
    EXPECT_TRUE(counters.acts().empty());
}

TEST_F(SideWindows, StatisticsPrintTheVisiblePage) {
    usageCounters().countAct(fixture().main);
    // The dialog is built directly, with a label function over the global registers and no URL, so
    // it can print without a modal loop.
    sidewin::ui::Tfstatistics dialog(
        window.get(), usageCounters(),
        [](qint32 act) { return list::registers().acts.actLabel(act, true); },
        sidewin::testing::sideToday(), {}, QUrl());
    // Page 1 is the one printed.
    dialog.pages()->setCurrentIndex(1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = env.path(u"statistika.pdf"_s);
    printer.setOutputFileName(file);
    ASSERT_TRUE(dialog.printOn(printer));
    EXPECT_EQ(printer.docName(), u"Kodex - Uživatelská statistika"_s);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature.
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    EXPECT_GT(pdf.size(), 500);
}

TEST_F(SideWindows, FailedSendingIsReportedAndKeepsTheCounters) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The URL points at a port that nothing listens on any more, so sending cannot connect.
    const QString url = u"http://127.0.0.1:%1/statistiky.php"_s.arg(closed.serverPort());
    closed.close();
    env.writeFile(u"xdg/Tolvaro.conf"_s, "[General]\nStatistics%20URL=" + url.toUtf8() + "\n");
    usageCounters().setCounter(usage::filter, 9);
    // The single answer agrees to the send.
    interaction.pushAnswer(true);
    drive("astatistics", {{u"Tfstatistics"_s, once([&](QDialog* d) {
                               QTest::mouseClick(child<QToolButton>(d, "sbsend"), Qt::LeftButton);
                           })}});
    const std::vector<QString> errors = interaction.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(u"Odesílání se nezdařilo\r\n\r\n"_s));
    EXPECT_TRUE(errors[0].endsWith(u"Zkontrolujte prosím Vaše připojení k Internetu"_s));
    // The failed send leaves the counters as they were.
    EXPECT_EQ(usageCounters().counter(usage::filter), 9);
}

}  // namespace

KODEX_GUI_TEST_APPLICATION();
