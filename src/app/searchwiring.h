// The wiring of the word search to the main window: "Hledání slov" opens the search dialog with
// what the active tab offers (the viewer's selection and the act at its position, or the act
// list's current act), runs the search window and shows what was found in the tab of found
// text; "Zobrazit celý předpis" opens the act of the found text's current row with every
// occurrence of the last search marked.
//
// The queries and options, and the result of the last search, live here for the run of the
// program.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer::ui {
class tviewertabhost;
}

namespace kodex::app {

// Connects "asearch" and "asearchexpand" of window over the act tabs of host. Both must outlive
// the connections (the host is their context object and owns the search's state).
void connectSearch(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);

// Waits until a search index being built in the background (over a connection of its own to the
// data database) is written. Whoever needs the data database to itself calls it first.
void waitForSearchIndexBuilds();

}  // namespace kodex::app
