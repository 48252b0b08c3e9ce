// The options dialog `Tfoptions` ("Možnosti"): the viewer's text font, the zoom and the four
// background colours. A new font or colour closes the open act tabs (asking first when there
// are any), because loaded documents keep the font and colours they were laid out with; a new
// zoom lays every open viewer out again and keeps the tabs.
#pragma once

#include <QDialog>

#include "viewer/viewoptions.h"

class QComboBox;
class QRadioButton;

namespace kodex::list::ui {
class Tfkodex;
}

namespace kodex::viewer::ui {

class TColorPickerButton;
class tviewertabhost;

class Tfoptions : public QDialog {
    Q_OBJECT

  public:
    // The dialog, 320 x 304, centred on window, showing the current options and a copy of the
    // window's zoom entries with its selected entry. window and host must outlive it.
    Tfoptions(list::ui::Tfkodex& window, tviewertabhost& host);

    // Shows the dialog modally; returns whether it closed with OK.
    static bool execute(list::ui::Tfkodex& window, tviewertabhost& host);

    // "Výchozí nastavení": "Times New Roman" and the four default colours; the zoom stays.
    void setDefaults();
    // The font and colours chosen in the dialog.
    tviewlook chosenLook() const;

    // OK. A font or colour that differs from what the dialog started with asks, while act tabs
    // are open, "Při změně typu písma nebo barvy pozadí je zapotřebí ..." (default Yes); with
    // no act tab open or on Yes the act tabs are closed and the font and colours stored, on No
    // they stay as they were. Then a zoom entry other than the window's is selected in the
    // window's zoom box, stored, and every open viewer lays its text out again.
    void accept() override;

  private:
    list::ui::Tfkodex& window_;
    tviewertabhost& host_;
    tviewlook remembered_;
    QRadioButton* rbtimes_;
    QRadioButton* rbarial_;
    QComboBox* cbzoom_;
    TColorPickerButton* cpinforce_;
    TColorPickerButton* cpsecond_;
    TColorPickerButton* cprepealed_;
    TColorPickerButton* cpnotyet_;
};

}  // namespace kodex::viewer::ui
