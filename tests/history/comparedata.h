// The data module over the comparison test collection, shared by the tests of one suite: the
// collection is written and the registers built once per suite, since comparing changes
// nothing in the data database.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "comparefixture.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "support/testenv.h"

namespace kodex::history::testing {

class tcomparedata {
  public:
    tcomparedata() {
        options() = toptions{};
        setTodayOverride(compareToday());
        folder = env.path(QStringLiteral("data"));
        fixture = writeCompareFixture(folder);
        list::tdatasettings settings;
        settings.saveAtExit = false;
        settings.countUsage = false;
        data = std::make_unique<list::Tdata>(tstartup::compute({QStringLiteral("-d=") + folder}),
                                             interaction, nullptr, settings);
        if (!data->create()) ADD_FAILURE() << data->failure().toStdString();
    }
    ~tcomparedata() {
        data.reset();
        setTodayOverride(0);
    }

    TestEnv env;
    QString folder;
    tscriptedinteraction interaction;
    tcomparefixture fixture;
    std::unique_ptr<list::Tdata> data;
};

class CompareDataTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_ = new tcomparedata; }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    tcomparedata& d() { return *shared_; }
    const tcomparefixture& f() { return shared_->fixture; }

  private:
    static inline tcomparedata* shared_ = nullptr;
};

}  // namespace kodex::history::testing
