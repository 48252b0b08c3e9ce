// The hourglass cursor for the length of a scope, restored however the scope ends.
#pragma once

#include <QGuiApplication>

namespace kodex::sidewin::ui {

class tbusycursor {
  public:
    tbusycursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~tbusycursor() { QGuiApplication::restoreOverrideCursor(); }
    tbusycursor(const tbusycursor&) = delete;
    tbusycursor& operator=(const tbusycursor&) = delete;
};

}  // namespace kodex::sidewin::ui
