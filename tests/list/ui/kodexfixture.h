// The main window over the data module, as the program starts them, on a fresh copy of the
// small test collection (tests/cli/collection.h) for every test, in an isolated environment.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/interaction.h"
#include "core/startup.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/listgrid.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"

namespace kodex::list::ui::testing {

struct tstartoptions {
    bool editorial = false;  // "Redakce" in the machine settings
    bool showAll = true;     // evaluate the filter "Zobrazit vše" after start-up
    bool withData = true;    // false: the data folder has no data database
};

class tkodexwindowtest : public ::testing::Test {
  protected:
    // Writes the collection once for the whole executable.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates the main window and the data module in the program's order and shows the window
    // (the test-mode self-check is not run: startup.testMode stays false).
    void start(const tstartoptions& how = {});

    tlistgrid* grid() const;
    // The act identifiers of the grid's rows, in order.
    std::vector<qint32> rowActs() const;
    // The values of the five status panels.
    QStringList statusValues() const;

    TestEnv env;
    QString dataFolder;
    tstartup startup;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<Tfkodex> window;
    std::unique_ptr<tkodexdatahooks> hooks;
    std::unique_ptr<Tdata> data;
    // The documents the desktop was asked to open.
    QStringList opened;
    bool openerAnswer = true;
};

}  // namespace kodex::list::ui::testing
