// Images of words drawn once and blended from then on, for one font: a word met again is far
// cheaper to put on a raster device as one image than as its glyphs one by one.
//
// Words are told apart by their characters and colour, through a table of slots by a hash of
// both: meeting a word costs one look at its slot and nothing is allocated for words met once.
// A word gets its image when it is met again (a word met once is cheaper drawn as glyphs);
// then its slot counts how often the image is drawn. Another word wanting the slot takes it
// only when the image has not been drawn more often than the slot was wanted since; so the
// words a text keeps using stay, and those it meets seldom pass through.
//
// When images are made and then seldom drawn (text whose words rarely come back), a word
// must be met more often before it gets one: making an image costs several glyph runs.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace kodex::viewer {

// A word's image: its top-left corner stands at (dx, dy) from the word's origin on its glyphs'
// baseline. A word without ink has a null image.
struct twordimage {
    QImage image;
    int dx = 0;
    int dy = 0;
};

class twordimages {
  public:
    // Shorter and longer words get no image: one or two glyphs draw as fast as an image.
    static constexpr qsizetype kMinChars = 3;
    static constexpr qsizetype kMaxChars = 32;
    // The bytes the images may take; past that the little-used ones are dropped. Little, so
    // that the images drawn stay in the processor's cache beside the painter's glyphs: with
    // more, text of many different words is drawn more slowly than glyph by glyph.
    static constexpr qsizetype kBudget = 1024 * 1024;
    static constexpr size_t kSlots = 1 << 14;

    // Meets the word in colour once more. Its image when it has one; otherwise nullptr, with
    // wanted set when the word has now earned an image (the caller makes it and gives it to
    // keep()).
    const twordimage* meet(const QChar* text, qsizetype count, QRgb colour, bool& wanted);
    // Keeps the image of a word meet() wanted; returns it as kept.
    const twordimage* keep(const QChar* text, qsizetype count, QRgb colour, twordimage image);

    // Times a word is met before its image is made.
    quint32 threshold() const { return threshold_; }
    qsizetype bytes() const { return bytes_; }
    qsizetype images() const { return qsizetype(entries_.size() - free_.size()); }

  private:
    struct tslot {
        quint64 key = 0;   // 0: empty
        quint16 seen = 0;  // meetings before the image
        quint16 uses = 0;  // drawings of the image, less the times other words wanted the slot
        qint32 entry = -1;
    };
    struct tentry {
        QString text;
        QRgb colour = 0;
        twordimage word;
    };
    tslot& slotOf(quint64 key);
    void release(tslot& slot);
    void shrink();
    void adapt();

    std::vector<tslot> slots_;
    std::vector<tentry> entries_;
    std::vector<qint32> free_;
    qsizetype bytes_ = 0;
    // Of the meetings since the last adaptation: images made and images drawn.
    quint32 meetings_ = 0;
    quint32 made_ = 0;
    quint32 drawn_ = 0;
    quint32 threshold_ = 2;
};

}  // namespace kodex::viewer
