// Fonts of runs: glyph tables, measuring and drawing without shaping.
#include "viewer/runfonts.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/helpers.h"

namespace kodex::viewer {

namespace {

// The face that stands in for characters a typeface lacks: fontconfig's general sans face.
const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

qint32 toFixed(qreal pixels) { return qint32(std::lround(pixels * 64)); }

}  // namespace

QString typefaceName(quint8 fontNo, const QString& textFont) {
    switch (fontNo) {
        case 1:
            return QStringLiteral("Courier New");
        case 2:
            return QStringLiteral("Symbol");
        case 3:
            return QStringLiteral("Wingdings");
        case 4:
            return QStringLiteral("Wingdings 2");
        case 5:
            return QStringLiteral("Webdings");
        default:
            break;
    }
    return textFont == QStringLiteral("Arial") ? textFont : QStringLiteral("Times New Roman");
}

// ---- trunfont ----

trunfont::trunfont(const QString& family, int pixelSize, bool bold, bool italic)
    : pixelSize_(std::max(1, pixelSize)) {
    font_.setFamily(family);
    font_.setPixelSize(pixelSize_);
    font_.setWeight(bold ? QFont::Bold : QFont::Normal);
    font_.setItalic(italic);
    font_.setKerning(false);
    raw_ = QRawFont::fromFont(font_);
    const QFontMetrics metrics(font_);
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    underlineSize_ = std::max(1, metrics.lineWidth());
    // From the bottom of the cell up by the descent to the baseline, then down to the line.
    underlineOffset_ = -descent_ + metrics.underlinePos();
    strikeOutPos_ = metrics.strikeOutPos();
}

const QRawFont& trunfont::fallback() {
    if (!fallbackMade_) {
        fallbackMade_ = true;
        QFont font(font_);
        font.setFamily(kFallbackFamily);
        fallback_ = QRawFont::fromFont(font);
    }
    return fallback_;
}

trunfont::tglyph trunfont::lookUp(char16_t c) {
    tglyph g;
    g.known = true;
    if (c < 32) return g;
    const QChar ch(c);
    const auto advanceOf = [](const QRawFont& raw, quint32 index) {
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{index});
        return advances.isEmpty() ? 0 : toFixed(advances.first().x());
    };
    quint32 index = 0;
    int count = 1;
    if (raw_.isValid() && raw_.glyphIndexesForChars(&ch, 1, &index, &count) && index != 0) {
        g.index = index;
        g.advance = advanceOf(raw_, index);
        return g;
    }
    const QRawFont& other = fallback();
    count = 1;
    if (other.isValid() && other.glyphIndexesForChars(&ch, 1, &index, &count) && index != 0) {
        g.index = index;
        g.face = 1;
        g.advance = advanceOf(other, index);
        return g;
    }
    // Neither face has it: the own face's missing-glyph box.
    g.index = 0;
    g.advance = raw_.isValid() ? advanceOf(raw_, 0) : 0;
    return g;
}

const trunfont::tglyph& trunfont::glyph(char16_t c) {
    auto& page = pages_[c >> 8];
    if (!page) page = std::make_unique<std::array<tglyph, 256>>();
    tglyph& g = (*page)[c & 0xFF];
    if (!g.known) g = lookUp(c);
    return g;
}

qint64 trunfont::advance64(const QChar* text, qsizetype count) {
    qint64 sum = 0;
    for (qsizetype i = 0; i < count; ++i) sum += glyph(text[i].unicode()).advance;
    return sum;
}

qsizetype trunfont::fitting(const QChar* text, qsizetype count, int limit) {
    qint64 sum = 0;
    const qint64 limit64 = qint64(limit) * 64;
    for (qsizetype i = 0; i < count; ++i) {
        sum += glyph(text[i].unicode()).advance;
        // Widths are rounded to whole pixels, so compare the rounded width with the limit.
        if (((sum + 32) >> 6) * 64 > limit64) return std::max<qsizetype>(1, i);
    }
    return count;
}

void trunfont::draw(QPainter& painter, qreal x, qreal baselineY, const QChar* text, qsizetype count,
                    const QColor& colour) {
    painter.setPen(colour);
    // One glyph run per face: the own face's glyphs first, then those of the fallback.
    for (quint8 face = 0; face < 2; ++face) {
        indexes_.clear();
        positions_.clear();
        qint64 advance = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = text[i].unicode();
            const tglyph& g = glyph(c);
            if (c >= 32 && g.face == face) {
                indexes_.push_back(g.index);
                positions_.emplace_back(qreal(advance) / 64, 0);
            }
            advance += g.advance;
        }
        if (indexes_.empty()) continue;
        const QRawFont& raw = face == 0 ? raw_ : fallback();
        if (!raw.isValid()) continue;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(QList<quint32>(indexes_.begin(), indexes_.end()));
        run.setPositions(QList<QPointF>(positions_.begin(), positions_.end()));
        painter.drawGlyphRun(QPointF(x, baselineY), run);
    }
}

void trunfont::append(tglyphbatch& batch, qreal x, qreal baselineY, const QChar* text,
                      qsizetype count) {
    batch.font = this;
    qint64 advance = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text[i].unicode();
        const tglyph& g = glyph(c);
        if (c >= 32) {
            batch.indexes[g.face].append(g.index);
            // Whole pixels, as the layout measures: glyphs at fractional places cost the
            // painter a glyph image per fraction and are drawn far more slowly.
            batch.positions[g.face].append(
                QPointF(qreal((qint64(x) * 64 + advance + 32) >> 6), baselineY));
        }
        advance += g.advance;
    }
}

bool trunfont::wordImagesMatch() {
    if (wordImagesChecked_) return wordImagesMatch_;
    wordImagesChecked_ = true;
    // A word drawn both ways on white: where the painter draws glyphs in another way than into
    // an image of their own (subpixel antialiasing for a screen set up for it, say), the
    // images would make some words look unlike the rest, so glyphs are drawn as they are.
    const QString sample = QStringLiteral("Wg\u00a7\u017e\u010c0,");
    const twordimage word = makeWordImage(sample.constData(), sample.size(), qRgb(0, 0, 0));
    const int size = std::max(16, pixelSize_ * 4);
    const int baseline = size / 2;
    QImage direct(size * 2, size, QImage::Format_RGB32);
    direct.fill(Qt::white);
    QImage blended = direct;
    {
        QPainter painter(&direct);
        tglyphbatch batch;
        append(batch, 4, baseline, sample.constData(), sample.size());
        batch.colour = Qt::black;
        batch.flush(painter);
    }
    if (!word.image.isNull()) {
        QPainter painter(&blended);
        painter.drawImage(QPoint(4 + word.dx, baseline + word.dy), word.image);
    }
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(direct.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(blended.constScanLine(y));
        for (int x = 0; x < direct.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])),
                              std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
    }
    wordImagesMatch_ = !word.image.isNull() && worst <= kWordImageTolerance;
    return wordImagesMatch_;
}

const twordimage* trunfont::wordImage(const QChar* text, qsizetype count, QRgb colour) {
    if (!wordImagesMatch()) return nullptr;
    bool wanted = false;
    const twordimage* word = words_.meet(text, count, colour, wanted);
    if (wanted) word = words_.keep(text, count, colour, makeWordImage(text, count, colour));
    return word;
}

const trunfont::tglyphmask& trunfont::maskOf(quint8 faceIndex, quint32 index) {
    const quint64 key = (quint64(faceIndex) << 32) | index;
    auto found = masks_.find(key);
    if (found != masks_.end()) return found->second;
    tglyphmask& mask = masks_[key];
    const QRawFont& raw = face(faceIndex);
    if (!raw.isValid()) return mask;
    // The glyph drawn by the painter in black on a transparent canvas, at a whole-pixel origin
    // with room on every side: its alpha is the coverage the painter gives the glyph anywhere
    // at a whole pixel.
    const QRect box = raw.boundingRect(index).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (box.isEmpty()) return mask;
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({index});
        run.setPositions({QPointF(0, 0)});
        painter.drawGlyphRun(QPointF(-box.x(), -box.y()), run);
    }
    int top = canvas.height(), bottom = -1, left = canvas.width(), right = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (bottom < 0) return mask;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.dx = box.x() + left;
    mask.dy = box.y() + top;
    mask.coverage.resize(size_t(mask.width) * size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(top + y));
        for (int x = 0; x < mask.width; ++x)
            mask.coverage[size_t(y * mask.width + x)] = quint8(qAlpha(line[left + x]));
    }
    return mask;
}

namespace {

// x * a + y * b per channel of two premultiplied pixels, a + b = 255, rounded as a painter
// blends a glyph's coverage.
inline quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b) {
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    quint32 u = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080);
    u &= 0xff00ff00;
    return u | t;
}

}  // namespace

twordimage trunfont::makeWordImage(const QChar* text, qsizetype count, QRgb colour) {
    // The glyphs' coverage at whole pixels from the origin, as append() places them, blended
    // in colour one after the other as a painter would draw them on a transparent image.
    placed_.clear();
    QRect bounds;
    qint64 advance = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text[i].unicode();
        const tglyph& g = glyph(c);
        if (c >= 32) {
            const int x = int((advance + 32) >> 6);
            const tglyphmask& mask = maskOf(g.face, g.index);
            if (mask.width > 0) {
                placed_.push_back({&mask, x});
                bounds |= QRect(x + mask.dx, mask.dy, mask.width, mask.height);
            }
        }
        advance += g.advance;
    }
    twordimage word;
    if (bounds.isEmpty()) return word;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const quint32 pen = qPremultiply(colour | 0xff000000u);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const tplacedmask& placed : placed_) {
        const tglyphmask& mask = *placed.mask;
        const int left = placed.x + mask.dx - bounds.x();
        const int top = mask.dy - bounds.y();
        for (int y = 0; y < mask.height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + (top + y) * stride) + left;
            const quint8* cover = mask.coverage.data() + size_t(y) * size_t(mask.width);
            for (int x = 0; x < mask.width; ++x) {
                const quint32 c = cover[x];
                if (c == 255)
                    line[x] = pen;
                else if (c != 0)
                    line[x] = interpolate255(pen, c, line[x], 255 - c);
            }
        }
    }
    word.image = std::move(image);
    word.dx = bounds.x();
    word.dy = bounds.y();
    return word;
}

void tglyphbatch::flush(QPainter& painter) {
    if (font != nullptr && !empty()) {
        painter.setPen(colour);
        for (int face = 0; face < 2; ++face) {
            if (indexes[face].isEmpty()) continue;
            const QRawFont& raw = font->face(face);
            if (!raw.isValid()) continue;
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(indexes[face]);
            run.setPositions(positions[face]);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    for (int face = 0; face < 2; ++face) {
        indexes[face].clear();
        positions[face].clear();
    }
    font = nullptr;
}

// ---- tfontcache ----

tfontcache::tfontcache(int dpiY, int zoom, const QString& textFont)
    : dpiY_(dpiY), zoom_(zoom), textFont_(textFont), fonts_(kFontSlots) {
    fullSize_ = twipsToPixels(200, dpiY_, zoom_);
}

trunfont& tfontcache::font(quint8 fontNo, bool bold, bool italic, bool small) {
    const quint32 key =
        quint32(fontNo) | (bold ? 0x100u : 0u) | (italic ? 0x200u : 0u) | (small ? 0x400u : 0u);
    std::unique_ptr<trunfont>& slot = fonts_[key];
    if (!slot) {
        // The small size is two thirds of the full one, by integer division.
        const int size = small ? fullSize_ * 2 / 3 : fullSize_;
        slot = std::make_unique<trunfont>(typefaceName(fontNo, textFont_), size, bold, italic);
    }
    return *slot;
}

}  // namespace kodex::viewer
