// The commands of the main window as data: every action with its name, caption, shortcuts and
// the activity it counts; which of them are enabled on which tab; which activities a key
// counts when it reaches the window before any control; and which help topic belongs to the
// place the user is at.
//
// The window builds its QActions from this table and asks the rules here whenever the tab or
// the data module's findings change, so that the rules are tested without a window. Commands
// whose work is done by a subsystem that does not exist yet carry available = false and stay
// disabled whatever the rules say; each such subsystem flips its entries when it arrives.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kodex::list {

struct tcommand {
    QString name;                // objectName of the action ("aprint")
    QString caption;             // caption of the action ("Tisk")
    QStringList shortcuts;       // portable key sequence texts ("Ctrl+P"), first one shown in menus
    int activity = -1;           // usage activity counted when it runs, -1 for none
    bool editorialOnly = false;  // visible only in editorial mode
    bool available = false;      // its work exists in this build
};

// Every command in table order, the bookmark commands of the bookmark menus and panel last.
const std::vector<tcommand>& commands();
// The command of that name, or nullptr.
const tcommand* findCommand(const QString& name);

// What the enabling rules look at.
struct tcommandcontext {
    bool listTab = true;       // the list tab is active (else an act tab)
    bool textMode = false;     // act tab: the viewer shows text (not its table of contents)
    bool selection = false;    // act tab: the viewer has a selection
    bool severalActs = false;  // act tab: a view of several acts (search hits)
    bool pictures = false;     // act tab: the act contains pictures
    bool link = false;         // act tab: a link stands at the viewer's caret
    // Found by the data module while it was created.
    bool wordSearch = false;     // the word index has rows
    bool editorialLook = false;  // the publisher's "Redakční sada" exists
    bool bulletin = false;       // the bulletin file exists
    bool latestChanges = true;   // the release category is not 4
};

// Whether the command may run in the context: false for unknown and unavailable commands, else
// the tab rules (copy, select all, go to paragraph, note, provision history, whole act, pictures
// and close need an act tab) and the data module's findings.
bool commandEnabled(const QString& name, const tcommandcontext& context);
// The zoom box acts only while an act tab is active.
bool zoomEnabled(const tcommandcontext& context);

// A key press as the window sees it before any control: the Qt key code and the modifiers.
struct tkeypress {
    int key = 0;  // Qt::Key
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The activities a key press counts before any control sees it, in counting order: with Ctrl
// held A 75, B 46, C 38, D 101, F 22, I 97, J or N 79, O 99, P 87, R 84 and T 5, each only while
// its action is enabled, and Up 72 and Down 68 while an act tab shows text; without Shift, Ctrl
// and Alt F1 41 always and F6 61 while an act tab shows text. enabled tells whether an action
// is enabled; actTextMode whether an act tab in text mode is active.
std::vector<int> keyActivities(const tkeypress& key,
                               const std::function<bool(const QString&)>& enabled,
                               bool actTextMode);

// The help topic of the place: on the list tab 110 while the area editor is open, else 101; on
// an act tab 106 while the viewer shows its table of contents, else 107 in a view of several
// acts and 105 in an ordinary act.
int helpTopic(bool listTab, bool areaEditorOpen, bool showsContents, bool severalActs);

}  // namespace kodex::list
