// The wiring of the side windows to the main window and the act tabs: "Zobrazit všeobecné
// informace", "Zobrazit novely" and "Zobrazit prováděčky" open the act information on their
// page, "Odkazy a citace" the references of the current version, "Periodika" the periodicals
// tree (shown again, message 1573, when its act tab closes), "Uživatelská statistika" the
// statistics; a reference mark in an act tab's gutter (message 1571) opens the citations of
// its provision.
//
// The input of the act information and the references is the version and date the active tab
// offers: on the act list the current act's version valid on the working date and that date,
// on an act tab the version of the current provision and the tab's date.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer::ui {
class tviewertabhost;
}

namespace kodex::app {

// Connects the six actions of window, its request 1573 and the references request of every act
// tab of host. Both must outlive the connections (the host is their context object and owns the
// periodicals window).
void connectSideWindows(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);

}  // namespace kodex::app
