// Fonts of runs: glyph tables, measuring and drawing without shaping.
#include "viewer/runfonts.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <cmath>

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
