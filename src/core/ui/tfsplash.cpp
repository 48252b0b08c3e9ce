// The splash window.
#include "core/ui/tfsplash.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QSvgRenderer>

namespace kodex::ui {
namespace {

constexpr int kRadius = 14;
const QColor kFace(0xFF, 0xFF, 0xAA);  // 0xAAFFFF as a Windows colour

// Child labels sit at absolute positions without a layout; the text is forced to black so it stays
// readable on the light face whatever the palette.
QLabel* label(QWidget* parent, const char* name, const QString& text, int pixels, bool bold,
              const QRect& where) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(palette);
    l->setGeometry(where);
    return l;
}

}  // namespace

Tfsplash::Tfsplash(const QString& versionText)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tfsplash"));
    setFixedSize(396, 236);
    // Leaves the corners outside the painted rounded face transparent, which matters where no mask
    // is set.
    setAttribute(Qt::WA_TranslucentBackground);
    label(this, "lkodex", QStringLiteral("Kodex"), 27, true, QRect(168, 28, 210, 36));
    label(this, "lverze", QStringLiteral("Verze ") + versionText, 16, true,
          QRect(168, 70, 210, 22));
    label(this, "lpripravuji", QStringLiteral("Připravuji předpisy ..."), 11, false,
          QRect(168, 140, 210, 16));
    dataLabel_ = label(this, "ldata", QString(), 11, false, QRect(20, 172, 356, 16));
    dataLabel_->hide();
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbsplash"));
    bar_->setTextVisible(false);
    // A range of 0 to 0 shows a busy bar until setMaximum gives a positive maximum; a negative
    // maximum is raised to 0 and keeps it busy.
    bar_->setRange(0, 0);
    bar_->setValue(0);
    bar_->setGeometry(20, 200, 356, 14);
}

void Tfsplash::showNow() {
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
    paintNow();
}

void Tfsplash::setMaximum(int maximum) {
    bar_->setRange(0, std::max(0, maximum));
    paintNow();
}

void Tfsplash::step() {
    // Clamped so the last step lands exactly on the maximum: with a maximum of 350 and a value of
    // 200, the next step gives 350 rather than 400.
    bar_->setValue(std::min(bar_->maximum(), bar_->value() + kBarStep));
    paintNow();
}

void Tfsplash::full() {
    bar_->setValue(bar_->maximum());
    paintNow();
}

void Tfsplash::setReleaseText(const QString& text) {
    dataLabel_->setText(text);
    dataLabel_->show();
    paintNow();
}

void Tfsplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    // Inset by half a pixel so the 1-pixel outline falls on pixel centres and is not cut off at
    // the widget's edge.
    face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(face, kFace);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x40), 1));
    painter.drawPath(face);
    QSvgRenderer picture(QStringLiteral(":/icons/splash.svg"));
    // A missing or unreadable picture leaves its area blank instead of failing.
    if (picture.isValid()) picture.render(&painter, QRectF(20, 20, 132, 140));
}

void Tfsplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Platforms without windows of their own (offscreen, minimal) have no masks.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Cuts the window to the rounded outline so the corners are neither drawn nor clickable.
    setMask(QRegion(face.toFillPolygon().toPolygon()));
}

void Tfsplash::paintNow() {
    // Before showNow, the setters only update the widgets; nothing is painted.
    if (!isVisible()) return;
    repaint();
    // The caller's work holds the event loop, so pending paint events are delivered here; user
    // input is excluded so clicks cannot run other code mid-load.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kodex::ui
