// The progress window.
#include "core/ui/tfprogress.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "core/ui/application.h"

namespace kodex::ui {

namespace {

// A tool window is raised by Qt whenever it is shown, which platforms without a window stack
// answer with a warning each time; there the window is an ordinary one.
Qt::WindowFlags progressWindowFlags() {
    return (windowsCanBeRaised() ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint |
           Qt::WindowStaysOnTopHint;
}

}  // namespace

Tfprogress::Tfprogress(QWidget* anchor) : QWidget(nullptr, progressWindowFlags()), anchor_(anchor) {
    setObjectName(QStringLiteral("Tfprogress"));
    setFixedSize(440, 64);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnprogress"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    outer->addWidget(panel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(12, 8, 12, 10);
    label_ = new QLabel(panel);
    label_->setObjectName(QStringLiteral("lprogress"));
    bar_ = new QProgressBar(panel);
    bar_->setObjectName(QStringLiteral("pbprogress"));
    bar_->setTextVisible(false);
    inner->addWidget(label_);
    inner->addWidget(bar_);
}

Tfprogress::~Tfprogress() {
    if (busyCursor_) QApplication::restoreOverrideCursor();
}

void Tfprogress::show(int maximum, const QString& text) {
    if (!busyCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyCursor_ = true;
    }
    if (!state_.begin(maximum)) return;
    const QRect around = anchor_ && anchor_->isVisible()
                             ? anchor_->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid()) move(around.center() - rect().center());
    label_->setText(text + QStringLiteral(" ..."));
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    QWidget::show();
    if (windowsCanBeRaised()) raise();
    showBar();
}

void Tfprogress::set(int position) {
    if (!isVisible()) return;
    if (state_.set(position)) {
        bar_->setValue(state_.barPosition());
        showBar();
    }
}

void Tfprogress::step() { set(state_.counter() + 1); }

void Tfprogress::hide() {
    if (isVisible()) QWidget::hide();
    state_.end();
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
}

void Tfprogress::showBar() {
    // The work runs on this thread, so the window is painted now or not at all.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kodex::ui
