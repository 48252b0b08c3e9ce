// The main window's wiring of the viewer's dialogs: "Jdi na paragraf" (afindsection),
// "Možnosti" (aoptions), "Jak zobrazit novelizovaná místa" (adisplaynovels), and F12 in an act
// tab, which in editorial mode opens the provision information window.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::viewer::ui {

class tviewertabhost;
class tviewtabsheet;

// Connects the three actions of window to their dialogs over the act tabs of host. Both must
// outlive the connections (the host is their context object).
void connectViewerDialogs(list::ui::Tfkodex& window, tviewertabhost& host);

// Connects F12 of sheet: in editorial mode the provision information of the provision at the
// viewer's current position, or the error "Ustanovení nebylo nalezeno" when there is none.
void connectSheetDialogs(list::ui::Tfkodex& window, tviewertabhost& host, tviewtabsheet* sheet);

}  // namespace kodex::viewer::ui
