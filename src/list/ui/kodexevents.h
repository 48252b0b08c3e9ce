// The messages the main window posts to itself or receives from its act tabs and from a second
// instance, as custom event types that keep the numbers the program has always used.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "core/messages.h"

namespace kodex::list::ui {

// The main window's messages; their numbers are kept with every other one in core/messages.h.
using kodex::eventType;
using kodex::tkodexmessage;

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

// Reserves every message number with Qt (see registerKodexMessages).
inline bool registerKodexEvents() { return registerKodexMessages(); }

}  // namespace kodex::list::ui
