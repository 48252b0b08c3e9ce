// The self-check of test mode: a batch run over the whole data database that writes every
// finding to the protocol. The steps run in their fixed order: every provision checked, the
// pictures used more than once, the comparison of consecutive versions, every version opened,
// and the texts of the usage statistics.
//
// Each step is a function of its own so that the program and kodex-cli run the same code; the
// comparison and the statistics texts belong to subsystems that come later, and their steps
// are places that do nothing yet.
#pragma once

#include <QString>
#include <functional>

#include "viewer/checker.h"
#include "viewer/context.h"

namespace kodex::viewer {

class tviewerhost;

class tselfcheck {
  public:
    // context.protocol, context.data and context.registers must be set and outlive the check.
    // caption, when given, receives what the main window's caption shows while a step works.
    explicit tselfcheck(const tviewercontext& context,
                        std::function<void(const QString&)> caption = {});

    // Step 1: every provision of the database, in identifier order: its header, the rule of
    // the missing label (every kind but "O" needs a name) and the check of its stored text and
    // format stream, which also loads every picture it uses.
    void checkProvisions();
    // Step 2: the pictures that step 1 found used by more than one provision.
    void reportSharedPictures();
    // Step 3: the comparison of consecutive versions; comes with the version comparison.
    void compareVersions();
    // Step 4: every version with levels is opened in a tab of host that is freed at once;
    // versions that cannot be opened and failures are written to the protocol (every link of
    // every version is tried on the way, as loading does in test mode).
    void openVersions(tviewerhost& host);
    // Step 5: the texts of the usage statistics; come with the statistics dialog.
    void statistics();

    // Runs every step in order, opening versions in host.
    void run(tviewerhost& host);

  private:
    tviewercontext context_;
    std::function<void(const QString&)> caption_;
    tprotocolchecklog log_;
    tprovisionchecker checker_;
};

}  // namespace kodex::viewer
