// The wiring of update packages to the main window: "&Aktualizace" (editorial mode) asks for
// the source, runs the update dialog over the data database and, after a successful update,
// offers to restart the program, since the running system sees the changes only after a
// restart.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::app {

// Connects "aupdate" of window; window must outlive the connection.
void connectUpdate(list::ui::Tfkodex& window);

}  // namespace kodex::app
