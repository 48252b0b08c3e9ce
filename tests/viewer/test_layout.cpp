// Layout and painting on a 96-dpi image: line breaking, justification, the tab, scripts,
// links, spaces, the group gap, pictures, tables with borders and spans, zoom, units, strips,
// scrolling, the gutter and the amended-places rule.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "layouttest.h"
#include "support/guiapp.h"
#include "viewer/formatstream.h"
#include "viewer/gutterpictures.h"
#include "viewer/history.h"
#include "viewer/renderer.h"
#include "viewer/textview.h"
#include "viewer/wordimages.h"

namespace kodex::viewer {
namespace {

using datagen::FormatStream;
using testing::device;
using testing::entry;
using testing::fonts100;
using testing::inkIn;
using testing::tzonebuilder;
using testing::widthOf;

const QString kTimes = QStringLiteral("Times New Roman");

// The width of text measured piece by piece (runs of spaces and of other characters), as the
// layout adds it up.
int piecesWidth(const QString& text) {
    // Adds up the width one run at a time, each run being a stretch of only spaces or only other
    // characters. For "a  b" the runs are "a", "  " and "b", so the result is widthOf("a") +
    // widthOf("  ") + widthOf("b"). The expected widths in the tests below are built this way so
    // that they match the layout's own sums, which can differ from measuring the whole string at
    // once.
    int width = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start + 1;
        // Whether the run that starts here is made of spaces; the inner loop grows the run while
        // each next character is of the same kind.
        const bool space = text.at(start) == u' ';
        while (end < text.size() && (text.at(end) == u' ') == space) ++end;
        // Measures the finished run on its own and moves start past it, so every character falls
        // in exactly one run.
        width += widthOf(text.mid(start, end - start));
        start = end;
    }
    return width;
}

// A layout of zone on image at zoom and text width.
tlayout layoutOf(txzonerec& zone, const QImage& image, int width, int zoom = 100,
                 tlayouthooks hooks = {}) {
    // The text width is passed as the line width. The font is always Times New Roman and the
    // amended-places rule is the default tnovelsrule{}; only the zoom and the hooks change from
    // test to test.
    return tlayout(zone, tlayoutdevice::of(&image, true), zoom, width, kTimes, tnovelsrule{},
                   std::move(hooks));
}

QString lineText(const txzonerec& zone, const tline& line) {
    // line.end is the last character of the line, not one past it, hence the + 1 in the length.
    return zone.document.text.mid(line.start, line.end - line.start + 1);
}

std::vector<QString> lineTexts(tlayout& layout, qint32 paragraph) {
    // Collects the text of every line of one paragraph in order, so a test can compare the whole
    // line breaking with a single EXPECT_EQ.
    std::vector<QString> texts;
    for (const tline& line : layout.laidOut(paragraph).lines)
        texts.push_back(lineText(layout.zone(), line));
    return texts;
}

std::vector<tlinepiece> piecesOf(tlayout& layout, const tline& line) {
    // Gathers the pieces that forEachPiece reports for the line, in the order it visits them, so
    // tests can look at their x, width, natural width and kind.
    std::vector<tlinepiece> pieces;
    layout.forEachPiece(line, [&](const tlinepiece& piece) { pieces.push_back(piece); });
    return pieces;
}

// ---- Lines ----

TEST(Layout, BreaksLinesBetweenWords) {
    // Four words; each case below gives a line width and the lines the layout must produce for
    // that width.
    const QString text = QStringLiteral("alfa beta gama delta");
    struct tcase {
        int width;
        std::vector<QString> lines;
    } cases[] = {
        {piecesWidth(QStringLiteral("alfa beta gama")),
         {QStringLiteral("alfa beta gama"), QStringLiteral("delta")}},
        {piecesWidth(QStringLiteral("alfa beta gama delta")) - 1,
         {QStringLiteral("alfa beta gama"), QStringLiteral("delta")}},
        {piecesWidth(QStringLiteral("alfa beta gama delta")), {text}},
        {std::max({widthOf(QStringLiteral("alfa")), widthOf(QStringLiteral("beta")),
                   widthOf(QStringLiteral("gama")), widthOf(QStringLiteral("delta"))}),
         {QStringLiteral("alfa"), QStringLiteral("beta"), QStringLiteral("gama"),
          QStringLiteral("delta")}},
    };
    // A fresh builder and layout for each case, so the line breaking of one width cannot leak into
    // the next.
    for (const tcase& c : cases) {
        tzonebuilder b;
        b.add(text);
        const QImage image = device(10, 10);
        tlayout layout = layoutOf(b.zone, image, c.width);
        // Paragraph 1 is the text added by b.add; the same index is used for the first added
        // paragraph all through this file.
        EXPECT_EQ(lineTexts(layout, 1), c.lines) << "width " << c.width;
        // Each line after the first starts on its word, the spaces before it skipped.
        for (const tline& line : layout.laidOut(1).lines)
            EXPECT_NE(b.zone.document.text.at(line.start), QChar(u' '));
    }
}

TEST(Layout, BreaksAWordLongerThanTheLineAfterTheLastCharacterThatFits) {
    // One long word with no space in it, so the layout has no place between words to break at and
    // must split the word itself.
    const QString word = QStringLiteral("nejneobhospodařovávatelnějšími");
    // At 60 and 25 pixels the word takes several lines; at 1 pixel no character fits, which must
    // still give one character per line.
    for (const int width : {60, 25, 1}) {
        tzonebuilder b;
        b.add(word);
        const QImage image = device(10, 10);
        tlayout layout = layoutOf(b.zone, image, width);
        const std::vector<QString> lines = lineTexts(layout, 1);
        ASSERT_FALSE(lines.empty());
        QString joined;
        // Gluing the lines back together must give the word exactly: breaking neither drops nor
        // repeats a character.
        for (const QString& line : lines) joined += line;
        EXPECT_EQ(joined, word);
        for (const QString& line : lines) {
            // Checked as ASSERT, since an empty line would make the front() call further down
            // undefined.
            ASSERT_GE(line.size(), 1) << "a line always holds a character";
            // The line fits, or holds a single character; one more character would not fit.
            if (line.size() > 1) {
                EXPECT_LE(widthOf(line), width);
            }
        }
        // Each line but the last is as long as it can be: adding the first character of the next
        // line to it would pass the width.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_GT(widthOf(lines[i] + lines[i + 1].front()), width) << "width " << width;
        if (width == 1) {
            // At width 1 every character takes its own line, so the count of lines equals the
            // length of the word.
            EXPECT_EQ(lines.size(), size_t(word.size()));
        }
    }
}

TEST(Layout, LineFieldsOfAParagraphWithIndentsAndSpaces) {
    // HINDENT_A 720, HINDENT_C 360, HINDENT_D 144, VINDENT_BEFORE 240, VINDENT_AFTER 120.
    FormatStream f;
    // The indents are in twips, 1440 to the inch, on a 96-dpi image: 720 gives 48 pixels for the
    // first line and 360 gives 24 for the lines after it. The value given for kIndentD is not
    // checked below.
    f.at(0).op16(fmt::kIndentA, 720).op16(fmt::kIndentC, 360).op16(fmt::kIndentD, 144);
    // 240 twips before the paragraph is 16 pixels and 120 after it is 8; the first line carries
    // the space above and the last line the space below.
    f.op16(fmt::kSpaceBefore, 240).op16(fmt::kSpaceAfter, 120);
    tzonebuilder b;
    b.add(QStringLiteral("jedna dva tři čtyři pět šest sedm osm"), f.bytes());
    const QImage image = device(10, 10);
    // A width of 200 pixels is narrow enough for the eight words to take at least two lines, so
    // the first and the last line are distinct.
    tlayout layout = layoutOf(b.zone, image, 200);
    const tparagraph& p = layout.laidOut(1);
    ASSERT_GE(p.lines.size(), 2u);
    const tline& first = p.lines.front();
    const tline& last = p.lines.back();
    // The height of the plain text font at zoom 100; each line height below is this plus the
    // paragraph space the line carries.
    const int textHeight = fonts100().font(0, false, false, false).height();
    EXPECT_EQ(first.indent, 48);
    // avail is the width left for text: the 200-pixel line less 10 pixels and less the line's own
    // indent.
    EXPECT_EQ(first.avail, 200 - 10 - 48);
    EXPECT_EQ(first.spaceAbove, 16);
    EXPECT_EQ(first.height, textHeight + 16);
    EXPECT_EQ(last.indent, 24);
    EXPECT_EQ(last.avail, 200 - 10 - 24);
    EXPECT_EQ(last.spaceBelow, 8);
    EXPECT_EQ(last.height, textHeight + 8);
    // lineCount mirrors the size of the lines vector.
    EXPECT_EQ(p.lineCount, qint32(p.lines.size()));
    for (const tline& line : p.lines) {
        EXPECT_LE(line.width, line.avail);
        // Every line records the paragraph it belongs to.
        EXPECT_EQ(line.paraIndex, 1);
    }
}

// The stored offset 2 is in the text, the space after "1."; zone positions run one higher, so the
// "t" the tab jumps to is position 4.
TEST(Layout, JumpsToTheTabUnlessTheLineHasPassedIt) {
    // "1. text": HINDENT_B at character 2 (the spaces after it are passed over to "t").
    struct tcase {
        int indentB;
        bool tab;
    } cases[] = {{720, true}, {30, false}};
    // 720 twips puts the tab at 48 pixels, past "1. "; 30 twips is 2 pixels, a spot the line has
    // already passed by the time the tab comes, so no jump is made.
    for (const tcase& c : cases) {
        tzonebuilder b;
        // The entry bytes give the value 720 or 30 as a low byte and a high byte, followed by the
        // text offset 2.
        b.add(QStringLiteral("1. text"),
              entry(0, {fmt::kIndentB, c.indentB & 0xFF, c.indentB >> 8, 2}));
        const QImage image = device(10, 10);
        tlayout layout = layoutOf(b.zone, image, 400);
        const tline& line = layout.laidOut(1).lines.front();
        if (c.tab) {
            // With the jump, "text" begins at the tab's x and the width of the line is the tab's x
            // plus the width of "text".
            EXPECT_EQ(line.tabPos, 4);
            EXPECT_EQ(line.tabX, 48);
            EXPECT_EQ(line.width, 48 + widthOf(QStringLiteral("text")));
            const std::vector<tlinepiece> pieces = piecesOf(layout, line);
            ASSERT_FALSE(pieces.empty());
            // The last piece is "text", standing at the tab's x and starting at position 4.
            EXPECT_EQ(pieces.back().x, 48);
            EXPECT_EQ(pieces.back().start, 4);
        } else {
            // tabPos -1 marks that no tab was taken; the line is then as wide as its runs measured
            // one by one.
            EXPECT_EQ(line.tabPos, -1);
            EXPECT_EQ(line.width, piecesWidth(QStringLiteral("1. text")));
        }
    }
}

// ---- Justification ----

TEST(Layout, JustifiedLinesStretchInnerSpacesAndTheLastLineIsLeftAligned) {
    FormatStream f;
    // Stored alignment 3 is read as kAlignJustify, as the check on line.align below shows.
    f.at(0).align(3);
    tzonebuilder b;
    b.add(QStringLiteral("aa bb cc dd ee ff gg hh ii jj kk ll"), f.bytes());
    const QImage image = device(10, 10);
    // Five pixels of slack over the first five words, so the first line has room to stretch but
    // cannot take the next word.
    const int width = piecesWidth(QStringLiteral("aa bb cc dd ee")) + 5;
    tlayout layout = layoutOf(b.zone, image, width);
    const tparagraph& p = layout.laidOut(1);
    ASSERT_GE(p.lines.size(), 2u);
    // Every line but the last must be justified; the last is checked separately after the loop.
    for (size_t i = 0; i + 1 < p.lines.size(); ++i) {
        const tline& line = p.lines[i];
        EXPECT_EQ(line.align, kAlignJustify);
        const std::vector<tlinepiece> pieces = piecesOf(layout, line);
        ASSERT_FALSE(pieces.empty());
        // The text reaches the right limit exactly; only spaces were stretched.
        EXPECT_EQ(pieces.back().x + pieces.back().width, line.avail);
        // Justification stretches only the spaces between words: the first piece stays at x 0 and
        // every word keeps its natural width.
        EXPECT_EQ(pieces.front().x, 0);
        for (const tlinepiece& piece : pieces) {
            if (piece.space) {
                EXPECT_EQ(piece.kind, tlinepiece::spaces);
            } else {
                EXPECT_EQ(piece.width, piece.natural);
            }
        }
    }
    // The last line of a justified paragraph is left aligned, so all of its pieces keep their
    // natural width.
    const tline& last = p.lines.back();
    EXPECT_EQ(last.align, kAlignLeft);
    for (const tlinepiece& piece : piecesOf(layout, last)) EXPECT_EQ(piece.width, piece.natural);
}

TEST(Layout, AJustifiedLineWithOneWordIsNotStretched) {
    // The first line holds only the long word; it is justified, not the last line, and has no
    // inner space to stretch.
    FormatStream f;
    // Same stored alignment 3 as above, so the paragraph is justified.
    f.at(0).align(3);
    tzonebuilder b;
    b.add(QStringLiteral("Dlouhéslovo krátké"), f.bytes());
    const QImage image = device(10, 10);
    // Ten pixels over the long word leave no room for " krátké", so the first line holds only
    // "Dlouhéslovo".
    tlayout layout = layoutOf(b.zone, image, widthOf(QStringLiteral("Dlouhéslovo")) + 10);
    const tparagraph& p = layout.laidOut(1);
    ASSERT_EQ(p.lines.size(), 2u);
    const tline& first = p.lines.front();
    EXPECT_EQ(first.align, kAlignJustify);
    // spacesWidth is 0 because the line has no space between words; with nothing to share the free
    // width, the word stays at x 0 with its natural width.
    EXPECT_EQ(first.spacesWidth, 0);
    const std::vector<tlinepiece> pieces = piecesOf(layout, first);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces.front().x, 0);
    EXPECT_EQ(pieces.front().width, widthOf(QStringLiteral("Dlouhéslovo")));
}

TEST(Layout, LeadingSpacesAreNotStretched) {
    FormatStream f;
    // Justified again, this time with three spaces before the first word.
    f.at(0).align(3);
    tzonebuilder b;
    b.add(QStringLiteral("   aa bb cc dd ee ff gg hh"), f.bytes());
    const QImage image = device(10, 10);
    // Six pixels of slack over "   aa bb cc" keep those three words on the first line and push
    // "dd" to the next.
    tlayout layout = layoutOf(b.zone, image, piecesWidth(QStringLiteral("   aa bb cc")) + 6);
    const tline& first = layout.laidOut(1).lines.front();
    const std::vector<tlinepiece> pieces = piecesOf(layout, first);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_TRUE(pieces.front().space);
    EXPECT_EQ(pieces.front().width, pieces.front().natural);
    // Only the two spaces between aa, bb and cc count in spacesWidth; the three leading spaces are
    // left out of it and are not stretched, yet the line still reaches avail exactly.
    EXPECT_EQ(first.spacesWidth, 2 * widthOf(QStringLiteral(" ")));
    EXPECT_EQ(pieces.back().x + pieces.back().width, first.avail);
}

// ---- Painting a line ----

// The ink of the pieces of a painted line, by piece.
std::vector<QRect> inkOfPieces(tlayout& layout, const QImage& image, const tline& line, int x) {
    // Only non-space pieces are kept, so the result holds one rectangle per word or script piece,
    // measured over the full height of the image.
    std::vector<QRect> ink;
    layout.forEachPiece(line, [&](const tlinepiece& piece) {
        // The x of a piece is relative to the start of the text, so the paint origin x and the
        // line's indent are added to find it on the image.
        if (!piece.space)
            ink.push_back(
                inkIn(image, QRect(x + line.indent + piece.x, 0, piece.width, image.height())));
    });
    return ink;
}

TEST(Painting, SuperscriptIsRaisedAndSubscriptStaysOnTheBaseline) {
    // "x2 x2 x": the first 2 superscript, the second subscript.
    FormatStream f;
    // Text offsets here: the "2" at offset 1 is superscript and the "2" at offset 4 is subscript,
    // each switched off right after its character.
    f.at(1).op(fmt::kSuperscript);
    f.at(2).op(fmt::kScriptOff);
    f.at(4).op(fmt::kSubscript);
    f.at(5).op(fmt::kScriptOff);
    tzonebuilder b;
    b.add(QStringLiteral("x2 x2 x"), f.bytes());
    QImage image = device(200, 40);
    // Unlike layoutOf, the device is made with false as its second argument, and the line is
    // painted at origin 0,0 with the given width of 200.
    tlayout layout(b.zone, tlayoutdevice::of(&image, false), 100, 200, kTimes, tnovelsrule{});
    trenderer renderer(layout);
    QPainter painter(&image);
    renderer.paintLine(painter, {1, 0}, 0, 0, false, 200);
    painter.end();
    const tline& line = layout.laidOut(1).lines.front();
    // Space pieces are skipped, so the five rectangles are the three x's and the two 2's.
    const std::vector<QRect> ink = inkOfPieces(layout, image, line, 0);
    // Pieces: "x" "2" (sup), "x" "2" (sub), "x".
    ASSERT_EQ(ink.size(), 5u);
    const QRect x = ink[0];
    const QRect sup = ink[1];
    const QRect sub = ink[3];
    // The superscript is drawn in a smaller font than the full-size text.
    EXPECT_LT(sup.height(), fonts100().font(0, false, false, false).height());
    // Raised: the superscript's top stands at the top of the full-size text, well above the x.
    EXPECT_LT(sup.top(), x.top());
    EXPECT_LT(sup.bottom(), x.bottom() - 2);
    // The subscript is smaller but stands on the same line as the x.
    EXPECT_LT(sub.height(), sup.height() + 2);
    EXPECT_NEAR(sub.bottom(), x.bottom(), 1);
    EXPECT_GT(sub.top(), sup.top() + 2);
}

TEST(Painting, ALinkStaysUnderlinedAcrossItsStretchedSpaces) {
    // A justified paragraph whose first line holds a link over "aa bb".
    FormatStream f;
    // A link numbered 7 over text offsets 0 to 4, that is "aa bb", in a justified paragraph.
    f.at(0).align(3).href(7);
    f.at(5).hrefEnd();
    tzonebuilder b;
    b.add(QStringLiteral("aa bb cc dd ee ff gg"), f.bytes());
    QImage image = device(300, 40);
    // One pixel less than "aa bb cc dd ee" pushes "ee" to the next line, so the first line is not
    // the last one and gets justified.
    const int width = piecesWidth(QStringLiteral("aa bb cc dd ee")) - 1;
    tlayout layout = layoutOf(b.zone, image, width);
    trenderer renderer(layout);
    QPainter painter(&image);
    renderer.paintLine(painter, {1, 0}, 0, 0, false, 300);
    painter.end();
    const tline& line = layout.laidOut(1).lines.front();
    ASSERT_EQ(line.align, kAlignJustify);
    tlinepiece space;
    for (const tlinepiece& piece : piecesOf(layout, line))
        if (piece.start == 3) space = piece;
    ASSERT_EQ(space.kind, tlinepiece::spaces);
    ASSERT_GT(space.width, space.natural);
    // The font of the run at that space gives the underline offset used to find the underline row.
    trunfont& font = layout.fontOf(layout.runAt(3));
    // The underline row is the bottom of the text part of the line, its height less the space
    // below, plus the font's underline offset.
    const int underlineY = line.height - line.spaceBelow + font.underlineOffset();
    // Every pixel of the stretched space on that row must be pure blue, so the underline runs
    // across the stretched width, not only the natural one.
    for (int x = space.x; x < space.x + space.width; ++x)
        EXPECT_EQ(image.pixel(x, underlineY), QColor(0, 0, 255).rgb()) << "x " << x;
    // The space after the link is stretched too, but not underlined.
    for (const tlinepiece& piece : piecesOf(layout, line)) {
        // Zone position 6 is the space right after "bb", which lies outside the link.
        if (piece.start != 6) continue;
        EXPECT_NE(image.pixel(piece.x + piece.width / 2, underlineY), QColor(0, 0, 255).rgb());
    }
}

TEST(Painting, WordsDrawnFromTheirImagesLookLikeTheirGlyphs) {
    // Every word once: the first painting draws glyphs, the second the words' images. Plain,
    // bold, a link, a hit, the selection and a character from the fallback face.
    FormatStream f;
    // Bold and a link cover different parts of the line, so the comparison below covers more than
    // one font and the link colour.
    f.at(6).bold();
    f.at(13).boldOff();
    f.at(14).href(7);
    f.at(20).hrefEnd();
    tzonebuilder b;
    b.add(QStringLiteral("Zákon tučně, odkaz § 12 hledané vybrané ≤ Ťj."), f.bytes());
    // A hit mark and a selection are added as well, so the images must also match in those
    // colours.
    b.zone.hitMarks.push_back({24, 31, 1});
    b.zone.selectionStart = 33;
    b.zone.selectionEnd = 39;
    // Each call paints the same single line onto a new image, with the selection flag on, and
    // returns that image.
    const auto paint = [&](trenderer& renderer) {
        QImage image = device(500, 30);
        QPainter painter(&image);
        renderer.paintLine(painter, {1, 0}, 0, 0, true, 500);
        painter.end();
        return image;
    };
    QImage probe = device(500, 30);
    // A width of 480 on a 500-pixel image keeps the whole sentence on one line, which paintLine
    // {1, 0} then covers in full.
    tlayout layout = layoutOf(b.zone, probe, 480);
    ASSERT_EQ(layout.laidOut(1).lines.size(), 1u);
    trenderer renderer(layout);
    trunfont& plain = layout.fontOf(layout.runAt(0));
    // The test only makes sense when the font allows drawing from word images; otherwise it stops
    // here.
    ASSERT_TRUE(plain.wordImagesMatch());
    const QImage glyphs = paint(renderer);
    // After the first painting each word has been met once, so no image has been kept yet.
    EXPECT_EQ(plain.wordImageBytes(), 0);
    const QImage words = paint(renderer);
    // The second painting meets each word again, and by then images are held, for the plain font
    // and also for the bold one.
    EXPECT_GT(plain.wordImageBytes(), 0);
    EXPECT_GT(layout.fontOf(layout.runAt(8)).wordImageBytes(), 0);  // bold
    // worst is the largest difference of any colour channel at any pixel between the glyph
    // painting and the image painting.
    int worst = 0;
    for (int y = 0; y < glyphs.height(); ++y) {
        for (int x = 0; x < glyphs.width(); ++x) {
            const QRgb a = glyphs.pixel(x, y);
            const QRgb c = words.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(c)), std::abs(qGreen(a) - qGreen(c)),
                              std::abs(qBlue(a) - qBlue(c))});
        }
    }
    EXPECT_LE(worst, trunfont::kWordImageTolerance);
    // And there is text to compare.
    EXPECT_FALSE(inkIn(words, QRect(0, 0, 100, 30)).isEmpty());
}

// ---- Word images ----

// A word's image as a font would make it: w x h pixels.
twordimage wordImageOf(int w = 20, int h = 14) {
    // A plain black image of the given size in premultiplied ARGB, standing for the image a font
    // would render for a word.
    twordimage word;
    word.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    word.image.fill(Qt::black);
    return word;
}

// Meets word once; when it wants an image, keeps one. Returns whether an image came back.
bool meetWord(twordimages& images, const QString& word, QRgb colour = 0xff000000) {
    // meet reports through wanted that the store would like an image for this word; keep then
    // takes one and returns a pointer to it.
    bool wanted = false;
    const twordimage* found = images.meet(word.constData(), word.size(), colour, wanted);
    if (wanted) found = images.keep(word.constData(), word.size(), colour, wordImageOf());
    // true only when meet returned an image without asking for one, that is when the word would be
    // drawn from its image rather than from glyphs.
    return found != nullptr && !wanted;
}

TEST(WordImages, AWordGetsItsImageWhenItComesAgainAndKeepsItWhileOthersPassBy) {
    // A fresh store; the order of the calls below matters, since each meeting changes what the
    // next one returns.
    twordimages images;
    // The word met on the first three calls, which then keeps coming back during the rest of the
    // test.
    const QString often = QStringLiteral("ustanovení");
    EXPECT_FALSE(meetWord(images, often));  // met once: glyphs
    EXPECT_FALSE(meetWord(images, often));  // met again: the image is made
    EXPECT_TRUE(meetWord(images, often));   // and drawn from now on
    // The same characters in another colour are another word.
    EXPECT_FALSE(meetWord(images, often, 0xffffffff));
    EXPECT_FALSE(meetWord(images, QStringLiteral("a")));  // a single character: glyphs always
    EXPECT_FALSE(meetWord(images, QStringLiteral("a")));
    EXPECT_FALSE(meetWord(images, QStringLiteral("a")));
    // Fifty more meetings keep the word in steady use before the flood of words that are each met
    // once.
    for (int i = 0; i < 50; ++i) meetWord(images, often);
    // A hundred thousand words met once go through the slots; the word in use stays.
    for (int i = 0; i < 100000; ++i) meetWord(images, QStringLiteral("slovo%1").arg(i));
    // Starts true so that the check below proves meet cleared it; the word still has its image,
    // and no new one is wanted.
    bool wanted = true;
    EXPECT_NE(images.meet(often.constData(), often.size(), 0xff000000, wanted), nullptr);
    EXPECT_FALSE(wanted);
}

TEST(WordImages, StayWithinTheBudgetAndWaitLongerWhenImagesAreNotDrawnAgain) {
    // A fresh store with the budget of bytes it must stay within.
    twordimages images;
    // Every word met exactly twice: each gets an image that is never drawn.
    for (int i = 0; i < 40000; ++i) {
        const QString word = QStringLiteral("w%1").arg(i);
        meetWord(images, word);
        meetWord(images, word);
        // Checked after every word: the bytes held never pass kBudget, however many images are
        // made.
        ASSERT_LE(images.bytes(), twordimages::kBudget);
    }
    // Images made and never drawn raise the number of meetings a word needs before it gets one
    // above the starting two, while some images are still held.
    EXPECT_GT(images.threshold(), 2u);
    EXPECT_GT(images.images(), 0);
}

TEST(Painting, TheGroupGapCarriesTheBand) {
    // The first paragraph starts no group; the second is added with true as the third argument,
    // and it is the one whose first line gets the gap.
    tzonebuilder b;
    b.add(QStringLiteral("první"));
    b.add(QStringLiteral("druhá skupina"), QByteArray(), true);
    QImage image = device(300, 80);
    tlayout layout = layoutOf(b.zone, image, 250);
    trenderer renderer(layout);
    // The second paragraph is found from the start of the second provision, as the layout numbers
    // it.
    const qint32 second = layout.paragraphAt(b.zone.provisions[1].start);
    const tline& line = layout.laidOut(second).lines.front();
    EXPECT_TRUE(line.gap);
    // The gap is 13 pixels at zoom 100, and the line's height is the gap plus one line of plain
    // text.
    EXPECT_EQ(line.gapHeight, 13);
    EXPECT_EQ(line.height, 13 + fonts100().font(0, false, false, false).height());
    // The first paragraph has no gap.
    EXPECT_FALSE(layout.laidOut(1).lines.front().gap);
    QPainter painter(&image);
    renderer.paintLine(painter, {second, 0}, 0, 0, false, 300);
    painter.end();
    // The band: 25 twips (2 pixels) from 5 pt (7 pixels) below the top, inside the text area.
    EXPECT_EQ(image.pixel(100, 7), viewercolors::kHit.rgb());
    EXPECT_EQ(image.pixel(100, 8), viewercolors::kHit.rgb());
    EXPECT_NE(image.pixel(100, 9), viewercolors::kHit.rgb());
    EXPECT_NE(image.pixel(100, 6), viewercolors::kHit.rgb());
}

TEST(Painting, SelectionIsNavyAndHitsHaveTheirColour) {
    // Three words of "slovo": text offsets 0–4, 6–10 and 12–16, that is zone positions 1–5, 7–11
    // and 13–17.
    tzonebuilder b;
    b.add(QStringLiteral("slovo slovo slovo"));
    // A hit over the first word; the selection covers the third word and goes on to 19, past the
    // end of the text.
    b.zone.hitMarks.push_back({1, 5, 1});
    b.zone.selectionStart = 13;
    b.zone.selectionEnd = 19;
    QImage image = device(300, 30);
    tlayout layout = layoutOf(b.zone, image, 250);
    trenderer renderer(layout);
    QPainter painter(&image);
    // The true argument here is the one the other selection tests pass as well, and the navy below
    // shows the selection painted.
    renderer.paintLine(painter, {1, 0}, 0, 0, true, 300);
    painter.end();
    const tline& line = layout.laidOut(1).lines.front();
    // Zone position 1 is the first letter of the hit; zone position 14 lies inside the selected
    // word.
    const int left = layout.xOfPosition(line, 1);
    const int selected = layout.xOfPosition(line, 14);
    EXPECT_EQ(image.pixel(left, 1), viewercolors::kHit.rgb());
    EXPECT_EQ(image.pixel(selected, 1), viewercolors::kNavy.rgb());
    // The selection runs past the line's end: the rest of the line is navy to the edge.
    EXPECT_EQ(image.pixel(290, 1), viewercolors::kNavy.rgb());
}

TEST(Painting, AlignedLinesStandWhereTheirAlignmentPutsThem) {
    // Stored HALIGN 0 left, 1 centred, 2 right; the whole line's box is painted.
    struct tcase {
        // The value written into the format stream.
        int stored;
        // The alignment the layout must report for it.
        quint8 align;
    } cases[] = {{0, kAlignLeft}, {1, kAlignCenter}, {2, kAlignRight}};
    for (const tcase& c : cases) {
        FormatStream f;
        f.at(0).align(quint8(c.stored));
        tzonebuilder b;
        b.add(QStringLiteral("Hlava"), f.bytes());
        QImage image = device(300, 20);
        // A magenta background, so any pixel the painting left untouched still shows it
        // afterwards.
        image.fill(Qt::magenta);
        tlayout layout = layoutOf(b.zone, image, 200);
        trenderer renderer(layout);
        QPainter painter(&image);
        // Painted at x 10, so every expected position below adds 10.
        renderer.paintLine(painter, {1, 0}, 10, 0, true, 300);
        painter.end();
        const tline& line = layout.laidOut(1).lines.front();
        ASSERT_LT(line.height, 20);
        EXPECT_EQ(line.align, c.align);
        // free is the width the text leaves on the line; right alignment shifts by all of it,
        // centring by half, left by none.
        const int free = line.avail - line.width;
        const int shift = c.align == kAlignRight ? free : c.align == kAlignCenter ? free / 2 : 0;
        const QRect ink = inkIn(image, QRect(10, 0, 290, line.height));
        EXPECT_GE(ink.left(), 10 + shift);
        EXPECT_LE(ink.right(), 10 + shift + line.width);
        // The ink may start up to 2 pixels after the shifted start, to allow for the blank edge of
        // the first glyph.
        EXPECT_LE(ink.left(), 10 + shift + 2);
        // From x 10 to the right edge, row 2 has no magenta left, so the whole line box was
        // painted, not only the text.
        for (int x = 10; x < 300; ++x)
            ASSERT_NE(image.pixel(x, 2), QColor(Qt::magenta).rgb()) << "x " << x;
    }
}

// ---- Pictures and zoom ----

TEST(Layout, ZoomDoublesFontsIndentsAndCellsButNotPictures) {
    // A picture paragraph indented by an inch, then a table of one cell 2000 twips wide.
    FormatStream f;
    // 1440 twips is one inch, 96 pixels at zoom 100; the picture with id 5 is on the first
    // paragraph, and "obraz" plus its CR LF end at offset 7, where the table starts.
    f.at(0).op16(fmt::kIndentA, 1440).image(5, 0);
    // The cell is 2000 twips wide, and the table ends at offset 14, after "buňka" and its CR LF.
    f.at(7).op(fmt::kTable).op16(fmt::kCell, 2000);
    f.at(14).op(fmt::kTableEnd);
    // The values read at one zoom: font pixel size, indent, cell width, padding, picture height,
    // and the count of red pixels on a row.
    struct tmeasure {
        int fontSize, indent, cellWidth, padding, pictureHeight, pictureWidthOnPaint;
    };
    // Builds, lays out and paints the same document at the given zoom and returns what it
    // measured.
    const auto measure = [&](int zoom) {
        tzonebuilder b;
        b.add(QStringLiteral("obraz\nbuňka\nkonec"), f.bytes());
        QImage image = device(600, 200);
        tlayouthooks hooks;
        // Only id 5 gets a picture, 30 by 40 pixels and solid red; any other id gets none.
        hooks.loadPicture = [](qint32 id) -> std::optional<tpicture> {
            if (id != 5) return std::nullopt;
            QImage picture(30, 40, QImage::Format_RGB32);
            picture.fill(Qt::red);
            return tpicture{picture, QByteArray()};
        };
        tlayout layout = layoutOf(b.zone, image, 500, zoom, hooks);
        const tline& line = layout.laidOut(1).lines.front();
        EXPECT_TRUE(line.picture);
        trenderer renderer(layout);
        QPainter painter(&image);
        renderer.paintLine(painter, {1, 0}, 0, 0, false, 600);
        painter.end();
        // Red pixels on row 5 count the width of the painted picture, which must stay 30 at both
        // zooms.
        int red = 0;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, 5) == QColor(Qt::red).rgb()) ++red;
        const tcellbox box = layout.cellBox(0, 0, 0);
        return tmeasure{layout.fonts().fullPixelSize(), line.indent,        box.right - box.left,
                        layout.px(kCellPadding),        line.pictureHeight, red};
    };
    const tmeasure at100 = measure(100);
    const tmeasure at200 = measure(200);
    // Zoom 200 doubles the font size and the indent: 96 becomes 192.
    EXPECT_EQ(at100.fontSize, 13);
    EXPECT_EQ(at200.fontSize, 27);
    EXPECT_EQ(at100.indent, 96);
    EXPECT_EQ(at200.indent, 192);
    // 2000 twips is 133.3 pixels at 96 dpi, so 133; at zoom 200 it is 266.7, so 267.
    EXPECT_EQ(at100.cellWidth, 133);
    EXPECT_EQ(at200.cellWidth, 267);
    // kCellPadding gives 1 pixel at zoom 100 and 3 at 200, which fits 1.33 and 2.67 pixels rounded
    // to the nearest.
    EXPECT_EQ(at100.padding, 1);
    EXPECT_EQ(at200.padding, 3);
    // The picture keeps its 40-pixel height at both zooms: zoom does not scale pictures.
    EXPECT_EQ(at100.pictureHeight, 40);
    EXPECT_EQ(at200.pictureHeight, 40);
    EXPECT_EQ(at100.pictureWidthOnPaint, 30);
    EXPECT_EQ(at200.pictureWidthOnPaint, 30);
}

TEST(Layout, APictureIsScaledFromTheScreenToThePrinter) {
    FormatStream f;
    f.at(0).image(5, 0);
    tzonebuilder b;
    b.add(QStringLiteral("obraz"), f.bytes());
    QImage image = device(10, 10);
    // The image is set to 300 dpi, while the layout device is given 96 by 96 as its screen
    // resolution.
    image.setDotsPerMeterX(11811);  // 300 dpi
    image.setDotsPerMeterY(11811);
    tlayouthooks hooks;
    hooks.loadPicture = [](qint32) -> std::optional<tpicture> {
        QImage picture(30, 40, QImage::Format_RGB32);
        return tpicture{picture, QByteArray()};
    };
    tlayout layout(b.zone, tlayoutdevice::of(&image, false, 96, 96), 100, 2000, kTimes,
                   tnovelsrule{}, hooks);
    // The 40-pixel picture from the hook is scaled by 300/96: 40 × 300 / 96 = 125.
    EXPECT_EQ(layout.laidOut(1).lines.front().pictureHeight, 125);
}

// ---- Tables ----

// A table of two columns and three rows whose first cell spans all three rows, then a line.
//   +--------+----+
//   | L1..L6 | B1 |
//   |        +----+
//   |        | B2 |
//   |        +----+
//   |        | B3 |
//   +--------+----+
//   konec
struct tspantable {
    // The zone built with the table; the four positions are filled in by buildSpanTable.
    tzonebuilder b;
    // Zone positions of the three right-hand cells and of the line after the table.
    qint32 cellB1 = 0, cellB2 = 0, cellB3 = 0, after = 0;
};

// The decoded length of text written by the publisher: each '\n' becomes CR LF.
int decoded(const QString& text) { return int(text.size() + text.count(QLatin1Char('\n'))); }

// spanLines gives the number of lines in the tall left cell; the right-hand cells hold one line
// each.
void buildSpanTable(tspantable& t, int spanLines) {
    QString text;
    // With spanLines 8 the text so far is "L1\n" through "L8\n", 24 characters decoded to 32, so
    // B1 starts at offset 32.
    for (int i = 1; i <= spanLines; ++i) text += QStringLiteral("L%1\n").arg(i);
    const int b1 = decoded(text);
    text += QStringLiteral("B1\n");
    const int b2 = decoded(text);
    text += QStringLiteral("B2\n");
    const int b3 = decoded(text);
    text += QStringLiteral("B3\n");
    const int after = decoded(text);
    text += QStringLiteral("konec");
    FormatStream f;
    // The first cell is 1500 twips wide and spans 3 rows.
    f.at(0).op(fmt::kTable).op16(fmt::kCell, 1500).op16(fmt::kCellSpan, 3);
    f.at(b1).op16(fmt::kCell, 1500);
    // Each later row starts with a cell of span 0, the covered place of the tall cell, before its
    // own right-hand cell.
    f.at(b2).op(fmt::kRow).op16(fmt::kCell, 1500).op16(fmt::kCellSpan, 0).op16(fmt::kCell, 1500);
    f.at(b3).op(fmt::kRow).op16(fmt::kCell, 1500).op16(fmt::kCellSpan, 0).op16(fmt::kCell, 1500);
    f.at(after).op(fmt::kTableEnd);
    t.b.add(text, f.bytes());
    // Zone positions are one past the decoded text offsets, as elsewhere in this file.
    t.cellB1 = 1 + b1;
    t.cellB2 = 1 + b2;
    t.cellB3 = 1 + b3;
    t.after = 1 + after;
}

TEST(Tables, ACellSpanningThreeRowsGrowsTheFirstRowByWhatItLacks) {
    tspantable t;
    buildSpanTable(t, 8);
    const txzonerec& zone = t.b.zone;
    // The document must hold one table of three rows, with the cell at row 1, column 0 having row
    // 0 as its origin.
    ASSERT_EQ(zone.document.tableCount(), 1);
    ASSERT_EQ(zone.document.tables[0].rowCount(), 3);
    ASSERT_EQ(zone.document.tables[0].rows[1].cells[0].originRow, 0);
    QImage image = device(400, 400);
    tlayout layout = layoutOf(t.b.zone, image, 380);
    const int line = fonts100().font(0, false, false, false).height();
    // Cell padding in pixels in the vertical direction.
    const int pad = layout.pxY(kCellPadding);
    // A border is 1 pixel wide here.
    const int border = 1;
    // Row 0 carries the table's space and the top border.
    const int base0 = line + 2 * pad + border + pad + border;
    // Rows 1 and 2 hold one line of text plus two paddings and a border.
    const int base1 = line + 2 * pad + border;
    EXPECT_EQ(layout.rowBaseHeight(0, 0), base0);
    EXPECT_EQ(layout.rowBaseHeight(0, 1), base1);
    EXPECT_EQ(layout.rowBaseHeight(0, 2), base1);
    // The tall cell holds eight lines, with the same padding and borders as row 0.
    const int spanning = 8 * line + 2 * pad + border + pad + border;
    EXPECT_EQ(layout.cellContentHeight(0, 0, 0), spanning);
    // Row 0 grows by the height the spanning cell lacks over all three base rows, base0 + 2 ×
    // base1, while rows 1 and 2 keep their base height.
    EXPECT_EQ(layout.rowFullHeight(0, 0), base0 + spanning - (base0 + 2 * base1));
    EXPECT_EQ(layout.rowFullHeight(0, 1), base1);
    EXPECT_EQ(layout.rowFullHeight(0, 2), base1);
    EXPECT_EQ(layout.cellFullHeight(0, 0, 0), spanning);

    // A spanning cell that fits in its rows grows nothing.
    tspantable small;
    buildSpanTable(small, 2);
    tlayout smallLayout = layoutOf(small.b.zone, image, 380);
    // With only two lines the tall cell is no taller than its three rows, so row 0 keeps its base
    // height.
    EXPECT_EQ(smallLayout.rowFullHeight(0, 0), smallLayout.rowBaseHeight(0, 0));
}

TEST(Tables, ASpanningCellWhoseFirstRowScrolledOffStaysVisible) {
    tspantable t;
    buildSpanTable(t, 8);
    QImage image = device(400, 300);
    // A full text view this time: it lays out, places strips and paints, with the gutter to the
    // left of the text.
    ttextview view(t.b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()});
    view.setClientSize(image.size());
    // A unit that is row 1 of table 0, given the position of cell B2.
    tunitref row1;
    row1.table = 0;
    row1.row = 1;
    row1.position = t.cellB2;
    // Row 1 is put at the top of the window, so row 0, where the tall cell starts, lies above the
    // window.
    view.placeTop(row1, 0);
    ASSERT_TRUE(tlayout::isRow(view.strips().front().unit));
    QPainter painter(&image);
    view.paint(painter);
    painter.end();
    // The spanning cell draws itself shifted up by row 0: its left border runs down the rows
    // at the top, and its lines stand above the window's top, the last ones inside.
    const int left = view.gutterWidth();
    // The checks go down the height of rows 1 and 2, every 4 pixels, ending 2 pixels short of it.
    const int rows = view.layout().rowFullHeight(0, 1) + view.layout().rowFullHeight(0, 2);
    for (int y = 0; y < rows - 2; y += 4)
        EXPECT_EQ(image.pixel(left, y), QColor(Qt::black).rgb()) << "y " << y;
    bool lineOfSpanningCell = false;
    // L8 is the last line of the tall cell; its top must be inside the window, at y 0 or below.
    view.forEachVisibleLine([&](const tvisibleline& visible) {
        const QString text = lineText(t.b.zone, view.layout().line(visible.line));
        if (text == QStringLiteral("L8")) lineOfSpanningCell = visible.top >= 0;
    });
    EXPECT_TRUE(lineOfSpanningCell);
}

TEST(Links, ASuspectLinkThatCannotBeFollowedStopsBeingALink) {
    FormatStream f;
    // Link 3 is marked suspect, over the text offsets 0 to 3, "odkaz".
    f.at(0).href(3).op(fmt::kHrefSuspect);
    f.at(4).hrefEnd();
    // The hook answers true, the link is sound, or false, it is not; both answers are run.
    for (const bool sound : {true, false}) {
        tzonebuilder b;
        b.add(QStringLiteral("odkaz a text"), f.bytes());
        QImage image = device(300, 20);
        int checks = 0;
        tlayouthooks hooks;
        // The hook is called for provision 0 and link 3.
        hooks.checkSuspectLink = [&](qint32 provision, qint32 linkNo) {
            ++checks;
            EXPECT_EQ(provision, 0);
            EXPECT_EQ(linkNo, 3);
            return sound;
        };
        tlayout layout = layoutOf(b.zone, image, 280, 100, hooks);
        trenderer renderer(layout);
        QPainter painter(&image);
        renderer.paintLine(painter, {1, 0}, 0, 0, true, 300);
        painter.end();
        // The run at zone position 1, the first letter of "odkaz", is the run that carries the
        // link.
        const trun& run = b.zone.document.runs[size_t(layout.runAt(1))];
        // The hook was asked exactly once, and afterwards the run is no longer marked suspect.
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(run.linkSuspect, 0);
        // A sound link keeps its number; an unsound one gets -1 and stops being a link.
        EXPECT_EQ(run.linkNo, sound ? 3 : -1);
        // Blue ink only for a link.
        bool blue = false;
        // Searches the first 40 by 15 pixels for a strongly blue pixel; only a link is drawn in
        // blue.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 15; ++y)
                if (qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 100) blue = true;
        EXPECT_EQ(blue, sound);
    }
}

TEST(Tables, TheFirstRowStartsTwentyTwipsBelowThePrecedingText) {
    // Run at zoom 100 and at zoom 200, so the padding is checked at 1 pixel and at 3.
    for (const int zoom : {100, 200}) {
        FormatStream f;
        // "předem" and its CR LF end at offset 8, where the table starts; the table ends at 15,
        // after "buňka".
        f.at(8).op(fmt::kTable).op16(fmt::kCell, 2000);
        f.at(15).op(fmt::kTableEnd);
        tzonebuilder b;
        b.add(QStringLiteral("předem\nbuňka\nkonec"), f.bytes());
        QImage image = device(400, 200);
        ttextview view(b.zone, tlayoutdevice::of(&image, true),
                       {zoom, kTimes, tnovelsrule{}, makeGutterPictures()});
        view.setClientSize(image.size());
        QPainter painter(&image);
        view.paint(painter);
        painter.end();
        // At least three strips: the line before the table, the table's row, and the line after
        // it.
        ASSERT_GE(view.strips().size(), 3u);
        EXPECT_FALSE(tlayout::isRow(view.strips()[0].unit));
        ASSERT_TRUE(tlayout::isRow(view.strips()[1].unit));
        const int rowTop = view.strips()[1].y;
        // The space above the first row is kCellPadding, in pixels in the vertical direction at
        // the view's zoom.
        const int space = view.layout().pxY(kCellPadding);
        // The row's strip starts right under the strip of the preceding text, with nothing in
        // between.
        EXPECT_EQ(rowTop, view.strips()[0].height);
        // The x is 1000 twips into the text area, inside the 2000-twip cell.
        const int x = view.gutterWidth() + view.layout().px(1000);
        // No black within the space at the top of the row; the first black pixel, the row's top
        // border, comes right after it.
        for (int y = rowTop; y < rowTop + space; ++y)
            EXPECT_NE(image.pixel(x, y), QColor(Qt::black).rgb()) << "zoom " << zoom;
        EXPECT_EQ(image.pixel(x, rowTop + space), QColor(Qt::black).rgb()) << "zoom " << zoom;
    }
}

TEST(Tables, CellsOwnTheirBordersAndTheTableIndentMovesThem) {
    // Two cells with borders Thick2 on every side, the table indented by 300 twips.
    FormatStream f;
    // The table is indented by 300 twips, 20 pixels; each cell is 1000 twips wide.
    f.at(0).op(fmt::kTable).op16(fmt::kTableIndent, 300).op16(fmt::kCell, 1000);
    f.op32(fmt::kCellBorder, 0x03030303);
    // The second cell starts at offset 4, after "aa" and its CR LF; the table ends at 8.
    f.at(4).op16(fmt::kCell, 1000).op32(fmt::kCellBorder, 0x03030303);
    f.at(8).op(fmt::kTableEnd);
    tzonebuilder b;
    b.add(QStringLiteral("aa\nbb\ncc"), f.bytes());
    QImage image = device(400, 100);
    tlayout layout = layoutOf(b.zone, image, 380);
    const tcellbox first = layout.cellBox(0, 0, 0);
    const tcellbox second = layout.cellBox(0, 0, 1);
    // The first cell starts at the table indent, 20 pixels.
    EXPECT_EQ(first.left, 20);
    EXPECT_EQ(first.right, second.left);
    EXPECT_EQ(first.borderLeft, 3);
    EXPECT_EQ(second.borderLeft, 0);  // the first cell's right border is the shared one
    EXPECT_EQ(first.borderTop, 3);
    EXPECT_EQ(second.borderRight, 3);
    // The first cell's text starts after its left border of 3 and its padding of 1.
    EXPECT_EQ(first.contentLeft, 20 + 3 + 1);
    // Cell edges at 1300 and 2300 twips round to 87 and 153 pixels; the first cell's content is
    // its width less two paddings and its left and right borders.
    EXPECT_EQ(layout.cellContentWidth(0, 0, 0), 87 - 20 - 2 - 3 - 3);
    // The second cell loses no left border, since the first cell's right border is the one they
    // share.
    EXPECT_EQ(layout.cellContentWidth(0, 0, 1), 153 - 87 - 2 - 3);
}

TEST(Tables, NestedTablesCountWithTheirRows) {
    // An outer cell holding a line, a nested table of two rows, and a line.
    FormatStream f;
    // The outer cell is 4000 twips wide and starts at offset 0.
    f.at(0).op(fmt::kTable).op16(fmt::kCell, 4000);
    // The nested table starts at offset 4, at "n1"; its second row starts at 8, at "n2", and it
    // ends at 12, before "o2".
    f.at(4).op(fmt::kTable).op16(fmt::kCell, 1500);
    f.at(8).op(fmt::kRow).op16(fmt::kCell, 1500);
    f.at(12).op(fmt::kTableEnd);
    // The outer table ends at offset 16, before "za".
    f.at(16).op(fmt::kTableEnd);
    tzonebuilder b;
    b.add(QStringLiteral("o1\nn1\nn2\no2\nza"), f.bytes());
    QImage image = device(400, 100);
    tlayout layout = layoutOf(b.zone, image, 380);
    ASSERT_EQ(b.zone.document.tableCount(), 2);
    std::vector<int> kinds;
    int nestedHeight = -1;
    // The outer cell gives three items: a line, then the nested table, then a line; an item with
    // no paragraph stands for the nested table.
    layout.forEachCellItem(0, 0, 0, [&](const tcellitem& item) {
        kinds.push_back(item.line.paragraph >= 0 ? 0 : 1);
        // The nested table's item is as high as its two rows together.
        if (item.table >= 0) nestedHeight = item.height;
    });
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(nestedHeight, layout.rowFullHeight(1, 0) + layout.rowFullHeight(1, 1));
    // The nested cell's lines are broken to its own width.
    const qint32 nested = layout.paragraphAt(5);
    EXPECT_EQ(layout.laidOut(nested).lines.front().avail, layout.cellContentWidth(1, 0, 0));
}

// ---- Units, strips and scrolling ----

TEST(Units, WalkLinesAndRowsBothWays) {
    // "před" | table of two rows | "po".
    FormatStream f;
    // "před" and its CR LF end at offset 6, where the table starts; the second row starts at 10
    // and the table ends at 14.
    f.at(6).op(fmt::kTable).op16(fmt::kCell, 2000);
    f.at(10).op(fmt::kRow).op16(fmt::kCell, 2000);
    f.at(14).op(fmt::kTableEnd);
    tzonebuilder b;
    b.add(QStringLiteral("před\nr0\nr1\npo"), f.bytes());
    QImage image = device(10, 10);
    tlayout layout = layoutOf(b.zone, image, 300);
    std::vector<QString> forward;
    // A row unit is named by its row index and a line unit by its text, so a walk can be compared
    // as plain strings.
    const auto name = [&](const tunitref& u) {
        return tlayout::isRow(u) ? QStringLiteral("row%1").arg(u.row)
                                 : lineText(b.zone, layout.line(u.line));
    };
    // Forward from firstUnit until nextUnit gives none: two lines with the two rows between them.
    for (tunitref u = layout.firstUnit(); !tlayout::isNone(u); u = layout.nextUnit(u))
        forward.push_back(name(u));
    EXPECT_EQ(forward, (std::vector<QString>{QStringLiteral("před"), QStringLiteral("row0"),
                                             QStringLiteral("row1"), QStringLiteral("po")}));
    std::vector<QString> backward;
    // Backward from lastUnit, inserting at the front, must give the same order as the forward
    // walk.
    for (tunitref u = layout.lastUnit(); !tlayout::isNone(u); u = layout.previousUnit(u))
        backward.insert(backward.begin(), name(u));
    EXPECT_EQ(backward, forward);
    // Zone position 0 is the leading character, which is no unit.
    EXPECT_TRUE(tlayout::isNone(layout.unitAt(0)));
    EXPECT_EQ(layout.unitAt(7).row, 0);   // inside "r0"
    EXPECT_EQ(layout.unitAt(12).row, 1);  // inside "r1"
    // Zone position 12 is inside "r1", and the position of that row's unit is 11, the start of
    // "r1".
    EXPECT_EQ(layout.unitPosition(layout.unitAt(12)), 11);
}

// A document of count numbered paragraphs.
void numbered(tzonebuilder& b, int count) {
    // Each paragraph is its own numbered line of text, so units are easy to count.
    QString text;
    for (int i = 1; i <= count; ++i) text += QStringLiteral("Odstavec číslo %1\n").arg(i);
    // Drops the last newline, so the document does not end with an empty paragraph.
    text.chop(1);
    b.add(text);
}

TEST(Strips, CoverTheWindowAndTheScrolledPixels) {
    tzonebuilder b;
    numbered(b, 100);
    QImage image = device(400, 300);
    // A 400 × 300 view with the gutter; one hundred paragraphs fill far more than its height.
    ttextview view(b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()});
    view.setClientSize(image.size());
    // The top is placed on the unit 40 positions into the text, with no scroll and then scrolled
    // down by 7 pixels.
    for (const int scrollY : {0, 7}) {
        view.placeTop(view.layout().unitAt(b.zone.provisions[0].start + 40), scrollY);
        const auto& strips = view.strips();
        ASSERT_FALSE(strips.empty());
        int y = 0;
        // The strips follow one another with no gap or overlap, starting at y 0.
        for (const tscrbuf& strip : strips) {
            EXPECT_EQ(strip.y, y);
            y += strip.height;
        }
        // Together they cover the window's height plus the pixels scrolled, and the last strip
        // starts within that height.
        EXPECT_GE(y, 300 + scrollY);
        EXPECT_LT(strips.back().y, 300 + scrollY);
    }
    // Painting covers every pixel: nothing of the magenta underneath is left.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view.paint(painter);
    painter.end();
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_NE(image.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;
}

TEST(Scrolling, RequestsAtTheFirstAndTheLastUnit) {
    tzonebuilder b;
    numbered(b, 60);
    QImage image = device(400, 200);
    // A 200-pixel window over sixty paragraphs, so the text can scroll both up and down.
    ttextview view(b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()});
    view.setClientSize(image.size());
    tlayout& layout = view.layout();
    const tunitref first = layout.firstUnit();
    const tunitref last = layout.lastUnit();
    // The view keeps its top unit in the zone, where this lambda reads it.
    const auto top = [&] { return b.zone.topUnit; };

    // At the first unit, nothing goes further up.
    for (const tvscroll request : {tvscroll::lineUp, tvscroll::pageUp, tvscroll::top}) {
        view.scrollVertical(request);
        EXPECT_TRUE(tlayout::sameUnit(top(), first));
        EXPECT_EQ(b.zone.scrollY, 0);
    }
    // At the top the vertical thumb stands at 1, its first step.
    EXPECT_EQ(view.verticalThumb(), 1);

    // Line down moves one unit of at most 32 pixels; page down puts the last fully visible
    // strip at the top.
    view.scrollVertical(tvscroll::lineDown);
    EXPECT_TRUE(tlayout::sameUnit(top(), layout.nextUnit(first)));
    view.scrollVertical(tvscroll::lineUp);
    EXPECT_TRUE(tlayout::sameUnit(top(), first));
    // The unit of the last strip that fits fully in the window.
    const tunitref lastVisible = view.strips()[size_t(view.lastFullyVisibleStrip())].unit;
    view.scrollVertical(tvscroll::pageDown);
    EXPECT_TRUE(tlayout::sameUnit(top(), lastVisible));
    view.scrollVertical(tvscroll::pageUp);
    EXPECT_TRUE(tlayout::sameUnit(top(), first));

    // At the bottom the last unit ends at the window's bottom and nothing goes further down.
    view.scrollVertical(tvscroll::bottom);
    // Checks that the last strip shows the last unit and returns where that strip ends in the
    // window, after the scroll is taken away.
    const auto bottomOfLast = [&] {
        const tscrbuf& strip = view.strips().back();
        EXPECT_TRUE(tlayout::sameUnit(strip.unit, last));
        return strip.y + strip.height - b.zone.scrollY;
    };
    EXPECT_EQ(bottomOfLast(), 200);
    // Once at the bottom, the top unit must not change on further scrolling down.
    const tunitref bottomTop = top();
    for (const tvscroll request : {tvscroll::lineDown, tvscroll::pageDown}) {
        view.scrollVertical(request);
        EXPECT_TRUE(tlayout::sameUnit(top(), bottomTop));
        EXPECT_EQ(bottomOfLast(), 200);
    }

    // The thumb: its first step shows the first unit, its last the unit at lastTopPos.
    view.scrollVertical(tvscroll::thumb, kVerticalMaximum);
    // The thumb at its maximum puts the top unit at lastTopPos.
    EXPECT_EQ(top().position, b.zone.lastTopPos);
    EXPECT_EQ(view.verticalThumb(), kVerticalMaximum);
    view.scrollVertical(tvscroll::thumb, 1);
    EXPECT_TRUE(tlayout::sameUnit(top(), first));
    // The wheel: one line per notch.
    view.wheel(-2);
    EXPECT_TRUE(tlayout::sameUnit(top(), layout.nextUnit(layout.nextUnit(first))));
}

TEST(Scrolling, ATallFirstUnitScrollsBackToItsTop) {
    // One paragraph with a picture 100 pixels high.
    FormatStream f;
    // The picture with id 1 is on the first paragraph; the hook gives it 100 pixels of height,
    // taller than the 60-pixel window.
    f.at(0).image(1, 0);
    tzonebuilder b;
    b.add(QStringLiteral("obraz\ntext"), f.bytes());
    QImage image = device(400, 60);
    tlayouthooks hooks;
    hooks.loadPicture = [](qint32) -> std::optional<tpicture> {
        QImage picture(20, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        return tpicture{picture, QByteArray()};
    };
    ttextview view(b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()}, hooks);
    view.setClientSize(image.size());
    // Two line-downs move 32 pixels each within the tall first unit, so scrollY reaches 64.
    view.scrollVertical(tvscroll::lineDown);
    view.scrollVertical(tvscroll::lineDown);
    EXPECT_EQ(b.zone.scrollY, 64);
    // Line-up moves back 32 pixels at a time, down to the unit's top at 0.
    view.scrollVertical(tvscroll::lineUp);
    EXPECT_EQ(b.zone.scrollY, 32);
    view.scrollVertical(tvscroll::lineUp);
    EXPECT_EQ(b.zone.scrollY, 0);
}

TEST(Scrolling, HorizontalStaysWithinTheRange) {
    tzonebuilder b;
    numbered(b, 3);
    QImage image = device(400, 100);
    ttextview view(b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()});
    view.setClientSize(image.size());
    // The furthest scrollX: the horizontal range less the width of the text area.
    const int maximum = kHorizontalRange - view.textAreaWidth();
    // The cases run in order and each starts from the scrollX the one before left.
    struct tcase {
        thscroll request;
        int thumb;
        int expected;
    } cases[] = {
        {thscroll::lineLeft, 0, 0},
        {thscroll::lineRight, 0, 8},
        {thscroll::pageRight, 0, 8 + view.textAreaWidth()},
        {thscroll::thumb, 5000, maximum},
        {thscroll::pageLeft, 0, maximum - view.textAreaWidth()},
        {thscroll::thumb, -3, 0},
    };
    for (const tcase& c : cases) {
        // The lines step 8 pixels, the pages one text-area width, and any thumb beyond the range
        // is clamped to 0 or to the maximum.
        view.scrollHorizontal(c.request, c.thumb);
        EXPECT_EQ(b.zone.scrollX, c.expected);
    }
}

TEST(Points, ThePositionUnderAPointIsTheCharacterDrawnThere) {
    FormatStream f;
    // A justified paragraph, so the x of each position includes the stretched spaces.
    f.at(0).align(3);
    tzonebuilder b;
    b.add(QStringLiteral("aa bb cc dd ee ff gg hh ii jj"), f.bytes());
    QImage image = device(260, 100);
    ttextview view(b.zone, tlayoutdevice::of(&image, true),
                   {100, kTimes, tnovelsrule{}, makeGutterPictures()});
    view.setClientSize(image.size());
    tlayout& layout = view.layout();
    const tline& line = layout.laidOut(1).lines.front();
    // Screen x of the line's start: the gutter plus the line's indent.
    const int left = view.gutterWidth() + line.indent;
    // One pixel right of where each position is drawn, the view must report that same position.
    for (const qint32 position : {1, 2, 3, 4, 6, 9}) {
        const int x = left + layout.xOfPosition(line, position);
        EXPECT_EQ(view.positionAt(QPoint(x + 1, 5)), position) << "position " << position;
    }
    // A click in the middle of a stretched space lands on that space.
    for (const tlinepiece& piece : piecesOf(layout, line)) {
        if (piece.kind != tlinepiece::spaces) continue;
        // The last pixel of the first stretched space still gives the position where that space
        // starts.
        EXPECT_EQ(view.positionAt(QPoint(left + piece.x + piece.width - 1, 5)), piece.start);
        break;
    }
    // setCaretPosition(5, false) returns false here, yet the caret does move to position 5.
    EXPECT_TRUE(view.setCaretPosition(5, false) == false);
    EXPECT_EQ(view.caretPosition(), 5);
    EXPECT_FALSE(view.setCaretPosition(0, false));  // the leading space takes no caret
}

// ---- Gutter and the amended-places rule ----

TEST(Gutter, MarksStandInTheirSlots) {
    // The marks as given, and the slot, from 0 to 3, each mark must get, or -1 when it is not
    // shown.
    struct tcase {
        // Its first value is 4 or -1; with -1 no bookmark is shown.
        tprovisionmarks marks;
        int bookmark, note, references, caseLaw;
    } cases[] = {
        {{-1, false, false, false}, -1, -1, -1, -1}, {{-1, false, true, false}, -1, -1, 3, -1},
        {{-1, false, true, true}, -1, -1, 2, 3},     {{-1, false, false, true}, -1, -1, -1, 3},
        {{-1, true, false, false}, -1, 3, -1, -1},   {{-1, true, true, false}, -1, 2, 3, -1},
        {{4, true, true, true}, 0, 1, 2, 3},         {{4, false, false, false}, 3, -1, -1, -1},
        {{4, false, true, true}, 1, -1, 2, 3},
    };
    // Marks that are present take the slots from the right, in the order bookmark, note,
    // references, case law: a lone mark takes slot 3, two take 2 and 3, all four take 0 to 3.
    for (const tcase& c : cases) {
        const trenderer::tslots slots = trenderer::markSlots(c.marks);
        EXPECT_EQ(slots.bookmark, c.bookmark);
        EXPECT_EQ(slots.note, c.note);
        EXPECT_EQ(slots.references, c.references);
        EXPECT_EQ(slots.caseLaw, c.caseLaw);
    }
}

TEST(Gutter, IsSilverWithItsSeparatorColumns) {
    tzonebuilder b;
    b.add(QStringLiteral("text"));
    QImage image = device(200, 40);
    tlayout layout = layoutOf(b.zone, image, 100);
    trenderer renderer(layout);
    // Gutter pictures made with the argument 12 give a gutter 51 pixels wide.
    renderer.setGutterPictures(makeGutterPictures(12));
    EXPECT_EQ(renderer.gutterWidth(), 51);
    QPainter painter(&image);
    renderer.paintGutter(painter, 0, 40, nullptr);
    painter.end();
    EXPECT_EQ(image.pixel(10, 20), viewercolors::kSilver.rgb());
    // Column 48 and column 50 are white around the silver column 49, and the rest of the gutter is
    // silver.
    EXPECT_EQ(image.pixel(48, 20), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(49, 20), viewercolors::kSilver.rgb());
    EXPECT_EQ(image.pixel(50, 20), QColor(Qt::white).rgb());
}

TEST(Amended, BoldByTheStoredRule) {
    // The viewed day, with each case giving a date the amendment takes effect.
    const qint32 day = 45000;
    struct tcase {
        int mode, days;
        qint32 validFrom;
        bool bold;
    } cases[] = {
        {kNovelsAlwaysBold, 30, day - 1000, true},
        {kNovelsNeverBold, 30, day, false},
        {kNovelsBoldForPeriod, 30, day - 29, true},
        {kNovelsBoldForPeriod, 30, day - 30, false},
        {kNovelsBoldForPeriod, 0, day, false},
        {kNovelsBoldForPeriod, 0, day + 5, true},
        {7, 30, day, false},
    };
    // tnovelsrule{mode, days}.bold(viewedDay, validFrom) says whether the amended places are bold.
    for (const tcase& c : cases)
        EXPECT_EQ((tnovelsrule{c.mode, c.days}.bold(day, c.validFrom)), c.bold)
            << c.mode << " " << c.days << " " << c.validFrom;
}

TEST(Amended, AmendedRunsAreMeasuredInBoldWhenTheRuleSaysSo) {
    FormatStream f;
    // The whole paragraph is marked as amended.
    f.at(0).op(fmt::kNovel);
    for (const bool bold : {true, false}) {
        tzonebuilder b;
        // The amendment takes effect on 45000 and the zone shows 45010, ten days later.
        b.validFrom = 45000;
        b.add(QStringLiteral("změněný text"), f.bytes());
        b.zone.date = 45010;
        QImage image = device(10, 10);
        // A period of 30 days covers those ten days, so the text is bold; a period of 5 does not.
        tlayout layout(b.zone, tlayoutdevice::of(&image, true), 100, 400, kTimes,
                       tnovelsrule{kNovelsBoldForPeriod, bold ? 30 : 5});
        // The line's width is that of its runs measured in the font the rule gives, bold or not.
        EXPECT_EQ(layout.laidOut(1).lines.front().width, widthOf(QStringLiteral("změněný"), bold) +
                                                             widthOf(QStringLiteral(" "), bold) +
                                                             widthOf(QStringLiteral("text"), bold));
    }
}

// A state saved in the history keeps its lines; when it comes back after the bold rule or the
// text font changed, its lines are made again for what the viewer shows now.
TEST(Amended, AStateBackFromTheHistoryIsLaidOutForTheLookChangedWhileItWasAway) {
    FormatStream f;
    f.at(0).op(fmt::kNovel);
    const QString text = QStringLiteral("změněný text");
    // The width of the line with its three runs in normal or bold type; the assertion below makes
    // sure bold really changes it.
    const auto widthIn = [](bool bold) {
        return widthOf(QStringLiteral("změněný"), bold) + widthOf(QStringLiteral(" "), bold) +
               widthOf(QStringLiteral("text"), bold);
    };
    ASSERT_NE(widthIn(true), widthIn(false));
    struct tchange {
        const char* what;
        std::function<void(tlayout&)> apply;
        bool bold;
    };
    // Two changes made while the state is away: the bold rule, and the text font.
    const tchange changes[] = {
        {"normal to bold",
         [](tlayout& l) {
             l.setNovelsRule({kNovelsAlwaysBold, 30});
         },
         true},
        {"another font", [](tlayout& l) { l.setTextFont(QStringLiteral("Arial")); }, false},
    };
    for (const tchange& change : changes) {
        SCOPED_TRACE(change.what);
        tzonebuilder amended;
        amended.add(text, f.bytes());
        tzonebuilder linked;
        linked.add(QStringLiteral("odkazovaný paragraf"));
        QImage image = device(10, 10);
        // A copy of the zone stands for what the viewer shows; the history keeps a copy of it.
        txzonerec current = amended.zone;
        tlayout layout(current, tlayoutdevice::of(&image, true), 100, 400, kTimes,
                       tnovelsrule{kNovelsNeverBold, 30});
        // Laid out first with NeverBold, so the width is the normal one.
        ASSERT_EQ(layout.laidOut(1).lines.front().width, widthIn(false));

        // Following a link saves the state and loads another document into the viewer.
        thistory history;
        history.push(current);
        current = linked.zone;
        // The other document is laid out, and then the change is made while the saved state is
        // away.
        layout.setZone(current, true);
        layout.laidOut(1);
        change.apply(layout);

        // Esc brings the saved state back.
        ASSERT_TRUE(history.back(current));
        layout.setZone(current, false);
        tzonebuilder fresh;
        fresh.add(text, f.bytes());
        // A fresh layout of the same text with the same change made is the reference the returned
        // state must match.
        tlayout expected(fresh.zone, tlayoutdevice::of(&image, true), 100, 400, kTimes,
                         tnovelsrule{kNovelsNeverBold, 30});
        change.apply(expected);
        EXPECT_EQ(layout.laidOut(1).lines.front().width, expected.laidOut(1).lines.front().width);
        // Only the bold change must give the bold width.
        if (change.bold) {
            EXPECT_EQ(layout.laidOut(1).lines.front().width, widthIn(true));
        }
    }
}

}  // namespace
}  // namespace kodex::viewer

// The tests here paint with fonts and QPainter, so they run in a GUI application that this macro
// sets up.
KODEX_GUI_TEST_APPLICATION();
