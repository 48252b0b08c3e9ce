// Window placement in the user's settings store.
#include "core/ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace kodex::ui {
namespace {

// Leaves value untouched on failure and returns false both for a missing key and for a value that
// does not convert to an int, such as "abc".
bool readInt(QSettings& store, const char* key, int& value) {
    const QVariant v = store.value(QLatin1String(key));
    if (!v.isValid()) return false;
    bool ok = false;
    const int read = v.toInt(&ok);
    if (ok) value = read;
    return ok;
}

}  // namespace

void restorePlacement(QWidget* window, QSettings& store) {
    QRect geometry = window->geometry();
    int value = 0;
    // -1 stands for no stored state, which leaves the window's state as designed.
    int state = -1;
    // Each value is applied as it is read, so a missing one keeps the designed placement of
    // itself and of everything after it.
    if (readInt(store, "Top", value)) {
        geometry.moveTop(value);
        if (readInt(store, "Left", value)) {
            geometry.moveLeft(value);
            if (readInt(store, "Width", value)) {
                geometry.setWidth(value);
                if (readInt(store, "Height", value)) {
                    geometry.setHeight(value);
                    if (readInt(store, "State", value)) state = value;
                }
            }
        }
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        // Only the far edges are checked, and negative positions are kept: on a 1920x1080 screen a
        // stored top of 1070 exceeds 1064 and becomes 0.
        if (geometry.top() > size.height() - 16) geometry.moveTop(0);
        if (geometry.left() > size.width() - 16) geometry.moveLeft(0);
    }
    window->setGeometry(geometry);
    if (state == 1)
        window->setWindowState(Qt::WindowMinimized);
    else if (state == 2)
        window->setWindowState(Qt::WindowMaximized);
}

void savePlacement(const QWidget* window, QSettings& store) {
    const Qt::WindowStates states = window->windowState();
    // A window that is both minimised and maximised is stored as minimised (1).
    const int state = states & Qt::WindowMinimized ? 1 : states & Qt::WindowMaximized ? 2 : 0;
    // Skipping the geometry while minimised or maximised keeps the last normal size and position
    // in the store for the next restore.
    if (state == 0) {
        const QRect g = window->geometry();
        store.setValue(QStringLiteral("Top"), g.top());
        store.setValue(QStringLiteral("Left"), g.left());
        store.setValue(QStringLiteral("Width"), g.width());
        store.setValue(QStringLiteral("Height"), g.height());
    }
    store.setValue(QStringLiteral("State"), state);
}

void centreOn(QWidget* window, const QWidget* over) {
    if (over == nullptr) over = window->parentWidget();
    if (over == nullptr) return;
    QRect mine = window->frameGeometry();
    mine.moveCenter(over->frameGeometry().center());
    if (const QScreen* screen = over->screen()) {
        const QRect area = screen->availableGeometry();
        // Right and bottom are clamped before left and top, so the left and top edges win: in an
        // area 1920 wide, a 2000-wide window centred at 960 spans -40 to 1959, moves to -80 to
        // 1919, then to 0.
        if (mine.right() > area.right()) mine.moveRight(area.right());
        if (mine.bottom() > area.bottom()) mine.moveBottom(area.bottom());
        if (mine.left() < area.left()) mine.moveLeft(area.left());
        if (mine.top() < area.top()) mine.moveTop(area.top());
    }
    window->move(mine.topLeft());
}

}  // namespace kodex::ui
