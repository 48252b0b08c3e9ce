// The main window's actions.
#include "list/ui/kodexactions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "core/counters.h"
#include "core/ui/icons.h"

namespace kodex::list::ui {

// Every action starts disabled and stays so until refresh() is given a context. Shortcut texts are
// parsed in PortableText form, so they read the same on every platform.
tkodexactions::tkodexactions(QWidget* window, bool editorial) : QObject(window) {
    for (const tcommand& command : commands()) {
        auto* action = new QAction(command.caption, window);
        action->setObjectName(command.name);
        QList<QKeySequence> keys;
        for (const QString& text : command.shortcuts)
            keys << QKeySequence(text, QKeySequence::PortableText);
        action->setShortcuts(keys);
        action->setIcon(kodex::ui::actionIcon(command.name));
        action->setVisible(!command.editorialOnly || editorial);
        action->setEnabled(false);
        // Connected first, so the activity is counted before any handler does its work.
        if (command.activity >= 0) {
            const int activity = command.activity;
            // The activity number is captured by value. Using this as the context ends the
            // connection when this object is destroyed.
            connect(action, &QAction::triggered, this,
                    [activity] { usageCounters().count(activity); });
        }
        window->addAction(action);
        // Actions are found by their command name. If two commands share a name, the later one
        // wins in byName_, but both stay in all_.
        byName_.insert(command.name, action);
        all_ << action;
    }
}

QAction* tkodexactions::action(const QString& name) const { return byName_.value(name); }

void tkodexactions::refresh(const tcommandcontext& context) {
    // The objectName set in the constructor is the command name that the rules are looked up by.
    for (QAction* action : all_) action->setEnabled(commandEnabled(action->objectName(), context));
}

}  // namespace kodex::list::ui
