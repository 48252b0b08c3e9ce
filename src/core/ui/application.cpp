// The application-level exception handling and the mouse wheel over grids.
#include "core/ui/application.h"

#include <QKeyEvent>
#include <QTableView>
#include <QWheelEvent>
#include <atomic>

#include "core/helpers.h"
#include "core/interaction.h"
#include "core/protocol.h"

namespace kodex::ui {
namespace {

std::atomic<tprotocol*> exceptionProtocol{nullptr};

constexpr int kNotch = 120;  // eighths of a degree per wheel notch

}  // namespace

tkodexapplication::tkodexapplication(int& argc, char** argv) : QApplication(argc, argv) {
    installEventFilter(new tgridwheelfilter(this));
}

bool tkodexapplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUncaughtException(std::current_exception());
        return true;
    }
}

bool windowsCanBeRaised() {
    // Qt offers no capability to ask for; these platforms keep the default of QPlatformWindow,
    // which warns on every raise.
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal") &&
           platform != QStringLiteral("minimalegl");
}

void setExceptionProtocol(tprotocol* protocol) { exceptionProtocol.store(protocol); }

void reportUncaughtException(const std::exception_ptr& exception) {
    const QString message = exceptionMessage(exception);
    if (tprotocol* protocol = exceptionProtocol.load()) {
        try {
            protocol->exception(message);
        } catch (...) {
            // The protocol itself failed; there is nowhere left to write to.
        }
        return;
    }
    currentInteraction().error(message);
}

bool tgridwheelfilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* view = qobject_cast<QTableView*>(watched->parent());
    if (view == nullptr || view->viewport() != watched || !view->hasFocus()) return false;
    pending_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    while (pending_ >= kNotch || pending_ <= -kNotch) {
        const bool away = pending_ > 0;
        pending_ += away ? -kNotch : kNotch;
        QKeyEvent press(QEvent::KeyPress, away ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
    }
    return true;
}

}  // namespace kodex::ui
