// What the main window needs to know about an act tab: the viewer's mode and content decide
// which commands are enabled and which help topic applies. The viewer's tab page implements
// it; a tab page that does not is treated as an ordinary act in text mode.
#pragma once

#include <QString>

namespace kodex::list::ui {

class tacttab {
  public:
    virtual ~tacttab() = default;
    // The viewer shows text (not its table of contents).
    virtual bool textMode() const { return true; }
    virtual bool showsContents() const { return !textMode(); }
    virtual bool hasSelection() const { return false; }
    // A view of several acts (search hits).
    virtual bool severalActs() const { return false; }
    virtual bool hasPictures() const { return false; }
    // 0 an ordinary act, 1 search results, 2 periodicals tree, 3 history dialogs.
    virtual int tabKind() const { return 0; }
    // The message (1573 to 1576) that shows again the window the tab was opened from, or 0.
    virtual int reopenMessage() const { return 0; }
    // The current provision's path label (the provision history's caption).
    virtual QString provisionPathLabel() const { return QString(); }
    // The current act's identifier, 0 when none.
    virtual qint32 currentAct() const { return 0; }
    // A link stands at the viewer's caret ("Otevřít" and "Otevřít na nové stránce").
    virtual bool linkAtCaret() const { return false; }
};

}  // namespace kodex::list::ui
