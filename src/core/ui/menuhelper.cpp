// Menu items from actions.
#include "core/ui/menuhelper.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace kodex::ui {
namespace {

// These property names are set on each bound item: one holds the source action, the other the
// source text last seen.
const char* const kBoundProperty = "kodexBoundAction";
const char* const kSourceCaption = "kodexSourceCaption";

QString withShortcut(const QString& caption, const QAction* action) {
    const QKeySequence key = action->shortcut();
    if (key.isEmpty()) return caption;
    // The shortcut follows a tab, which menus show right-aligned. For example, caption "Copy" with
    // Ctrl+C becomes "Copy\tCtrl+C".
    return caption + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
}

}  // namespace

void addActionItems(QMenu* menu, const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        // A null entry in the list becomes a separator.
        if (action == nullptr)
            menu->addSeparator();
        else
            menu->addAction(action);
    }
}

QAction* addBoundItem(QWidget* menu, QAction* action, const QString& caption) {
    auto* item = new QAction(withShortcut(caption, action), menu);
    item->setObjectName(action->objectName() + QStringLiteral("_item"));
    item->setIcon(action->icon());
    // The icon is copied but not shown in the menu.
    item->setIconVisibleInMenu(false);
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    // The source action is stored as a QObject pointer so that boundAction can recover it.
    item->setProperty(kBoundProperty, QVariant::fromValue(static_cast<QObject*>(action)));
    // Remembering the source text lets the changed handler keep the item's own caption until the
    // action's text itself changes.
    item->setProperty(kSourceCaption, action->text());
    // With action as the context, this connection ends when the source action is destroyed.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::changed, item, [item, action] {
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        if (item->property(kSourceCaption).toString() != action->text()) {
            item->setProperty(kSourceCaption, action->text());
            // Once the source text changes, the item takes the action's text in place of its own
            // caption.
            item->setText(withShortcut(action->text(), action));
        }
    });
    menu->addAction(item);
    return item;
}

QAction* boundAction(QAction* item) {
    // An item without a bound action is returned as it is.
    if (auto* action = qobject_cast<QAction*>(item->property(kBoundProperty).value<QObject*>()))
        return action;
    return item;
}

}  // namespace kodex::ui
