// The messages the main window posts to itself or receives from its act tabs and from a second
// instance, as custom event types that keep the numbers the program has always used.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kodex::list::ui {

enum class tkodexmessage : int {
    firstShown = 1568,       // test self-check, or the introduction
    comeToFront = 1569,      // a second instance was started
    freeActTab = 1570,       // an act tab asks to be freed
    showPeriodicals = 1573,  // show the periodicals tree again
    showHistory1 = 1574,     // show the latest changes of an act again
    showHistory2 = 1575,     // show what is new again
    showHistory3 = 1576,     // show the history of a provision again
};

constexpr QEvent::Type eventType(tkodexmessage message) {
    return static_cast<QEvent::Type>(static_cast<int>(message));
}

// A posted message; tab names the act tab of 1570.
class tkodexevent : public QEvent {
  public:
    explicit tkodexevent(tkodexmessage message, QWidget* tab = nullptr)
        : QEvent(eventType(message)), tab_(tab) {}
    tkodexmessage message() const { return static_cast<tkodexmessage>(static_cast<int>(type())); }
    QWidget* tab() const { return tab_; }

  private:
    QPointer<QWidget> tab_;
};

// Reserves the numbers 1568 to 1576 with Qt so that no other part of the program is handed one
// of them by QEvent::registerEventType. Returns whether all were free.
bool registerKodexEvents();

}  // namespace kodex::list::ui
