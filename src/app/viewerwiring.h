// Where the program is assembled, the viewer's dialogs are connected to the main window and the
// act tabs: "Jdi na paragraf" (afindsection), "Možnosti" (aoptions), "Jak zobrazit novelizovaná
// místa" (adisplaynovels), and F12 in an act tab, which in editorial mode opens the provision
// information window. The act tabs and the dialogs do not know each other: the tabs report each
// new sheet, and the dialogs reach the tabs only through what this wiring gives them.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer::ui {
class tviewertabhost;
}

namespace kodex::app {

// Connects the three actions of window to their dialogs over the act tabs of host, and F12 of
// every act tab host creates from now on. Both must outlive the connections (the host is their
// context object).
void connectViewerDialogs(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);

}  // namespace kodex::app
