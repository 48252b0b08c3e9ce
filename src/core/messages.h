// The numbers of the messages the program's windows post to one another and that a second
// instance sends to the first. They are the numbers the program has always used: the one-instance
// request carries 1569 over its socket, and the windows receive them as custom event types.
// Every number lives here, so no part of the program can hand out one of them for something else.
#pragma once

#include <QEvent>

namespace kodex {

enum class tkodexmessage : int {
    firstShown = 1568,       // the main window, by itself when first shown: test self-check or
                             // the introduction
    comeToFront = 1569,      // the main window of the running instance, by a second instance
    freeActTab = 1570,       // the main window, by an act tab that asks to be freed
    references = 1571,       // a viewer, by itself: open the references of a provision
    startSearch = 1572,      // the search window, by itself, once it is painted
    showPeriodicals = 1573,  // the main window, after 1570: show the periodicals tree again
    showHistory1 = 1574,     // the same for the latest changes of an act
    showHistory2 = 1575,     // the same for what is new
    showHistory3 = 1576,     // the same for the history of a provision
};

inline constexpr int kFirstKodexMessage = int(tkodexmessage::firstShown);
inline constexpr int kLastKodexMessage = int(tkodexmessage::showHistory3);

// The event type that carries message.
constexpr QEvent::Type eventType(tkodexmessage message) {
    return static_cast<QEvent::Type>(static_cast<int>(message));
}

// Reserves the numbers 1568 to 1576 with Qt so that QEvent::registerEventType never hands one
// of them to another part of the program. Returns whether all were free; safe to call again.
bool registerKodexMessages();

}  // namespace kodex
