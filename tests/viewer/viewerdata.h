// The data module over the structured test collection, shared by the tests of one suite: the
// collection is written and the registers built once per suite, since nothing the viewer does
// changes the data database.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "actsfixture.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/builder.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "support/qtprint.h"
#include "support/testenv.h"
#include "viewer/context.h"

namespace kodex::viewer::testing {

class tviewerdata {
  public:
    tviewerdata() {
        options() = toptions{};
        setTodayOverride(fixtureToday());
        const QString folder = env.path(QStringLiteral("data"));
        fixture = writeActsFixture(folder);
        list::tdatasettings settings;
        settings.saveAtExit = false;
        settings.countUsage = false;
        data = std::make_unique<list::Tdata>(tstartup::compute({QStringLiteral("-d=") + folder}),
                                             interaction, nullptr, settings);
        if (!data->create()) ADD_FAILURE() << data->failure().toStdString();
    }
    ~tviewerdata() {
        data.reset();
        setTodayOverride(0);
    }

    // The context of a viewer of this collection; counts into counters.
    tviewercontext context(qint32 workingDate = fixtureToday()) {
        tviewercontext c;
        c.data = &data->tadata;
        c.registers = &list::registers();
        c.today = data->today;
        c.workingDate = workingDate;
        c.counters = &counters;
        return c;
    }

    TestEnv env;
    tscriptedinteraction interaction;
    tfixture fixture;
    std::unique_ptr<list::Tdata> data;
    tusagecounters counters;
};

// A suite whose tests share one tviewerdata.
class ViewerDataTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_ = new tviewerdata; }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    void SetUp() override {
        shared_->interaction.clear();
        shared_->counters = tusagecounters{};
    }

    tviewerdata& d() { return *shared_; }
    const tfixture& f() { return shared_->fixture; }

  private:
    static inline tviewerdata* shared_ = nullptr;
};

}  // namespace kodex::viewer::testing
