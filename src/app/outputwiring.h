// The wiring of export and print to the main window: "Export" opens the export dialog for the
// active tab (asking editors first whether the export is theirs) and writes the chosen file;
// "Tisk" opens the print dialog and prints the chosen part through the viewer's renderer with
// a progress window that can cancel; "Hromadný export textů" (editors only) asks, then exports
// every version with its progress and closing report.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer::ui {
class tviewertabhost;
}

namespace kodex::app {

// Connects "aexport", "aprint" and "aexporthromadny" of window over the act tabs of host; both
// must outlive the connections (the host is their context object).
void connectOutput(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);

}  // namespace kodex::app
