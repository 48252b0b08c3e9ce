// The main window of a viewer test: shown at 1000 x 700 with default options, its act tabs
// hosted over a test collection, every question answered by the scripted interaction, and the
// settings and temporary folders isolated for the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/config.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "list/ui/tfkodex.h"
#include "support/testenv.h"
#include "viewer/context.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::viewer::testing {

class tviewerwindowtest : public ::testing::Test {
  protected:
    // context gives the engine's context whenever a tab needs it; startup is the program's
    // start-up values (editorial mode, for one).
    explicit tviewerwindowtest(std::function<tviewercontext()> context,
                               tstartup startup = tstartup())
        : scope_(interaction_),
          startup_(std::move(startup)),
          window_(startup_),
          host_(window_, std::move(context)) {
        options() = toptions();
        window_.resize(1000, 700);
        window_.show();
    }

    TestEnv env_;
    tscriptedinteraction interaction_;
    tinteractionscope scope_;
    tstartup startup_;
    list::ui::Tfkodex window_;
    ui::tviewertabhost host_;
};

}  // namespace kodex::viewer::testing
