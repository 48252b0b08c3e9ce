// Reserving the message numbers.
#include "list/ui/kodexevents.h"

namespace kodex::list::ui {

bool registerKodexEvents() {
    // The static local runs the registration once; later calls return the stored result.
    static const bool registered = [] {
        bool all = true;
        for (int message = 1568; message <= 1576; ++message)
            all = QEvent::registerEventType(message) == message && all;
        return all;
    }();
    return registered;
}

}  // namespace kodex::list::ui
