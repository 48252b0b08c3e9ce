// The actions of the main window, made from the command table: caption, shortcuts, icon and
// visibility, the usage activity counted before the action's own work, and enabling by the
// command rules whenever the tab or the data module's findings change.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include "list/commands.h"

class QAction;
class QWidget;

namespace kodex::list::ui {

class tkodexactions : public QObject {
    Q_OBJECT

  public:
    // Creates every action as a child of window and adds it to the window, so that its
    // shortcuts work wherever the focus is in the window. Editorial-only actions are visible
    // only when editorial is set.
    tkodexactions(QWidget* window, bool editorial);

    // The action of that name; nullptr for an unknown name.
    QAction* action(const QString& name) const;
    QAction* operator[](const QString& name) const { return action(name); }
    const QList<QAction*>& all() const { return all_; }

    // Enables every action by the command rules for context.
    void refresh(const tcommandcontext& context);

  private:
    QHash<QString, QAction*> byName_;
    QList<QAction*> all_;
};

}  // namespace kodex::list::ui
