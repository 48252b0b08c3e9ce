// The wiring of the user's data to the main window: "Poznámka uživatele" (F6) and the note mark
// in the gutter open the note editor, "Poznámky uživatele" the list of notes; the bookmark menus
// with their captions rewritten from the slots whenever "Zá&ložky" opens, Ctrl+digit and
// Ctrl+Shift+digit, the bookmark panel and its pop-up menu; backup and restore under
// "Zálohování"; and the note and bookmark marks of every act tab's gutter.
//
// The notes and bookmarks of the current user live in one tuserdata object for the run of the
// program, a child of the act tabs' host.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "userdata/bookmarks.h"
#include "userdata/notes.h"

class QDockWidget;
class QFileDialog;

namespace kodex::list::ui {
class Tfkodex;
}
namespace kodex::viewer::ui {
class tviewertabhost;
class tviewtabsheet;
}  // namespace kodex::viewer::ui
namespace kodex::userdata::ui {
class tbookmarkpanel;
}

namespace kodex::app {

class tuserdata : public QObject {
    Q_OBJECT

  public:
    // Works for the user of window's data module, which must be ready; loads the note index
    // and the bookmarks (a failure is shown and leaves them empty).
    tuserdata(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);
    ~tuserdata() override;

    userdata::tnotes& notes() { return notes_; }
    userdata::tbookmarks& bookmarks() { return bookmarks_; }
    userdata::ui::tbookmarkpanel* panel() const { return panel_; }
    QDockWidget* panelDock() const { return dock_; }

    // The note of provision (index into the active viewer's records): opened, or created and
    // opened.
    void openNoteOf(viewer::ui::tviewtabsheet& sheet, qint32 provision);
    // Go to bookmark slot (nothing for an empty slot).
    void goToBookmark(int slot);
    // The toggle at the active act tab's current provision; nothing on the list tab.
    void toggleAtCurrentPlace(int slot, bool explicitly);
    void renameBookmark(int slot);
    // Rewrites the thirty captions and enabled states of the bookmark menus from the slots.
    void refreshBookmarkMenus();
    // The keys Ctrl+digit and Ctrl+Shift+digit: true when handled.
    bool bookmarkKey(int digit, bool shift);
    void backup();
    void restore();
    // Reloads both and shows a failure.
    void reloadAll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectActions();
    void installMarks(viewer::ui::tviewtabsheet* sheet);
    void refreshActiveMarks();
    void panelActivated(int slot);
    void panelDelete(int slot);
    void panelMenu(int slot, const QPoint& global);
    // A backup file chosen in the dialog of objectName name; empty on cancel.
    QString chooseBackupFile(bool save);
    bool actTabActive() const;

    list::ui::Tfkodex& window_;
    viewer::ui::tviewertabhost& host_;
    userdata::tnotes notes_;
    userdata::tbookmarks bookmarks_;
    userdata::tnoteorder order_ = userdata::tnoteorder::none;
    userdata::ui::tbookmarkpanel* panel_ = nullptr;
    QDockWidget* dock_ = nullptr;
    int menuSlot_ = -1;
};

// Creates the user's data wiring as a child of host when window's data module is ready;
// returns it, or nullptr.
tuserdata* connectUserData(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host);

}  // namespace kodex::app
