// Building menus from actions: pop-up menus list the actions themselves, while the menu bar
// gives some actions captions of their own (with the access key of that menu) through items
// bound to the action.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace kodex::ui {

// Adds one item per entry, in order: the action itself, or a separator for nullptr.
void addActionItems(QMenu* menu, const QList<QAction*>& actions);

// Adds an item with its own caption that runs action when chosen and follows the action's
// enabled state and visibility. When the action's caption changes (captions refreshed as a menu
// drops down), the item takes the new caption. The action's first shortcut is shown beside the
// caption but belongs to the action alone. menu is a QMenu, or the QMenuBar for an item on the
// bar itself. Returns the item, owned by menu.
QAction* addBoundItem(QWidget* menu, QAction* action, const QString& caption);

// The action an item of addBoundItem runs; the item itself for other items.
QAction* boundAction(QAction* item);

}  // namespace kodex::ui
