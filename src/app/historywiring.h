// The wiring of the history windows to the main window: "Zobrazit poslední změny v předpisu"
// with the version of the act list's current act on the working date or of the act tab's
// current provision, the two "Co je nového" actions, "Zobrazit historii ustanovení" with the
// level of the act tab's current provision, and the messages that show a history window again
// when a tab opened from it is closed.
//
// The comparison view and the printing of amended sections are reached through the two
// functions below, which the windows' signals are connected to.
#pragma once

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer {
class tviewer;
}
namespace kodex::viewer::ui {
class tviewertabhost;
}
namespace kodex::history::ui {
class thistorywindows;
}

namespace kodex::app {

// Connects the four history actions of window and its messages 1574 to 1576 to a new owner of
// the history windows over the act tabs of host, and returns it (owned by the host). The data
// module must be attached to window; window, host and the data module must outlive the
// connections.
history::ui::thistorywindows* connectHistory(list::ui::Tfkodex& window,
                                             viewer::ui::tviewertabhost& host);

// The history windows ask for the comparison view of two versions: old and new version,
// old and new level (-1 both for the whole act) and the level to show first (-1: none).
void openHistoryComparison(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host, int idnOld,
                           int idnNew, int levelOld, int levelNew, int positionIdh);

// The what's-new window asks to print the amended sections of the version loaded in viewer,
// first of a job when first is set (every further one starts a new page); finished ends the
// job.
void printHistoryAmended(list::ui::Tfkodex& window, viewer::tviewer& viewer, bool first);
void finishHistoryAmended(list::ui::Tfkodex& window);

}  // namespace kodex::app
