// Reserving the message numbers.
#include "core/messages.h"

namespace kodex {

bool registerKodexMessages() {
    // Runs once; later calls return the first result.
    static const bool registered = [] {
        bool all = true;
        for (int message = kFirstKodexMessage; message <= kLastKodexMessage; ++message)
            all = QEvent::registerEventType(message) == message && all;
        return all;
    }();
    return registered;
}

}  // namespace kodex
