// The area chooser `Tfset` ("Oblast práva"): every area of law in one list, the filter's area
// chosen; OK (or a double click) shows the chosen area in the list, the button at the bottom
// left opens the editor of the user's own areas instead.
#pragma once

#include <QDialog>
#include <functional>

#include "list/filterform.h"

class QListWidget;

namespace kodex::list {
class Tdata;
class tlistview;
}  // namespace kodex::list

namespace kodex::list::ui {

class Tfset : public QDialog {
    Q_OBJECT

  public:
    // openEditor opens the area editor (the main window's panel); it may be empty.
    Tfset(QWidget* parent, Tdata& data, tlistview& view, std::function<void()> openEditor);

    // Shows the dialog modally; on OK the chosen area is shown (list/areas.h chooseArea).
    // Returns whether the dialog closed with OK.
    static bool execute(QWidget* parent, Tdata& data, tlistview& view,
                        std::function<void()> openEditor);

    // The caption of the editor action, which the bottom-left button bears.
    static QString editorCaption();

    void accept() override;

  private:
    Tdata& data_;
    tlistview& view_;
    std::function<void()> openEditor_;
    std::vector<tareaentry> entries_;
    QListWidget* lbsety_;
};

}  // namespace kodex::list::ui
