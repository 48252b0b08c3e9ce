// The viewer's steps of the self-check, and the self-check of this build.
//
// The viewer checks every provision of the data database (the missing name, then its stored
// text and format stream, which collects the pictures each one uses), reports the pictures
// used by more than one provision, and opens every version the way an act tab does, without
// a window: loading alone decides whether a version opens, and in the self-check loading
// also tries every link. Each version's document is freed as soon as it is loaded, so memory
// stays flat however many versions there are.
#pragma once

#include "list/testrun.h"

namespace kodex::viewer {

// Registers "Kontrola ustanovení" and "Obrázky použité vícekrát": every provision in
// identifier order with its header, the rule of the missing name (every kind but "O" needs
// one) and the check of its stored text and format stream; then the pictures the first step
// found used by more than one provision. The caption shows the path of each provision.
void registerProvisionChecks(list::tselfchecksteps& steps);

// Registers "Otevření všech znění": every version whose first and last level are positive is
// loaded and freed at once; a version that yields nothing is written as "Nemohu otevřít
// předpis", a failure with its message. The caption shows "(index/count)   act".
void registerVersionOpening(list::tselfchecksteps& steps);

// The self-check that test mode and `kodex-cli check` run: the provisions and the shared
// pictures, every version opened, and the usage reports. A subsystem that brings checks of its
// own registers them here, at their place in this order; one that builds on the viewer
// registers them with list::registerSelfCheckSteps and they are taken in at their slot.
list::tselfchecksteps selfCheckSteps();

}  // namespace kodex::viewer
