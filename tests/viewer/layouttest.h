// Helpers of the layout and painting tests: document states built from readable text and the
// publisher's format writer, 96-dpi images as paint devices, fonts measured the way the layout
// measures them, and the ink found on a painted image.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <initializer_list>

#include "datagen/formatstream.h"
#include "viewer/interpreter.h"
#include "viewer/layout.h"
#include "viewer/runfonts.h"
#include "viewer/zone.h"

namespace kodex::viewer::testing {

// An image of width x height pixels at 96 dots per inch, filled white.
inline QImage device(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// A document state made of provisions, each a text with '\n' between and after paragraphs and
// its format stream.
class tzonebuilder {
  public:
    tzonebuilder() { zone.clear(); }

    // Appends a provision; returns its index.
    qint32 add(const QString& text, const QByteArray& format = QByteArray(),
               bool groupStart = false) {
        tprovision provision;
        provision.start = zone.document.textLength();
        provision.groupStart = groupStart;
        provision.idh = 100 + qint32(zone.provisions.size());
        provision.validFrom = validFrom;
        const qint32 index = zone.appendProvision(provision);
        appendProvision(zone.document, datagen::storedText(text), format, index, true);
        zone.linkRecords();
        return index;
    }

    qint32 validFrom = 0;
    txzonerec zone;
};

// A format entry written byte by byte: a position and the command bytes, END appended.
inline QByteArray entry(int position, std::initializer_list<int> commands) {
    QByteArray bytes;
    bytes.append(char(position & 0xFF));
    bytes.append(char((position >> 8) & 0xFF));
    for (const int value : commands) bytes.append(char(value));
    bytes.append(char(0));
    return bytes;
}

// The fonts the layout uses on a 96-dpi device at zoom 100.
inline tfontcache& fonts100() {
    static tfontcache cache(96, 100, QStringLiteral("Times New Roman"));
    return cache;
}

// The width of text in the plain text font at 96 dpi and zoom 100.
inline int widthOf(const QString& text, bool bold = false) {
    return fonts100().font(0, bold, false, false).width(text.constData(), text.size());
}

// The bounding box of the pixels darker than grey inside area; empty when there are none.
inline QRect inkIn(const QImage& image, const QRect& area) {
    QRect box;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace kodex::viewer::testing
