// The input-history combo box over the settings' history lists.
#include "platform/ui/tregcombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/settings.h"

namespace kodex {

// NoInsert keeps Enter from adding typed text to the list, so the history changes only through
// storeText and Delete. The filter on the popup's view is what catches Delete.
TRegComboBox::TRegComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxCount(kHistoryLimit);
    view()->installEventFilter(this);
}

void TRegComboBox::setHistoryName(const QString& name) {
    historyName_ = name;
    fill(readHistory(name));
    setEditText(QString());
}

void TRegComboBox::reloadHistory() {
    const QString text = currentText();
    // Clearing the items also clears the edit text, so the text is saved above and restored after
    // the refill.
    fill(readHistory(historyName_));
    setEditText(text);
}

void TRegComboBox::storeText() {
    const QString text = currentText();
    if (historyName_.isEmpty() || text.isEmpty()) return;
    fill(addToHistory(historyName_, text));
    setCurrentIndex(0);
    setEditText(text);
}

void TRegComboBox::fill(const QStringList& entries) {
    // Signals are blocked so that clearing and refilling emit no index or text changes; index -1
    // leaves no entry selected.
    const QSignalBlocker blocker(this);
    clear();
    addItems(entries);
    setCurrentIndex(-1);
}

bool TRegComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !historyName_.isEmpty()) {
        // The row is the entry highlighted in the popup, not the box's current index. The
        // remaining items are already in history order and are written back as the new history.
        const int row = view()->currentIndex().row();
        if (row >= 0 && row < count()) {
            const QString text = currentText();
            removeItem(row);
            QStringList entries;
            for (int i = 0; i < count(); ++i) entries << itemText(i);
            writeHistory(historyName_, entries);
            setEditText(text);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace kodex
