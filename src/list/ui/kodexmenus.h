// The menu bar, the toolbar and the pop-up menus of the main window, built from its actions.
#pragma once

class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QAction;
class QToolBar;

namespace kodex::list::ui {

class tkodexactions;

struct tkodexmenus {
    QMenu* kodex = nullptr;        // "&Kodex"
    QMenu* list = nullptr;         // "&Seznam předpisů"
    QMenu* search = nullptr;       // "&Hledání"
    QMenu* details = nullptr;      // "&Podrobnosti k předpisu"
    QMenu* news = nullptr;         // "&Co je nového"
    QMenu* bookmarks = nullptr;    // "Zá&ložky"
    QAction* update = nullptr;     // "&Aktualizace" on the menu bar itself
    QMenu* misc = nullptr;         // "&Různé"
    QMenu* help = nullptr;         // "&Nápověda"
    QMenu* listPopup = nullptr;    // pop-up menu of the list tab
    QMenu* actTabPopup = nullptr;  // pop-up menu of an act tab
    QMenu* viewerPopup = nullptr;  // pop-up menu of the viewer's text
};

// Fills the window's menu bar and builds the pop-up menus (children of window). The editorial
// items follow their actions' visibility.
tkodexmenus buildMenus(QMainWindow* window, const tkodexactions& actions);

// The toolbar `tbkodex`: Periodika, Tisk, Kopírovat (pictures only), Zobrazit všeobecné
// informace, Zobrazit novely, Zobrazit prováděčky (pictures only), Jdi na předpis, Filtr,
// Oblast práva, Pořadí předpisů (picture and caption), and at its right edge the label and the
// zoom box.
QToolBar* buildToolBar(QMainWindow* window, const tkodexactions& actions, QLabel* zoomLabel,
                       QComboBox* zoomBox);

}  // namespace kodex::list::ui
