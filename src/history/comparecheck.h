// The data check of consecutive versions: every amendment's version of an act is compared with
// the version before it, the way the comparison view compares a whole act, so that a provision
// whose texts the comparison cannot pair ("Kvirodif") or a version that cannot be read is
// written to the protocol.
#pragma once

#include "list/testrun.h"

namespace kodex::history {

// Adds the step "Porovnání po sobě jdoucích znění" to steps. For every version record of kind
// "N" (the first record skipped), the nearest earlier record of the same act whose first level
// is not zero is looked up; when its first level is positive, the caption shows "(i/n)   act"
// and the whole act is compared between that version and this one, without showing anything.
// Provisions that cannot be compared are written by the comparison ("Kvirodif" with the
// provision); a comparison that raises writes "Kvirodif", the act, the amending act and the
// message, and the run goes on.
void addVersionComparisonCheck(list::tselfchecksteps& steps);

// Registers addVersionComparisonCheck for the self-check of this build (before every version is
// opened). Idempotent; the program and kodex-cli call it before the self-check is assembled.
void registerVersionComparisonCheck();

}  // namespace kodex::history
