// Drawing the gutter pictures.
#include "viewer/gutterpictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kodex::viewer {

namespace {

QImage blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A bookmark: a dark blue tag with its digit in white.
QImage bookmark(int size, int digit) {
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    const qreal s = size;
    tag.moveTo(1, 0.5);
    tag.lineTo(s - 1, 0.5);
    tag.lineTo(s - 1, s - 0.5);
    tag.lineTo(s / 2, s - 3);
    tag.lineTo(1, s - 0.5);
    tag.closeSubpath();
    p.fillPath(tag, QColor(0x1F, 0x3F, 0x9F));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(6, size - 4));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 0, s - 2, s - 2), Qt::AlignCenter, QString::number(digit));
    return image;
}

// A note: a yellow sheet with a folded corner and two lines of writing.
QImage note(int size) {
    QImage image = blank(size);
    QPainter p(&image);
    const int s = size;
    QPolygon sheet;
    sheet << QPoint(1, 1) << QPoint(s - 4, 1) << QPoint(s - 2, 3) << QPoint(s - 2, s - 2)
          << QPoint(1, s - 2);
    p.setPen(QColor(0x8A, 0x6D, 0x00));
    p.setBrush(QColor(0xFF, 0xE0, 0x4A));
    p.drawPolygon(sheet);
    p.setPen(QColor(0x6B, 0x55, 0x00));
    for (int y = 4; y < s - 3; y += 3) p.drawLine(3, y, s - 4, y);
    return image;
}

// A reference: an arrow pointing into the text, green; case law: the same in purple with a
// bar, for the courts.
QImage arrow(int size, const QColor& colour, bool bar) {
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath path;
    path.moveTo(1, s * 0.38);
    path.lineTo(s * 0.55, s * 0.38);
    path.lineTo(s * 0.55, s * 0.15);
    path.lineTo(s - 1, s * 0.5);
    path.lineTo(s * 0.55, s * 0.85);
    path.lineTo(s * 0.55, s * 0.62);
    path.lineTo(1, s * 0.62);
    path.closeSubpath();
    p.fillPath(path, colour);
    if (bar) p.fillRect(QRectF(0.5, 1, 1.5, s - 2), colour);
    return image;
}

}  // namespace

tgutterpictures makeGutterPictures(int width) {
    const int size = std::max(8, width);
    tgutterpictures pictures;
    pictures.width = size;
    for (int digit = 0; digit < 10; ++digit)
        pictures.bookmarks[size_t(digit)] = bookmark(size, digit);
    pictures.note = note(size);
    pictures.references = arrow(size, QColor(0x1E, 0x8C, 0x3A), false);
    pictures.caseLaw = arrow(size, QColor(0x8E, 0x24, 0xAA), true);
    return pictures;
}

}  // namespace kodex::viewer
