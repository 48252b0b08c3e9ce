// Lines of paragraphs, table geometry and display units.
#include "viewer/layout.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/helpers.h"

namespace kodex::viewer {

namespace {

// Only U+0020 counts as a space for line breaking and justification; other blank characters are
// treated as text.
constexpr char16_t kSpace = u' ';

// Border widths by type in twips (points x 20): None and Thin 0.5 pt, Thick1 1.5, Thick2 2.25.
int borderTwips(quint8 type) {
    // Any type not listed, including None and Thin, takes the thin width of 10 twips.
    switch (type) {
        case kBorderThick1:
            return 30;
        case kBorderThick2:
            return 45;
        default:
            return 10;
    }
}

// Saturates instead of wrapping when a pixel value is stored in a 16-bit line or row field.
qint16 clamp16(qint64 value) {
    return static_cast<qint16>(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max()));
}

}  // namespace

// Without a device the dpi keep their defaults; a screen dpi of zero or less falls back to the
// device's own, so pictures are then not rescaled.
tlayoutdevice tlayoutdevice::of(const QPaintDevice* device, bool screen, int screenDpiX,
                                int screenDpiY) {
    tlayoutdevice d;
    d.device = device;
    d.screen = screen;
    if (device != nullptr) {
        d.dpiX = device->logicalDpiX();
        d.dpiY = device->logicalDpiY();
    }
    d.screenDpiX = screenDpiX > 0 ? screenDpiX : d.dpiX;
    d.screenDpiY = screenDpiY > 0 ? screenDpiY : d.dpiY;
    return d;
}

tlayout::tlayout(txzonerec& zone, const tlayoutdevice& device, int zoom, int textWidth,
                 const QString& textFont, const tnovelsrule& rule, tlayouthooks hooks)
    : zone_(&zone),
      device_(device),
      zoom_(zoom),
      textWidth_(std::max(0, textWidth)),
      textFont_(textFont),
      rule_(rule),
      hooks_(std::move(hooks)),
      fonts_(device.dpiY, zoom, textFont) {
    // Stamps the zone with this layout's look and drops every cached line list and row height, so
    // nothing laid out under another font or rule is reused.
    forget();
}

void tlayout::setZone(txzonerec& zone, bool forgetCache) {
    zone_ = &zone;
    // Cached layout survives a zone switch only when the zone was last laid out with the same
    // look.
    if (forgetCache || zone.layoutLook != look()) forget();
}

// No cache is dropped: laidOut compares each paragraph's stored width and lays it out again when
// it differs.
void tlayout::setTextWidth(int width) { textWidth_ = std::max(0, width); }

// Only the fonts are rebuilt; paragraphs and rows store the zoom they were laid out at, so they
// are redone lazily.
void tlayout::setZoom(int zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    fonts_ = tfontcache(device_.dpiY, zoom_, textFont_);
}

void tlayout::setTextFont(const QString& textFont) {
    if (textFont == textFont_) return;
    textFont_ = textFont;
    fonts_ = tfontcache(device_.dpiY, zoom_, textFont_);
    // The font is part of the look and not stored per paragraph, so every cached layout must go.
    forget();
}

void tlayout::setNovelsRule(const tnovelsrule& rule) {
    if (rule == rule_) return;
    rule_ = rule;
    // The rule decides which amended runs are bold, which changes text widths.
    forget();
}

QString tlayout::look() const {
    // Key stored in the zone to tell whether its cached layout fits these settings.
    return QStringLiteral("%1|%2|%3").arg(textFont_).arg(rule_.mode).arg(rule_.days);
}

void tlayout::forget() {
    zone_->layoutLook = look();
    for (tparagraph& p : zone_->document.paragraphs) {
        // Null device and zero width and zoom never match a live layout, so the next query lays
        // the paragraph out again; its old lines stay until then.
        p.layoutDc = nullptr;
        p.layoutWidth = 0;
        p.layoutZoom = 0;
    }
    for (tttable& table : zone_->document.tables) {
        for (ttrow& row : table.rows) {
            row.fullDc = row.baseDc = nullptr;
            row.fullZoom = row.baseZoom = 0;
        }
    }
}

int tlayout::px(int twips) const { return twipsToPixels(twips, device_.dpiX, zoom_); }
int tlayout::pxY(int twips) const { return twipsToPixels(twips, device_.dpiY, zoom_); }

// ---- Paragraphs and lines ----

qint32 tlayout::paragraphAt(qint32 position) const {
    const auto& paragraphs = zone_->document.paragraphs;
    const auto after =
        std::upper_bound(paragraphs.begin(), paragraphs.end(), position,
                         [](qint32 p, const tparagraph& paragraph) { return p < paragraph.start; });
    return std::max<qint32>(0, static_cast<qint32>(after - paragraphs.begin()) - 1);
}

// The returned reference points into the paragraph list and holds only while that list is not
// resized.
const tparagraph& tlayout::laidOut(qint32 paragraph) {
    tparagraph& p = zone_->document.paragraphs[static_cast<size_t>(paragraph)];
    if (p.layoutDc != device_.device || p.layoutWidth != quint16(textWidth_) ||
        p.layoutZoom != quint16(zoom_) || p.lines.empty())
        layParagraph(paragraph);
    return p;
}

int tlayout::paragraphWidth(const tparagraph& paragraph) const {
    // A paragraph outside tables, or one whose outerCell is 255, uses the full text width; so does
    // any paragraph whose inner table, row or cell index is out of range.
    if (paragraph.outerTable < 0 || paragraph.outerCell == 255) return textWidth_;
    const auto& tables = zone_->document.tables;
    if (paragraph.innerTable < 0 || paragraph.innerTable >= qint16(tables.size()))
        return textWidth_;
    const tttable& table = tables[size_t(paragraph.innerTable)];
    if (paragraph.innerRow < 0 || paragraph.innerRow >= table.rowCount()) return textWidth_;
    const ttrow& row = table.rows[size_t(paragraph.innerRow)];
    if (paragraph.innerCell >= row.cells.size()) return textWidth_;
    return cellContentWidth(paragraph.innerTable, paragraph.innerRow, paragraph.innerCell);
}

// Breaks one paragraph into lines for the current device, width and zoom and stores them in the
// paragraph together with the keys laidOut checks.
void tlayout::layParagraph(qint32 index) {
    tdocument& doc = zone_->document;
    tparagraph& p = doc.paragraphs[static_cast<size_t>(index)];
    p.layoutDc = device_.device;
    p.layoutWidth = quint16(textWidth_);
    p.layoutZoom = quint16(zoom_);
    // Lines are made in a scratch list and kept at their exact number: a list that grew in
    // steps of 64 in every paragraph would hold most of the memory of a large act's layout.
    std::vector<tline>& lines = scratch_;
    lines.clear();

    const QChar* text = doc.text.constData();
    const qint32 length = doc.textLength();
    // The paragraph runs to the next paragraph's start, clamped to the text length; the last one
    // runs to the end of the text.
    const qint32 paraEnd = index + 1 < doc.paragraphCount()
                               ? std::min(doc.paragraphs[size_t(index) + 1].start, length)
                               : length;
    // A indents the first line, C the later ones, D is kept free on the right, and B is the tab
    // stop.
    const int indentA = px(p.indentA);
    const int indentB = px(p.indentB);
    const int indentC = px(p.indentC);
    const int indentD = px(p.indentD);
    const int w = paragraphWidth(p);
    const auto isSpace = [text](qint32 at) { return text[at].unicode() == kSpace; };
    const auto isBreak = [&doc](qint32 at) { return doc.isParagraphBreak(at); };

    // The tab applies from the first non-space character at or after the stored position.
    qint32 tabChar = -1;
    if (p.tabPos >= 0) {
        tabChar = p.tabPos;
        while (tabChar < length && isSpace(tabChar)) ++tabChar;
    }

    // The provision opens a group of the found-text view at this paragraph.
    bool gap = false;
    if (p.provision >= 0 && p.provision < qint32(zone_->provisions.size())) {
        const tprovision& provision = zone_->provisions[size_t(p.provision)];
        // Only the paragraph at which the group's provision begins gets the gap.
        gap = provision.groupStart && provision.start == p.start;
    }

    qint32 pos = p.start;
    qint32 run = runAt(pos);
    bool first = true;
    // Each pass makes one line; pos then moves to where the next line starts.
    while (true) {
        if (!first) {
            while (pos < paraEnd && isSpace(pos)) ++pos;
            if (pos >= paraEnd || isBreak(pos)) break;
        }
        while (runEnd(run) <= pos) ++run;
        tline line;
        line.start = pos;
        line.paraIndex = index;
        line.runIndex = run;
        line.indent = clamp16(first ? indentA : indentC);
        line.avail = clamp16(w - indentD - line.indent);
        line.align = p.align;
        const int avail = line.avail;
        // A line starts at its first run's size, so a line holding only spaces still has height.
        int height = pxY(doc.runs[size_t(run)].size);

        int width = 0;
        int spaces = 0;
        bool textSeen = false;
        qint32 textEnd = pos;  // after the last character of text on the line
        int widthAtTextEnd = 0;
        int spacesAtTextEnd = 0;
        bool paragraphEnded = false;
        qint32 next = pos;
        while (true) {
            // A paragraph break ends the last line; the break character itself lies on no line.
            if (pos >= paraEnd || isBreak(pos)) {
                paragraphEnded = true;
                break;
            }
            // One group: pieces of one class (spaces or not) up to the next change of class.
            const bool spaceGroup = isSpace(pos);
            const qint32 groupStart = pos;
            int group = 0;
            int groupHeight = 0;
            bool broken = false;
            // A group is split into pieces at run boundaries, because every run may have its own
            // font.
            while (pos < paraEnd && !isBreak(pos) && isSpace(pos) == spaceGroup) {
                while (runEnd(run) <= pos) ++run;
                const qint32 limit = std::min(runEnd(run), paraEnd);
                qint32 pieceEnd = pos + 1;
                while (pieceEnd < limit && isSpace(pieceEnd) == spaceGroup && !isBreak(pieceEnd))
                    ++pieceEnd;
                // The tab jumps to stop B only when the line has not reached it yet; text already
                // past B ignores the tab.
                if (pos == tabChar && width < indentB) {
                    line.tabPos = pos;
                    line.tabX = clamp16(indentB);
                    width = indentB;
                    // Spaces before the tab are swallowed by it; only later ones are inner.
                    spaces = 0;
                }
                // fontOf may also drop a suspect link from the run.
                trunfont& font = fontOf(run);
                const int pieceWidth = font.width(text + pos, pieceEnd - pos);
                groupHeight = std::max(groupHeight, font.height());
                // Only a first word of more than one character is split. Example: with 100 pixels
                // free and a word 250 wide, fitting gives the characters that fit in 100 and the
                // rest starts the next line.
                if (!spaceGroup && !textSeen && pieceEnd - pos > 1 &&
                    width + group + pieceWidth > avail) {
                    // A first word longer than the line is broken after what fits.
                    const qsizetype n =
                        font.fitting(text + pos, pieceEnd - pos, avail - width - group);
                    group += font.width(text + pos, n);
                    pos += qint32(n);
                    broken = true;
                    break;
                }
                group += pieceWidth;
                pos = pieceEnd;
            }
            // A first word that is a single over-wide piece stays whole and overhangs the line.
            if (broken || (width + group > avail && !spaceGroup && !textSeen)) {
                // The first word stays on the line, whole or broken.
                width += group;
                height = std::max(height, groupHeight);
                textEnd = pos;
                widthAtTextEnd = width;
                spacesAtTextEnd = spaces;
                next = pos;
                break;
            }
            // The group that does not fit begins the next line; if it is spaces, the next line
            // skips them.
            if (width + group > avail) {
                // Spaces or a word that does not fit start the next line.
                next = groupStart;
                break;
            }
            width += group;
            height = std::max(height, groupHeight);
            if (spaceGroup) {
                // Leading spaces are not between words: they are not stretched.
                if (textSeen) spaces += group;
            } else {
                textSeen = true;
                // Width, spaces and end are taken at each word end, so trailing spaces count
                // neither in the line width nor among stretchable spaces.
                textEnd = pos;
                widthAtTextEnd = width;
                spacesAtTextEnd = spaces;
            }
        }
        // end is the last text character, inclusive; a line without text gets end = start - 1.
        line.end = textEnd - 1;
        line.width = clamp16(widthAtTextEnd);
        line.spacesWidth = clamp16(spacesAtTextEnd);

        // The height adds gap, picture and space above on the first line and space below on the
        // last; textHeight takes them off again.
        qint64 total = height;
        if (first) {
            if (gap) {
                line.gap = true;
                line.gapHeight = clamp16(pxY(kGroupGap));
                total += line.gapHeight;
            }
            if (p.imageId != -1) {
                // The picture is loaded once per paragraph; a failed load is cached as a null
                // image so the hook is not asked again.
                if (!p.bitmap.has_value()) {
                    std::optional<tpicture> picture;
                    if (hooks_.loadPicture) picture = hooks_.loadPicture(p.imageId);
                    p.bitmap = picture ? picture->bitmap : QImage();
                    if (picture) p.jpeg = picture->jpeg;
                }
                if (!p.bitmap->isNull()) {
                    line.picture = true;
                    // Scales from screen pixels to the device. Example: 100 pixels high with
                    // device dpi 600 and screen dpi 96 gives 625.
                    line.pictureHeight = clamp16(std::llround(double(p.bitmap->height()) *
                                                              device_.dpiY / device_.screenDpiY));
                    total += line.pictureHeight;
                }
            }
            line.spaceAbove = clamp16(pxY(p.spaceBefore));
            total += line.spaceAbove;
        }
        if (paragraphEnded) {
            line.spaceBelow = clamp16(pxY(p.spaceAfter));
            total += line.spaceBelow;
            // The last line of a justified paragraph is not stretched.
            if (line.align == kAlignJustify) line.align = kAlignLeft;
        }
        line.height = clamp16(std::min<qint64>(total, 32767));
        // The scratch list keeps its capacity from paragraph to paragraph and grows by kLineStep
        // when full.
        if (lines.size() == lines.capacity()) lines.reserve(lines.capacity() + kLineStep);
        lines.push_back(line);
        first = false;
        pos = next;
        if (paragraphEnded) break;
    }
    // The paragraph gets an exact-size copy while the scratch list keeps its capacity.
    p.lines.assign(lines.begin(), lines.end());
    p.lineCount = qint32(p.lines.size());
}

tlineref tlayout::lineAt(qint32 position) {
    // Positions outside the text give the default reference.
    if (position < 0 || position >= zone_->document.textLength()) return {};
    const qint32 index = paragraphAt(position);
    const tparagraph& p = laidOut(index);
    const auto after =
        std::upper_bound(p.lines.begin(), p.lines.end(), position,
                         [](qint32 at, const tline& line) { return at < line.start; });
    const qint32 line = std::max<qint32>(0, qint32(after - p.lines.begin()) - 1);
    return {index, line};
}

const tline& tlayout::line(const tlineref& ref) const {
    return zone_->document.paragraphs[size_t(ref.paragraph)].lines[size_t(ref.line)];
}

bool tlayout::validLine(const tlineref& ref) const {
    const auto& paragraphs = zone_->document.paragraphs;
    if (ref.paragraph < 0 || ref.paragraph >= qint32(paragraphs.size()) || ref.line < 0)
        return false;
    return ref.line < qint32(paragraphs[size_t(ref.paragraph)].lines.size());
}

int tlayout::textHeight(const tline& line) const {
    // What remains is the height of the text itself.
    return line.height - line.spaceAbove - line.spaceBelow - (line.gap ? line.gapHeight : 0) -
           (line.picture ? line.pictureHeight : 0);
}

// Walks a laid-out line piece by piece with the same split rules as layParagraph (run edges,
// changes between space and text, the tab), giving each piece its x and its drawn width.
void tlayout::forEachPiece(const tline& line, const std::function<void(const tlinepiece&)>& visit) {
    const tdocument& doc = zone_->document;
    const QChar* text = doc.text.constData();
    int x = 0;
    // Right and centred lines start at the free space's end or middle; the shift also moves the
    // tab stop.
    if (line.align == kAlignRight)
        x = line.avail - line.width;
    else if (line.align == kAlignCenter)
        x = (line.avail - line.width) / 2;
    const int shift = x;
    const bool justify =
        line.align == kAlignJustify && line.spacesWidth > 0 && line.avail > line.width;
    // extra is the total width that the stretched spaces must fill, and natural their own width;
    // both shrink as pieces are handed out.
    qint64 extra = qint64(line.spacesWidth) + line.avail - line.width;
    qint64 natural = line.spacesWidth;
    qint32 pos = line.start;
    qint32 run = line.runIndex;
    bool textSeen = false;
    while (pos <= line.end) {
        // The tab is visited as its own zero-length piece covering the gap up to the stop, before
        // the character at tabPos.
        if (pos == line.tabPos) {
            tlinepiece tab;
            tab.kind = tlinepiece::tab;
            tab.start = tab.end = pos;
            tab.run = run;
            tab.x = x;
            tab.width = tab.natural = std::max(0, shift + line.tabX - x);
            visit(tab);
            x = shift + line.tabX;
        }
        while (runEnd(run) <= pos) ++run;
        const bool space = text[pos].unicode() == kSpace;
        const qint32 limit = std::min(runEnd(run), line.end + 1);
        qint32 end = pos + 1;
        while (end < limit && (text[end].unicode() == kSpace) == space && end != line.tabPos) ++end;
        tlinepiece piece;
        piece.start = pos;
        piece.end = end;
        piece.run = run;
        piece.x = x;
        piece.space = space;
        piece.natural = piece.width = fontOf(run).width(text + pos, end - pos);
        // Only spaces after the first text and after the tab are stretched, the same ones
        // layParagraph counted. Example: two space pieces of 10 and 30 pixels of slack give extra
        // 50 and natural 20; the first gets 10 * 50 / 20 = 25, the second 10 * 25 / 10 = 25, so
        // rounding never loses pixels.
        if (space && justify && textSeen && (line.tabPos < 0 || pos > line.tabPos)) {
            piece.kind = tlinepiece::spaces;
            if (natural > 0) {
                piece.width = int(qint64(piece.natural) * extra / natural);
                extra -= piece.width;
                natural -= piece.natural;
            }
        }
        if (!space) textSeen = true;
        visit(piece);
        x += piece.width;
        pos = end;
    }
}

// The x of a character's left edge: the width of the text before it in its piece, scaled when the
// piece was stretched.
int tlayout::xOfPosition(const tline& line, qint32 position) {
    const QChar* text = zone_->document.text.constData();
    int result = -1;
    int last = 0;
    bool firstPiece = true;
    forEachPiece(line, [&](const tlinepiece& piece) {
        if (firstPiece) {
            last = piece.x;
            firstPiece = false;
        }
        if (result >= 0) return;
        if (piece.kind != tlinepiece::tab && position >= piece.start && position < piece.end) {
            const int prefix = fontOf(piece.run).width(text + piece.start, position - piece.start);
            result = piece.x + (piece.natural > 0 && piece.width != piece.natural
                                    ? int(qint64(prefix) * piece.width / piece.natural)
                                    : prefix);
        }
        last = piece.x + piece.width;
    });
    if (result >= 0) return result;
    // A position before the line, or a line with no pieces, lies at the alignment origin; one
    // after the line lies at the right edge of its last piece.
    if (position < line.start || firstPiece) {
        if (line.align == kAlignRight) return line.avail - line.width;
        if (line.align == kAlignCenter) return (line.avail - line.width) / 2;
        return 0;
    }
    return last;
}

// The character under x: left of the line gives its start, past the last piece gives end + 1.
qint32 tlayout::positionAtX(const tline& line, int x) {
    const QChar* text = zone_->document.text.constData();
    qint32 result = -1;
    bool before = false;
    bool firstPiece = true;
    forEachPiece(line, [&](const tlinepiece& piece) {
        if (result >= 0 || before) return;
        if (firstPiece && x < piece.x) {
            before = true;
            return;
        }
        firstPiece = false;
        if (piece.kind == tlinepiece::tab) {
            // The tab's gap belongs to the character after it.
            if (x < piece.x + piece.width) result = piece.start;
            return;
        }
        if (x >= piece.x + piece.width) return;
        trunfont& font = fontOf(piece.run);
        qint64 advance = 0;
        for (qint32 at = piece.start; at < piece.end; ++at) {
            advance += font.advance64(text + at, 1);
            // Advances are summed in 1/64 pixel and rounded to whole pixels, so rounding does not
            // add up over long pieces.
            int right = int((advance + 32) >> 6);
            // A stretched piece scales each character's right edge by the same ratio as in
            // forEachPiece.
            if (piece.natural > 0 && piece.width != piece.natural)
                right = int(qint64(right) * piece.width / piece.natural);
            if (x < piece.x + right) {
                result = at;
                return;
            }
        }
        result = piece.end - 1;
    });
    if (before) return line.start;
    if (result >= 0) return result;
    return line.end + 1;
}

// ---- Runs and fonts ----

qint32 tlayout::runAt(qint32 position) const {
    // Runs must be sorted by start; a position before the first run maps to run 0.
    const auto& runs = zone_->document.runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                        [](qint32 p, const trun& run) { return p < run.start; });
    return std::max<qint32>(0, qint32(after - runs.begin()) - 1);
}

qint32 tlayout::runEnd(qint32 index) const {
    const auto& runs = zone_->document.runs;
    // The last run reaches to the largest position.
    return index + 1 < qint32(runs.size()) ? runs[size_t(index) + 1].start
                                           : std::numeric_limits<qint32>::max();
}

// Amended runs are bold when the rule accepts the zone's date against the validFrom of their
// provision; without a valid provision the zone's own date is used for both.
bool tlayout::boldOf(const trun& run) const {
    if (run.style & kStyleBold) return true;
    if (!run.amended) return false;
    const qint32 paragraph = run.para >= 0 ? run.para : paragraphAt(run.start);
    const qint32 provision = zone_->document.paragraphs[size_t(paragraph)].provision;
    const qint32 validFrom = provision >= 0 && provision < qint32(zone_->provisions.size())
                                 ? zone_->provisions[size_t(provision)].validFrom
                                 : zone_->date;
    return rule_.bold(zone_->date, validFrom);
}

// Asks the hook once whether the run's link holds; a rejected link loses its link number and note
// mark. The suspect flag is cleared in every case.
void tlayout::checkSuspect(trun& run) {
    if (run.linkNo != -1 && hooks_.checkSuspectLink) {
        const qint32 paragraph = run.para >= 0 ? run.para : paragraphAt(run.start);
        const qint32 provision = zone_->document.paragraphs[size_t(paragraph)].provision;
        if (!hooks_.checkSuspectLink(provision, run.linkNo)) {
            run.linkNo = -1;
            run.isNote = 0;
        }
    }
    run.linkSuspect = 0;
}

trunfont& tlayout::fontOf(qint32 runIndex) {
    trun& run = zone_->document.runs[size_t(runIndex)];
    if (run.linkSuspect) checkSuspect(run);
    // Super- and subscript and note marks use the small font.
    const bool small = run.script != kScriptNormal || isNoteMark(run);
    trunfont& font = fonts_.font(run.font, boldOf(run), (run.style & kStyleItalic) != 0, small);
    // The run keeps the underline metrics of its font for later drawing.
    run.underlineOffset = font.underlineOffset();
    run.underlineSize = font.underlineSize();
    return font;
}

bool tlayout::drawnAsLink(const trun& run) const {
    // Links look like links only on screen; in print they keep the run's own look.
    return device_.screen && (run.linkNo != -1 || run.fileId != -1);
}

bool tlayout::underlined(const trun& run) const {
    // Note marks drawn as links are not underlined.
    return (run.style & kStyleUnderline) != 0 || (drawnAsLink(run) && !isNoteMark(run));
}

quint32 tlayout::textColor(const trun& run) const {
    // Links on screen get one fixed color in place of the run's own.
    return drawnAsLink(run) ? 0xFF0000u : run.color;
}

// ---- Tables ----

int tlayout::borderWidthX(quint8 type) const { return std::max(1, px(borderTwips(type))); }
// A border is at least one pixel however small the zoom.
int tlayout::borderWidthY(quint8 type) const { return std::max(1, pxY(borderTwips(type))); }

int tlayout::cellContentWidth(qint16 table, qint16 row, quint8 cell) const {
    const ttcell& c = zone_->document.tables[size_t(table)].rows[size_t(row)].cells[cell];
    // Both edges are converted separately, so neighbouring cells meet without rounding gaps; the
    // left border is taken off only in the first cell, because the others start at their
    // neighbour's right border.
    int width =
        px(c.x + c.width) - px(c.x) - 2 * px(kCellPadding) - borderWidthX(c.border[ttcell::kRight]);
    if (cell == 0) width -= borderWidthX(c.border[ttcell::kLeft]);
    return width;
}

// A cell's text ends where the next cell in reading order with a later start begins, skipping
// cells with no or the same start; the last cell ends at the table's end.
qint32 tlayout::cellEnd(qint16 table, qint16 row, quint8 cell) const {
    const tttable& t = zone_->document.tables[size_t(table)];
    const qint32 start = t.rows[size_t(row)].cells[cell].start;
    size_t c = size_t(cell) + 1;
    for (size_t r = size_t(row); r < t.rows.size(); ++r, c = 0) {
        for (; c < t.rows[r].cells.size(); ++c) {
            const qint32 next = t.rows[r].cells[c].start;
            if (next > start) return next;
        }
    }
    return t.endPos;
}

// Climbs from the paragraph's innermost table through parent links until reaching a child of
// table; a table that is its own parent ends the climb with -1.
qint16 tlayout::childTableOf(qint16 table, qint32 paragraph) const {
    const auto& tables = zone_->document.tables;
    qint16 n = zone_->document.paragraphs[size_t(paragraph)].innerTable;
    while (n >= 0 && n < qint16(tables.size()) && tables[size_t(n)].parentTable != table) {
        if (tables[size_t(n)].parentTable == n) return -1;
        n = tables[size_t(n)].parentTable;
    }
    return n >= 0 && n < qint16(tables.size()) ? n : -1;
}

// Visits what fills a cell top to bottom, with y from the cell's content top: every line of
// paragraphs that lie directly in this table, and each nested table once as a whole.
void tlayout::forEachCellItem(qint16 table, qint16 row, quint8 cell,
                              const std::function<void(const tcellitem&)>& visit) {
    const tdocument& doc = zone_->document;
    const ttcell& c = doc.tables[size_t(table)].rows[size_t(row)].cells[cell];
    // Cells without text or covered by a span contribute nothing.
    if (c.start < 0 || c.span == 0) return;
    const qint32 end = cellEnd(table, row, cell);
    qint32 p = paragraphAt(c.start);
    int y = 0;
    while (p < doc.paragraphCount() && doc.paragraphs[size_t(p)].start < end) {
        const tparagraph& para = doc.paragraphs[size_t(p)];
        if (para.outerTable >= 0 && para.innerTable == table) {
            const tparagraph& laid = laidOut(p);
            for (qint32 i = 0; i < qint32(laid.lines.size()); ++i) {
                tcellitem item;
                item.line = {p, i};
                item.y = y;
                item.height = laid.lines[size_t(i)].height;
                visit(item);
                y += item.height;
            }
            ++p;
            continue;
        }
        const qint16 nested = childTableOf(table, p);
        if (nested < 0) {
            ++p;
            continue;
        }
        tcellitem item;
        item.table = nested;
        item.y = y;
        item.height = tableHeight(nested);
        visit(item);
        y += item.height;
        const qint32 after = paragraphAt(doc.tables[size_t(nested)].endPos);
        // After a nested table the walk goes on at the paragraph holding its end, or past all
        // paragraphs if the table runs to the end of the text; p + 1 makes it always advance.
        p = doc.tables[size_t(nested)].endPos >= doc.textLength() ? doc.paragraphCount()
                                                                  : std::max(p + 1, after);
    }
}

// Goes outward from the paragraph's innermost cell; every covered cell (span 0) containing
// position overwrites the range, so the outermost such cell wins. Empty when none does.
std::optional<std::pair<qint32, qint32>> tlayout::coveredCellRange(qint32 position) const {
    const tdocument& doc = zone_->document;
    if (position < 0 || position >= doc.textLength() || doc.paragraphCount() == 0) return {};
    const tparagraph& p = doc.paragraphs[size_t(paragraphAt(position))];
    if (p.outerTable < 0) return {};
    std::optional<std::pair<qint32, qint32>> range;
    qint16 table = p.innerTable;
    qint16 row = p.innerRow;
    quint8 cell = p.innerCell;
    // From the innermost cell outwards; a bounded walk, since damaged data may loop.
    for (int depth = 0; depth <= kMaxTables && table >= 0 && table < doc.tableCount(); ++depth) {
        const tttable& t = doc.tables[size_t(table)];
        if (row < 0 || row >= t.rowCount() || cell >= t.rows[size_t(row)].cells.size()) break;
        const ttcell& c = t.rows[size_t(row)].cells[cell];
        if (c.span == 0 && c.start >= 0 && c.start <= position) {
            const qint32 end = cellEnd(table, row, cell);
            if (position < end) range = std::make_pair(c.start, end);
        }
        if (t.parentTable == table) break;
        const qint16 parent = t.parentTable;
        row = t.parentRow;
        cell = t.parentCell;
        table = parent;
    }
    return range;
}

// The full row heights already carry any overflow of spanning cells.
int tlayout::tableHeight(qint16 table) {
    int height = 0;
    const qint16 rows = zone_->document.tables[size_t(table)].rowCount();
    for (qint16 r = 0; r < rows; ++r) height += rowFullHeight(table, r);
    return height;
}

// Content plus padding above and below and the bottom border; the first row also gets extra top
// padding and its top border. A covered cell is 0 high.
int tlayout::cellContentHeight(qint16 table, qint16 row, quint8 cell) {
    const ttcell& c = zone_->document.tables[size_t(table)].rows[size_t(row)].cells[cell];
    if (c.span == 0) return 0;
    int height = 0;
    forEachCellItem(table, row, cell, [&height](const tcellitem& item) { height += item.height; });
    height += 2 * pxY(kCellPadding) + borderWidthY(c.border[ttcell::kBottom]);
    if (row == 0) height += pxY(kCellPadding) + borderWidthY(c.border[ttcell::kTop]);
    return height;
}

// Tallest cell that spans only this row; cached per device and zoom, and never for a null device.
int tlayout::rowBaseHeight(qint16 table, qint16 row) {
    ttrow* r = &zone_->document.tables[size_t(table)].rows[size_t(row)];
    if (r->baseDc == device_.device && r->baseZoom == zoom_ && r->baseDc != nullptr)
        return r->baseHeight;
    int height = 0;
    for (quint8 c = 0; c < r->cells.size(); ++c) {
        if (r->cells[c].span != 1) continue;
        height = std::max(height, cellContentHeight(table, row, c));
        r = &zone_->document.tables[size_t(table)].rows[size_t(row)];
    }
    r->baseHeight = height;
    r->baseDc = device_.device;
    r->baseZoom = zoom_;
    return height;
}

// The base height plus what a cell spanning several rows still lacks. Example: a cell 100 high
// over rows of base 30 and 40 adds 30 to this first row.
int tlayout::rowFullHeight(qint16 table, qint16 row) {
    ttrow* r = &zone_->document.tables[size_t(table)].rows[size_t(row)];
    if (r->fullDc == device_.device && r->fullZoom == zoom_ && r->fullDc != nullptr)
        return r->fullHeight;
    const int base = rowBaseHeight(table, row);
    int excess = 0;
    if (r->hasSpan) {
        const qint16 rows = zone_->document.tables[size_t(table)].rowCount();
        const size_t cells = r->cells.size();
        for (quint8 c = 0; c < cells; ++c) {
            const qint16 span =
                zone_->document.tables[size_t(table)].rows[size_t(row)].cells[c].span;
            if (span <= 1) continue;
            int spanned = 0;
            for (qint16 s = row; s < rows && s < row + span; ++s)
                spanned += rowBaseHeight(table, s);
            // Rows past the end of the table are left out of the sum, so a span beyond it adds all
            // the overflow to this row.
            excess = std::max(excess, cellContentHeight(table, row, c) - spanned);
        }
        r = &zone_->document.tables[size_t(table)].rows[size_t(row)];
    }
    r->fullHeight = base + excess;
    r->fullDc = device_.device;
    r->fullZoom = zoom_;
    return r->fullHeight;
}

int tlayout::cellFullHeight(qint16 table, qint16 row, quint8 cell) {
    const tttable& t = zone_->document.tables[size_t(table)];
    const qint16 span = t.rows[size_t(row)].cells[cell].span;
    int height = 0;
    // A covered cell, span 0, gets height 0.
    for (qint16 s = row; s < t.rowCount() && s < row + span; ++s) height += rowFullHeight(table, s);
    return height;
}

tcellbox tlayout::cellBox(qint16 table, qint16 row, quint8 cell) {
    const ttcell c = zone_->document.tables[size_t(table)].rows[size_t(row)].cells[cell];
    tcellbox box;
    box.left = px(c.x);
    box.right = px(c.x + c.width);
    // Only the first row has padding above its top border, as in cellContentHeight.
    box.top = row == 0 ? pxY(kCellPadding) : 0;
    box.bottom = cellFullHeight(table, row, cell);
    box.borderRight = borderWidthX(c.border[ttcell::kRight]);
    box.drawRight = borderDrawn(c.border[ttcell::kRight]);
    box.borderBottom = borderWidthY(c.border[ttcell::kBottom]);
    box.drawBottom = borderDrawn(c.border[ttcell::kBottom]);
    if (cell == 0) {
        box.borderLeft = borderWidthX(c.border[ttcell::kLeft]);
        box.drawLeft = borderDrawn(c.border[ttcell::kLeft]);
    }
    if (row == 0) {
        box.borderTop = borderWidthY(c.border[ttcell::kTop]);
        box.drawTop = borderDrawn(c.border[ttcell::kTop]);
    }
    box.contentLeft = box.left + box.borderLeft + px(kCellPadding);
    box.contentWidth = cellContentWidth(table, row, cell);
    box.contentTop = box.top + box.borderTop + pxY(kCellPadding);
    box.contentHeight = cellContentHeight(table, row, cell);
    // The free space below the content moves middle-aligned content down by half, bottom-aligned
    // by all.
    const int spare = std::max(0, box.bottom - box.contentHeight);
    if (c.valign == kValignMiddle)
        box.valignShift = spare / 2;
    else if (c.valign == kValignBottom)
        box.valignShift = spare;
    return box;
}

// ---- Display units ----

bool tlayout::sameUnit(const tunitref& a, const tunitref& b) {
    // A row unit and a line unit are never the same; rows compare by table and row, lines by
    // paragraph and line.
    if (a.table >= 0 || b.table >= 0) return a.table == b.table && a.row == b.row;
    return a.line.paragraph == b.line.paragraph && a.line.line == b.line.line;
}

qint32 tlayout::rowPosition(qint16 table, qint16 row) const {
    const tttable& t = zone_->document.tables[size_t(table)];
    const ttrow& r = t.rows[size_t(row)];
    // A row stands at its first single-span cell with text, else at its last cell with any text.
    for (const ttcell& c : r.cells)
        if (c.span == 1 && c.start >= 0) return c.start;
    for (auto it = r.cells.rbegin(); it != r.cells.rend(); ++it)
        if (it->start >= 0) return it->start;
    // A row of empty cells has no text of its own: it stands at the next row's place.
    return row + 1 < t.rowCount() ? rowPosition(table, qint16(row + 1)) : t.endPos;
}

qint32 tlayout::tableFirstPosition(qint16 table) const {
    const auto& paragraphs = zone_->document.paragraphs;
    // Text of the table before its first row's cell (paragraphs already marked with this outer
    // table) belongs to the table too, so the walk backs up over them.
    qint32 p = paragraphAt(rowPosition(table, 0));
    while (p > 0 && paragraphs[size_t(p) - 1].outerTable == table) --p;
    return paragraphs[size_t(p)].start;
}

tunitref tlayout::unitAt(qint32 position) {
    tunitref unit;
    // Position 0 and positions outside the text give no unit.
    if (position < 1 || position >= zone_->document.textLength()) return unit;
    const qint32 index = paragraphAt(position);
    const tparagraph& p = zone_->document.paragraphs[size_t(index)];
    // Inside a table the whole outer row is one unit, so scrolling moves through outer tables row
    // by row.
    if (p.outerTable >= 0 && p.outerTable < zone_->document.tableCount() && p.outerRow >= 0 &&
        p.outerRow < zone_->document.tables[size_t(p.outerTable)].rowCount()) {
        unit.table = p.outerTable;
        unit.row = p.outerRow;
        unit.position = rowPosition(unit.table, unit.row);
        return unit;
    }
    unit.line = lineAt(position);
    unit.position = line(unit.line).start;
    return unit;
}

tunitref tlayout::firstUnit() { return unitAt(1); }

tunitref tlayout::lastUnit() { return unitAt(zone_->document.textLength() - 1); }

tunitref tlayout::nextUnit(const tunitref& unit) {
    const tdocument& doc = zone_->document;
    tunitref next;
    if (isRow(unit)) {
        const tttable& t = doc.tables[size_t(unit.table)];
        if (unit.row + 1 < t.rowCount()) {
            next.table = unit.table;
            next.row = qint16(unit.row + 1);
            next.position = rowPosition(next.table, next.row);
            return next;
        }
        // After a table's last row comes the unit at the table's end.
        next = unitAt(t.endPos);
    } else if (!isNone(unit)) {
        const tparagraph& p = laidOut(unit.line.paragraph);
        if (unit.line.line + 1 < qint32(p.lines.size())) {
            next.line = {unit.line.paragraph, unit.line.line + 1};
            next.position = p.lines[size_t(next.line.line)].start;
            return next;
        }
        if (unit.line.paragraph + 1 >= doc.paragraphCount()) return {};
        next = unitAt(doc.paragraphs[size_t(unit.line.paragraph) + 1].start);
    }
    // Damaged tables could lead back to where we came from; the walk must always go on.
    if (isNone(next) || sameUnit(next, unit) || next.position < unit.position) return {};
    return next;
}

tunitref tlayout::previousUnit(const tunitref& unit) {
    tunitref previous;
    if (isRow(unit)) {
        if (unit.row > 0) {
            previous.table = unit.table;
            previous.row = qint16(unit.row - 1);
            previous.position = rowPosition(previous.table, previous.row);
            return previous;
        }
        // Before a table's first row comes the unit just before the table's first text.
        previous = unitAt(tableFirstPosition(unit.table) - 1);
    } else if (!isNone(unit)) {
        if (unit.line.line > 0) {
            previous.line = {unit.line.paragraph, unit.line.line - 1};
            previous.position = line(previous.line).start;
            return previous;
        }
        previous = unitAt(zone_->document.paragraphs[size_t(unit.line.paragraph)].start - 1);
    }
    // As in nextUnit, a step that stays or goes the wrong way gives no unit.
    if (isNone(previous) || sameUnit(previous, unit) || previous.position > unit.position)
        return {};
    return previous;
}

int tlayout::unitHeight(const tunitref& unit) {
    if (isRow(unit)) return rowFullHeight(unit.table, unit.row);
    if (isNone(unit)) return 0;
    // Lays the paragraph out first, since caches may have been dropped; a line index beyond its
    // lines gives 0.
    laidOut(unit.line.paragraph);
    return validLine(unit.line) ? line(unit.line).height : 0;
}

qint32 tlayout::unitPosition(const tunitref& unit) {
    if (isRow(unit)) return rowPosition(unit.table, unit.row);
    if (isNone(unit)) return -1;
    laidOut(unit.line.paragraph);
    return validLine(unit.line) ? line(unit.line).start : -1;
}

// Used after layout changes: a row keeps its table and row when they still exist, and a line is
// found again by its start position, since line numbers may have moved.
tunitref tlayout::refresh(const tunitref& unit) {
    if (isNone(unit)) return {};
    if (isRow(unit)) {
        const tdocument& doc = zone_->document;
        if (unit.table < doc.tableCount() && unit.row < doc.tables[size_t(unit.table)].rowCount()) {
            tunitref row = unit;
            row.position = rowPosition(unit.table, unit.row);
            return row;
        }
        return {};
    }
    return unitAt(unit.position);
}

}  // namespace kodex::viewer
