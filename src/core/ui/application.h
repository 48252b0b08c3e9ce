// The application object of the program: the one place where an exception that no handler
// caught ends up, and the mouse wheel over data grids.
//
// An uncaught exception is shown in an error box; in test mode it is counted and written to the
// protocol instead, so that a batch run never waits for a click. The mouse wheel over a data
// grid that has the focus moves its current row one row per notch, as the arrow keys do, rather
// than scrolling the view away from the current row.
#pragma once

#include <QApplication>
#include <exception>

namespace kodex {
class tprotocol;
}

namespace kodex::ui {

class tkodexapplication : public QApplication {
    Q_OBJECT

  public:
    tkodexapplication(int& argc, char** argv);

    // Delivers the event; an exception thrown by its handling is reported with
    // reportUncaughtException() and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;
};

// False on the platforms that cannot stack or activate windows (offscreen, minimal), where
// raise() only prints a warning; callers raise and activate windows only when true.
bool windowsCanBeRaised();

// Test mode: uncaught exceptions go to protocol (nullptr: to error boxes again). The caller
// keeps ownership.
void setExceptionProtocol(tprotocol* protocol);
// Reports an exception that no handler caught: counted and written to the protocol in test
// mode, else shown through the current interaction's error().
void reportUncaughtException(const std::exception_ptr& exception);

// Turns wheel notches over the viewport of a focused QTableView into Up (away from the user)
// and Down (towards the user) key presses sent to the view. Installed on the application by
// tkodexapplication; tests install it on their own application.
class tgridwheelfilter : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int pending_ = 0;  // eighths of a degree not yet making a whole notch
};

}  // namespace kodex::ui
