// The main window fixture.
#include "kodexfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "../../cli/collection.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/ui/help.h"
#include "list/registers.h"
#include "list/ui/listgrid.h"
#include "list/ui/listmodel.h"
#include "list/ui/liststatusbar.h"
#include "list/ui/listtab.h"

namespace kodex::list::ui::testing {
namespace {

// A function-local static, created on first use and kept until the program exits, so every test in
// the executable shares one written collection.
QTemporaryDir& collectionFolder() {
    static QTemporaryDir folder;
    return folder;
}

}  // namespace

void tkodexwindowtest::SetUpTestSuite() {
    const QString file = collectionFolder().path() + QStringLiteral("/PREDPISY.FDB");
    // Written only when the file is not there yet, so later suites reuse it.
    if (!QFile::exists(file)) fixture::writeCollection(collectionFolder().path());
}

void tkodexwindowtest::SetUp() {
    // Options, counters and registers are reset to fresh values, and today is pinned to the
    // fixture's working day, so no test sees another test's state.
    options() = toptions{};
    usageCounters() = tusagecounters{};
    registers() = tregisters();
    setTodayOverride(fixture::workingDay());
    dataFolder = env.path(QStringLiteral("data"));
    QDir().mkpath(dataFolder);
    scope = std::make_unique<tinteractionscope>(interaction);
    // Opened paths are recorded instead of reaching the desktop, and openerAnswer lets a test
    // choose what the opener reports.
    kodex::ui::setDocumentOpener([this](const QString& path) {
        opened << path;
        return openerAnswer;
    });
}

void tkodexwindowtest::TearDown() {
    // Data is detached from the window before it is destroyed, so the window holds no pointer to
    // freed data.
    if (window) window->attachData(nullptr);
    data.reset();
    window.reset();
    hooks.reset();
    // The opener and the today override are restored to their defaults for the next test.
    kodex::ui::setDocumentOpener({});
    scope.reset();
    setTodayOverride(0);
}

void tkodexwindowtest::start(const tstartoptions& how) {
    if (how.withData) {
        // QFile::copy fails when the target exists, so each test needs a data folder without a
        // database in it.
        ASSERT_TRUE(QFile::copy(collectionFolder().path() + QStringLiteral("/PREDPISY.FDB"),
                                dataFolder + QStringLiteral("/PREDPISY.FDB")));
    }
    if (how.editorial)
        env.writeFile(QStringLiteral("xdg/Tolvaro.conf"), "[General]\nRedakce=true\n");
    // Window, hooks and data are built in this order, the data is attached, and only then is
    // create run, followed by dataCreated.
    startup = tstartup::compute({QStringLiteral("-d=") + dataFolder});
    tstartup::current() = startup;
    window = std::make_unique<Tfkodex>(startup);
    hooks = std::make_unique<tkodexdatahooks>(*window, nullptr);
    data = std::make_unique<Tdata>(startup, interaction, hooks.get());
    window->attachData(data.get());
    data->create();
    // The introduction is a dialog of its own, tested with it; here it would wait for a click.
    options().intro = false;
    window->dataCreated();
    // The show-all filter is applied only when the data module reports ready.
    if (how.showAll && data->ready()) {
        data->currentFilter = data->showAllFilterRec;
        data->applyCurrentFilter(data->areaName);
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    // Key clicks in the tests go to the grid, so start waits up to 2000 ms for it to take focus.
    EXPECT_TRUE(QTest::qWaitFor([this] { return grid()->hasFocus(); }, 2000));
}

tlistgrid* tkodexwindowtest::grid() const { return window->listTab()->grid(); }

std::vector<qint32> tkodexwindowtest::rowActs() const {
    std::vector<qint32> acts;
    // One identifier per grid row, taken from the list model.
    for (int r = 0; r < grid()->model()->rowCount(); ++r)
        acts.push_back(grid()->listModel()->actAt(r));
    return acts;
}

QStringList tkodexwindowtest::statusValues() const {
    QStringList values;
    for (const tstatuspanel& panel : window->listTab()->statusBar()->panels())
        values << panel.value;
    return values;
}

}  // namespace kodex::list::ui::testing
