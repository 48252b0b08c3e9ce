// The fonts the viewer measures and draws runs in, for one paint device resolution and zoom.
//
// Text is measured and drawn glyph by glyph without shaping, the way the viewer has always put
// text on a device: every character has one advance, so the width of a stretch is the sum of
// its characters' advances, a word measured piece by piece is as wide as the word drawn at
// once, and what the layout measured is exactly where the painter draws. No kerning and no
// ligatures come between a measured width and the drawn one. Advances are kept in 1/64 pixel,
// so a long stretch does not gather rounding errors; widths are rounded once per measurement.
//
// Characters a face lacks are taken from a fallback face of the same size and style, so a
// character outside the text font's repertoire still shows.
#pragma once

#include <QColor>
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QtGlobal>
#include <QImage>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "viewer/wordimages.h"

class QPainter;

namespace kodex::viewer {

// The typeface of font number fontNo: 0 the text font (textFont, "Arial" or "Times New
// Roman"; any other value reads as "Times New Roman"), 1 "Courier New", 2 "Symbol",
// 3 "Wingdings", 4 "Wingdings 2", 5 "Webdings"; any other number the text font.
QString typefaceName(quint8 fontNo, const QString& textFont);

// A COLORREF (byte 0 red, 1 green, 2 blue) as a colour.
inline QColor colorOf(quint32 colorref) {
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

class trunfont;

// Glyphs gathered for one drawing call: pieces of a line in the same font and colour are drawn
// together, which costs a painter far less than a call per word.
struct tglyphbatch {
    trunfont* font = nullptr;
    QColor colour;
    QList<quint32> indexes[2];  // by face: the font's own, the fallback
    QList<QPointF> positions[2];

    bool empty() const { return indexes[0].isEmpty() && indexes[1].isEmpty(); }
    // Draws what was gathered (when anything was) and empties the batch.
    void flush(QPainter& painter);
};

// One font: a typeface at a pixel size with a weight and style bits.
class trunfont {
  public:
    trunfont(const QString& family, int pixelSize, bool bold, bool italic);

    // The requested character height in pixels (the em size).
    int pixelSize() const { return pixelSize_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    // The cell height: ascent + descent.
    int height() const { return ascent_ + descent_; }
    // Where an underline goes, measured from the bottom of the character cell (negative is up),
    // and how thick it is; the strike-out line's distance above the glyphs' baseline.
    int underlineOffset() const { return underlineOffset_; }
    int underlineSize() const { return underlineSize_; }
    int strikeOutPos() const { return strikeOutPos_; }
    const QFont& font() const { return font_; }

    // The advance of the characters in 1/64 pixel. Characters below 32 have none.
    qint64 advance64(const QChar* text, qsizetype count);
    // The width of the characters in pixels: their advance rounded once.
    int width(const QChar* text, qsizetype count) {
        return int((advance64(text, count) + 32) >> 6);
    }
    // The number of leading characters (at least 1 when count > 0) whose width stays within
    // limit; used to break a word longer than a line.
    qsizetype fitting(const QChar* text, qsizetype count, int limit);

    // Draws the characters with their glyphs' baseline at baselineY, the first character's
    // origin at x, in colour; no background, no lines.
    void draw(QPainter& painter, qreal x, qreal baselineY, const QChar* text, qsizetype count,
              const QColor& colour);
    // Adds the characters, placed as draw() places them, to batch (which must be empty or be
    // for this font).
    void append(tglyphbatch& batch, qreal x, qreal baselineY, const QChar* text, qsizetype count);
    // The raw font of a face: 0 the font's own, 1 the fallback.
    const QRawFont& face(int index) { return index == 0 ? raw_ : fallback(); }

    // The word's image in colour, placed as append() places its glyphs, for a raster device
    // without scaling: blending one image costs a painter far less than its glyphs one by one.
    // nullptr while the word is not worth an image yet (see twordimages) and when this font's
    // images do not look like its glyphs.
    const twordimage* wordImage(const QChar* text, qsizetype count, QRgb colour);
    // How far (in any colour channel) a word drawn from its image may stand from the word
    // drawn glyph by glyph; a font whose words stand further is drawn by glyphs only.
    static constexpr int kWordImageTolerance = 3;
    // Whether this font's word images look like its glyphs drawn one by one (found once).
    bool wordImagesMatch();
    qsizetype wordImageBytes() const { return words_.bytes(); }

  private:
    struct tglyph {
        quint32 index = 0;
        qint32 advance = 0;  // 1/64 pixel
        quint8 face = 0;     // 0 own face, 1 fallback
        bool known = false;
    };
    const tglyph& glyph(char16_t c);
    tglyph lookUp(char16_t c);
    const QRawFont& fallback();

    QFont font_;
    QRawFont raw_;
    QRawFont fallback_;
    bool fallbackMade_ = false;
    int pixelSize_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int underlineOffset_ = 0;
    int underlineSize_ = 0;
    int strikeOutPos_ = 0;
    // Glyphs by character: 256 pages of 256, each made on first use.
    std::array<std::unique_ptr<std::array<tglyph, 256>>, 256> pages_;
    // Scratch arrays of draw().
    std::vector<quint32> indexes_;
    std::vector<QPointF> positions_;
    twordimages words_;
    // The coverage of a glyph as the painter draws it at a whole pixel (0 to 255 a pixel, rows
    // of width), its top-left corner at (dx, dy) from the glyph's origin; empty for a glyph
    // without ink. By face and glyph index, made on first use.
    struct tglyphmask {
        int width = 0;
        int height = 0;
        int dx = 0;
        int dy = 0;
        std::vector<quint8> coverage;
    };
    const tglyphmask& maskOf(quint8 faceIndex, quint32 index);
    std::unordered_map<quint64, tglyphmask> masks_;
    struct tplacedmask {
        const tglyphmask* mask;
        int x;
    };
    std::vector<tplacedmask> placed_;  // scratch of makeWordImage()
    bool wordImagesChecked_ = false;
    bool wordImagesMatch_ = false;
    twordimage makeWordImage(const QChar* text, qsizetype count, QRgb colour);
};

// The fonts of one device resolution and zoom, made on first use and kept: a typeface by font
// number, 10 pt scaled by the zoom, two thirds of that for scripts and note marks.
class tfontcache {
  public:
    // dpiY: the device's vertical resolution; zoom in percent; textFont as typefaceName takes
    // it.
    tfontcache(int dpiY, int zoom, const QString& textFont);

    int zoom() const { return zoom_; }
    int dpiY() const { return dpiY_; }
    // The full character height: px(200 twips) at the vertical resolution and zoom.
    int fullPixelSize() const { return fullSize_; }
    // The font of font number fontNo, bold and italic as asked; small for scripts and note
    // marks. The reference stays valid as long as the cache.
    trunfont& font(quint8 fontNo, bool bold, bool italic, bool small);

  private:
    // Fonts by font number (8 bits), bold, italic and small: a table looked up directly, since
    // every piece of every line asks for its font.
    static constexpr size_t kFontSlots = 0x800;

    int dpiY_;
    int zoom_;
    QString textFont_;
    int fullSize_;
    std::vector<std::unique_ptr<trunfont>> fonts_;
};

}  // namespace kodex::viewer
