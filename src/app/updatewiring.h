// The wiring of update packages to the main window: "&Aktualizace" (editorial mode) asks for
// the source, runs the update dialog over the data database and, after a successful update,
// offers to restart the program, since the running system sees the changes only after a
// restart. A collection shared by every user, its database in read-only mode, is updated the
// same way by the administrator, the mode switched to read-write for the while; anybody else
// is told who may update it and how.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::app {

// Connects "aupdate" of window; window must outlive the connection.
void connectUpdate(list::ui::Tfkodex& window);

}  // namespace kodex::app
