// Background colours of provisions and the viewer context's usage counting.
#include "viewer/provision.h"

#include "core/config.h"
#include "core/counters.h"
#include "viewer/context.h"

namespace kodex::viewer {

// The options are read on every call, so a colour changed in the options takes effect at the next
// paint. kBackgroundInForce, and any value outside the four named slots, leaves the switch and
// gets backgroundColor1.
quint32 backgroundColor(tbackgroundslot slot) {
    const toptions& o = options();
    switch (slot) {
        case kBackgroundRepealed:
            return static_cast<quint32>(o.backgroundColor1z);
        case kBackgroundNotYet:
            return static_cast<quint32>(o.backgroundColor1b);
        case kBackgroundAlternate:
            return static_cast<quint32>(o.backgroundColor2);
        case kBackgroundInForce:
            break;
    }
    return static_cast<quint32>(o.backgroundColor1);
}

// Counting is optional: a context with no counters attached ignores the call.
void tviewercontext::count(int code) const {
    if (counters != nullptr) counters->count(code);
}

}  // namespace kodex::viewer
