// Painting lines, rows and the gutter.
#include "viewer/renderer.h"

#include <QPainter>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>

#include "core/config.h"

namespace kodex::viewer {

// Only a pointer to layout is kept, so the layout must outlive the renderer.
trenderer::trenderer(tlayout& layout) : layout_(&layout) {}

// Returns the batch for this font and colour, then a batch whose font is null, and only then a new
// one. A reference returned here is valid only until a later call appends to batches_.
tglyphbatch& trenderer::batchFor(trunfont& font, const QColor& colour) {
    for (tglyphbatch& batch : batches_)
        if (batch.font == &font && batch.colour == colour) return batch;
    for (tglyphbatch& batch : batches_) {
        if (batch.font == nullptr) {
            batch.colour = colour;
            batch.font = &font;
            return batch;
        }
    }
    batches_.emplace_back();
    batches_.back().colour = colour;
    batches_.back().font = &font;
    return batches_.back();
}

void trenderer::flushGlyphs(QPainter& painter) {
    for (tglyphbatch& batch : batches_) batch.flush(painter);
    // Word images are drawn after all glyph batches, in the order they were queued, and the queue
    // is then emptied.
    for (const tplacedword& word : words_) painter.drawImage(word.at, word.image);
    words_.clear();
}

namespace {

// Whether word images stand in for glyphs on what painter paints: pixels one to one on a
// raster device, antialiased text (the images are), drawn over what is there at full opacity.
bool takesWordImages(QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    // Any scaling, rotation, non-raster engine (a printer, for example), missing text
    // antialiasing, other composition or partial opacity makes this false, and glyphs then go
    // through the batches.
    return engine != nullptr && engine->type() == QPaintEngine::Raster &&
           painter.testRenderHint(QPainter::TextAntialiasing) &&
           painter.deviceTransform().type() <= QTransform::TxTranslate &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.opacity() == 1.0;
}

}  // namespace

// An index outside the provisions, such as -1 or any index when there are none, gets the in-force
// colour.
QColor trenderer::provisionBackground(qint32 provision) const {
    const auto& provisions = layout_->zone().provisions;
    if (provision < 0 || provision >= qint32(provisions.size()))
        return colorOf(backgroundColor(kBackgroundInForce));
    return colorOf(backgroundColor(provisions[size_t(provision)].bgBrush));
}

QColor trenderer::lastBackground() const {
    return provisionBackground(qint32(layout_->zone().provisions.size()) - 1);
}

// Both ends are inclusive and a negative selectionStart means no selection. With start 10 and end
// 14, positions 10 to 14 are selected.
bool trenderer::selected(qint32 position) const {
    const txzonerec& zone = layout_->zone();
    return options_.selection && zone.selectionStart >= 0 && position >= zone.selectionStart &&
           position <= zone.selectionEnd;
}

// The piece is cut into segments where the hit and selection state stays the same. Each segment
// gets its background, its glyphs (queued as a batch or a word image, drawn later by flushGlyphs)
// and its underline or strike line.
void trenderer::paintPiece(QPainter& painter, const tlinepiece& piece, int x0, int textTop,
                           int bottom, int baseline) {
    tlayout& layout = *layout_;
    txzonerec& zone = layout.zone();
    const bool screen = layout.device().screen;
    // The font first: selecting it settles a suspect link, which may change the run.
    trunfont& font = layout.fontOf(piece.run);
    const trun run = zone.document.runs[size_t(piece.run)];
    const QChar* text = zone.document.text.constData();

    // Where the characters' cell sits: raised text stands with its top a full size above the
    // bottom, everything else on the bottom.
    const int cellBottom =
        layout.raised(run) ? baseline - layout.fonts().fullPixelSize() + font.height() : baseline;
    const int glyphBaseline = cellBottom - font.descent();
    const bool underline = layout.underlined(run);
    const bool strike = (run.style & kStyleStrikeOut) != 0;
    const QColor ink = colorOf(layout.textColor(run));

    // Split at hit marks and the selection's ends (screen only).
    segments_.clear();
    std::vector<tsegment>& segments = segments_;
    // Printing, or no hits and no selection, gives one plain segment over the whole piece.
    if (!screen || (zone.hitMarks.empty() && zone.selectionStart < 0)) {
        segments.push_back({piece.start, piece.end, false, false});
    } else {
        const auto& hits = zone.hitMarks;
        // The marks must be sorted by start. upper_bound finds the first mark that starts after
        // piece.start, and stepping back one gives the last mark starting at or before it, which
        // may still cover it.
        auto hit = std::upper_bound(hits.begin(), hits.end(), piece.start,
                                    [](qint32 p, const thitmark& m) { return p < m.start; });
        if (hit != hits.begin()) --hit;
        qint32 at = piece.start;
        while (at < piece.end) {
            // The state at `at` and the next position where it may change.
            qint32 next = piece.end;
            bool inHit = false;
            if (options_.hits) {
                while (hit != hits.end() && hit->end < at) ++hit;
                // Mark ends are inclusive. For a mark 5..9: at 3 gives a plain segment 3..5, the
                // next at 5 is in the hit up to 10, and at 10 is plain again.
                for (auto h = hit; h != hits.end() && h->start <= at; ++h) {
                    if (h->end >= at) {
                        inHit = true;
                        next = std::min(next, h->end + 1);
                    }
                }
                for (auto h = hit; h != hits.end(); ++h) {
                    if (h->start > at) {
                        next = std::min(next, h->start);
                        break;
                    }
                }
            }
            const bool inSelection = selected(at);
            if (zone.selectionStart > at) next = std::min(next, zone.selectionStart);
            // selectionEnd is inclusive, so the state changes at selectionEnd + 1.
            if (zone.selectionEnd >= at) next = std::min(next, zone.selectionEnd + 1);
            // At least one position is consumed each pass, so the loop always ends.
            next = std::max(next, at + 1);
            segments.push_back({at, next, inHit, inSelection});
            at = next;
        }
    }

    // Spaces of a justified line are drawn wider than their natural width. Positions inside them
    // are scaled: natural 10, width 16 and a prefix of 5 give 8.
    const bool stretched = piece.kind == tlinepiece::spaces && piece.natural != piece.width;
    const auto xOf = [&](qint32 position) {
        // Any position at or past the piece's end maps to its right edge, so the last segment
        // always ends exactly there.
        if (position >= piece.end) return x0 + piece.x + piece.width;
        const int prefix = font.width(text + piece.start, position - piece.start);
        if (stretched && piece.natural > 0)
            return x0 + piece.x + int(qint64(prefix) * piece.width / piece.natural);
        return x0 + piece.x + prefix;
    };
    for (const tsegment& s : segments) {
        const int left = xOf(s.start);
        const int right = xOf(s.end);
        QColor fore = ink;
        // The line's background is painted already; only hits and the selection differ.
        if (s.selected || s.hit) {
            fore = s.selected ? viewercolors::kWhite : viewercolors::kBlack;
            if (right > left)
                painter.fillRect(left, textTop, right - left, bottom - textTop,
                                 s.selected ? viewercolors::kNavy : viewercolors::kHit);
        }
        if (!piece.space) {
            // With no word image, or when none is made for this text, the glyphs are queued in the
            // batch for the font and colour. A word image that is null draws nothing.
            const twordimage* word =
                wordImages_ ? font.wordImage(text + s.start, s.end - s.start, fore.rgb())
                            : nullptr;
            if (word == nullptr)
                font.append(batchFor(font, fore), left, glyphBaseline, text + s.start,
                            s.end - s.start);
            else if (!word->image.isNull())
                words_.push_back({word->image, QPoint(left + word->dx, glyphBaseline + word->dy)});
        }
        if (underline && right > left)
            painter.fillRect(left, cellBottom + font.underlineOffset(), right - left,
                             font.underlineSize(), fore);
        // The strike line is measured from the glyph baseline and the underline from the cell
        // bottom, so raised text keeps its underline on the common bottom.
        if (strike && right > left)
            painter.fillRect(left, glyphBaseline - font.strikeOutPos(), right - left,
                             font.underlineSize(), fore);
    }
}

// Paints the line's background, the selection over the indent, the pieces and the glyphs. It then
// paints the selection after the text, the group band above and the picture.
void trenderer::paintLine(QPainter& painter, const tlineref& ref, int x, int y, bool fillToRight,
                          int rightEdge) {
    tlayout& layout = *layout_;
    txzonerec& zone = layout.zone();
    const tparagraph& paragraph = layout.laidOut(ref.paragraph);
    const tline line = paragraph.lines[size_t(ref.line)];
    const bool screen = layout.device().screen;
    // Decided for each line, because the same renderer paints on screen and on print with
    // different painter states.
    wordImages_ = takesWordImages(painter);

    const int textLeft = x + line.indent;
    const int rightLimit = textLeft + line.avail;
    int shift = 0;
    // shift is used only to place the selection fill before and after the text, since the pieces
    // are already aligned.
    if (line.align == kAlignRight)
        shift = line.avail - line.width;
    else if (line.align == kAlignCenter)
        shift = (line.avail - line.width) / 2;
    // Pieces count from the text's left edge and carry the alignment themselves.
    const int x0 = textLeft;
    const int gapHeight = line.gap ? line.gapHeight : 0;
    const int pictureHeight = line.picture ? line.pictureHeight : 0;
    const int pictureTop = y + gapHeight;
    const int textTop = pictureTop + pictureHeight;
    const int bottom = y + line.height;
    const int baseline = bottom - line.spaceBelow;
    const int fillRight = fillToRight ? std::max(rightEdge, rightLimit) : rightLimit;

    const QColor provisionBack = provisionBackground(paragraph.provision);
    const bool current = options_.currentLine && zone.caretLine.paragraph == ref.paragraph &&
                         zone.caretLine.line == ref.line;
    // The caret's line, when shown, is painted silver in place of the provision's colour.
    const QColor back = current ? viewercolors::kSilver : provisionBack;

    if (screen) {
        // The line's box in its background; the indent, the tab, the rest of the line, hits
        // and the selection paint over it where they differ.
        if (fillRight > x) painter.fillRect(x, textTop, fillRight - x, bottom - textTop, back);
        // The indent is shown selected when the line's first position is selected.
        if (selected(line.start))
            painter.fillRect(x, textTop, std::max(0, x0 + shift - x), bottom - textTop,
                             viewercolors::kNavy);
    }
    int end = x0 + shift;
    layout.forEachPiece(line, [&](const tlinepiece& piece) {
        if (piece.kind == tlinepiece::tab) {
            // A tab is shown selected only when the characters on both sides of it are selected.
            if (screen && piece.width > 0 && selected(piece.start) && selected(piece.start - 1))
                painter.fillRect(x0 + piece.x, textTop, piece.width, bottom - textTop,
                                 viewercolors::kNavy);
        } else {
            paintPiece(painter, piece, x0, textTop, bottom, baseline);
        }
        // end ends at the right edge of the last piece. On a line without pieces it stays at x0 +
        // shift.
        end = x0 + piece.x + piece.width;
    });
    // With deferGlyphs_ set, glyphs of several lines pile up until a caller flushes them once.
    if (!deferGlyphs_) flushGlyphs(painter);
    // The selection runs on to the right edge when the position after the line's end is selected
    // as well.
    if (screen && fillRight > end && selected(line.end + 1))
        painter.fillRect(end, textTop, fillRight - end, bottom - textTop, viewercolors::kNavy);

    if (line.gap) {
        if (screen && fillRight > x) painter.fillRect(x, y, fillRight - x, gapHeight, back);
        // The band: 25 twips high, half the gap below the line's top.
        const int bandTop = y + layout.pxY(kGroupGap / 2);
        const int bandHeight = std::max(1, layout.pxY(25));
        if (rightLimit - 1 > textLeft + 1)
            painter.fillRect(textLeft + 1, bandTop, rightLimit - 1 - (textLeft + 1), bandHeight,
                             viewercolors::kHit);
    }
    if (line.picture && paragraph.bitmap.has_value() && !paragraph.bitmap->isNull()) {
        const QImage& picture = *paragraph.bitmap;
        const tlayoutdevice& device = layout.device();
        const int width =
            int(std::lround(double(picture.width()) * device.dpiX / device.screenDpiX));
        int left = textLeft;
        // Alignment applies only to a picture narrower than the line. A wider one starts at the
        // text's left edge.
        if (width < line.avail) {
            if (paragraph.imageAlign == kAlignRight)
                left += line.avail - width;
            else if (paragraph.imageAlign == kAlignCenter)
                left += (line.avail - width) / 2;
        }
        if (screen) {
            // On screen the strips beside the picture take the provision's colour, never the
            // current-line silver.
            painter.fillRect(x, pictureTop, std::max(0, left - x), pictureHeight, provisionBack);
            if (fillRight > left + width)
                painter.fillRect(left + width, pictureTop, fillRight - (left + width),
                                 pictureHeight, provisionBack);
        }
        painter.drawImage(QRect(left, pictureTop, width, pictureHeight), picture);
    }
}

// A cell with a non-zero span is drawn from its own row. A covered cell (span 0) stands for a cell
// of an earlier row, drawn here only at the top of the painted area. Its shift moves it up by the
// heights of the rows between, so rows 2 and 3 of 30 and 40 give -70 for a cell starting in row 2
// painted from row 4.
std::vector<trenderer::tdrawncell> trenderer::drawnCells(qint16 table, qint16 row, bool atTop) {
    std::vector<tdrawncell> cells;
    const tttable& t = layout_->zone().document.tables[size_t(table)];
    const ttrow& r = t.rows[size_t(row)];
    for (quint8 c = 0; c < r.cells.size(); ++c) {
        const ttcell& cell = r.cells[c];
        if (cell.span != 0) {
            cells.push_back({row, c, 0});
            continue;
        }
        // Origins that are not earlier rows, or not existing cells of that row, are skipped.
        if (!atTop || cell.originRow < 0 || cell.originRow >= row) continue;
        const ttrow& origin = t.rows[size_t(cell.originRow)];
        if (cell.originCell >= origin.cells.size()) continue;
        int shift = 0;
        for (qint16 between = cell.originRow; between < row; ++between)
            shift -= layout_->rowFullHeight(table, between);
        cells.push_back({cell.originRow, cell.originCell, shift});
    }
    return cells;
}

void trenderer::paintRow(QPainter& painter, qint16 table, qint16 row, int left, int top, bool atTop,
                         int rightEdge) {
    tlayout& layout = *layout_;
    const tttable& t = layout.zone().document.tables[size_t(table)];
    const ttrow& r = t.rows[size_t(row)];
    const int height = layout.rowFullHeight(table, row);
    // Only tables at depth 1 paint the provision background around their cells. Nested tables lie
    // on their cell's fill.
    if (layout.device().screen && t.depth == 1) {
        const QColor back = provisionBackground(t.provisionIndex);
        if (row == 0)
            painter.fillRect(left, top, std::max(0, rightEdge - left), layout.pxY(kCellPadding),
                             back);
        // The first row also fills the top padding, so the band beside the cells starts below it.
        const int bandTop = row == 0 ? top + layout.pxY(kCellPadding) : top;
        const int bandHeight = height - (bandTop - top);
        if (!r.cells.empty()) {
            const int firstLeft = left + layout.px(r.cells.front().x);
            if (firstLeft > left)
                painter.fillRect(left, bandTop, firstLeft - left, bandHeight, back);
            const ttcell& last = r.cells.back();
            const int lastRight = left + layout.px(last.x + last.width);
            if (rightEdge > lastRight)
                painter.fillRect(lastRight, bandTop, rightEdge - lastRight, bandHeight, back);
        } else if (rightEdge > left) {
            painter.fillRect(left, bandTop, rightEdge - left, bandHeight, back);
        }
    }
    // Cells go last, so their fills and borders lie over the band.
    for (const tdrawncell& drawn : drawnCells(table, row, atTop))
        paintCell(painter, table, drawn.row, drawn.cell, left, top + drawn.shift);
}

void trenderer::paintCell(QPainter& painter, qint16 table, qint16 row, quint8 cell, int left,
                          int top) {
    tlayout& layout = *layout_;
    const tttable& t = layout.zone().document.tables[size_t(table)];
    const tcellbox box = layout.cellBox(table, row, cell);
    const int boxLeft = left + box.left;
    const int boxRight = left + box.right;
    const int boxTop = top + box.top;
    const int boxBottom = top + box.bottom;
    // The box fill comes before the borders, and the borders before the content, so each lies over
    // the last.
    if (layout.device().screen && t.depth == 1 && boxRight > boxLeft && boxBottom > boxTop)
        painter.fillRect(boxLeft, boxTop, boxRight - boxLeft, boxBottom - boxTop,
                         provisionBackground(t.provisionIndex));
    const QColor ink = viewercolors::kBlack;
    if (box.drawRight)
        painter.fillRect(boxRight - box.borderRight, boxTop, box.borderRight, boxBottom - boxTop,
                         ink);
    if (box.drawBottom)
        painter.fillRect(boxLeft, boxBottom - box.borderBottom, boxRight - boxLeft,
                         box.borderBottom, ink);
    if (box.drawLeft) painter.fillRect(boxLeft, boxTop, box.borderLeft, boxBottom - boxTop, ink);
    if (box.drawTop) painter.fillRect(boxLeft, boxTop, boxRight - boxLeft, box.borderTop, ink);

    const int contentLeft = left + box.contentLeft;
    const int contentTop = top + box.contentTop + box.valignShift;
    layout.forEachCellItem(table, row, cell, [&](const tcellitem& item) {
        // An item with a paragraph is a line. Any other item is a nested table, painted row by row
        // from the item's top, with no right fill and every spanning cell drawn from its own row.
        if (item.line.paragraph >= 0) {
            paintLine(painter, item.line, contentLeft, contentTop + item.y, false, 0);
            return;
        }
        int y = contentTop + item.y;
        const qint16 rows = layout.zone().document.tables[size_t(item.table)].rowCount();
        for (qint16 r = 0; r < rows; ++r) {
            paintRow(painter, item.table, r, contentLeft, y, false, 0);
            y += layout.rowFullHeight(item.table, r);
        }
    });
}

// Marks take slots from the rightmost, slot 3, leftward in the order case law, references, note,
// bookmark, and a missing mark leaves its slot to the next. All four give 3, 2, 1 and 0, while
// references and a note alone give 3 and 2. Slots of absent marks keep the default of tslots.
trenderer::tslots trenderer::markSlots(const tprovisionmarks& marks) {
    tslots slots;
    int referencesSlot = 3;
    if (marks.caseReferred) {
        slots.caseLaw = 3;
        referencesSlot = 2;
    }
    if (marks.referred) slots.references = referencesSlot;
    const int noteSlot = marks.referred ? referencesSlot - 1 : referencesSlot;
    if (marks.note) slots.note = noteSlot;
    const int bookmarkSlot = marks.note ? noteSlot - 1 : noteSlot;
    // A bookmark number outside 0 to 9 gets no slot.
    if (marks.bookmark >= 0 && marks.bookmark <= 9) slots.bookmark = bookmarkSlot;
    return slots;
}

void trenderer::paintGutter(QPainter& painter, int y, int height, const tprovisionmarks* marks) {
    const int w = pictures_.width;
    const QColor first = colorOf(backgroundColor(kBackgroundInForce));
    // Four slots of width w in silver, then three one-pixel lines that separate the gutter from
    // the text.
    painter.fillRect(0, y, 4 * w, height, viewercolors::kSilver);
    painter.fillRect(4 * w, y, 1, height, first);
    painter.fillRect(4 * w + 1, y, 1, height, viewercolors::kSilver);
    painter.fillRect(4 * w + 2, y, 1, height, first);
    if (marks != nullptr) paintMarks(painter, y, *marks);
}

void trenderer::paintMarks(QPainter& painter, int y, const tprovisionmarks& marks) {
    const int w = pictures_.width;
    const tslots slots = markSlots(marks);
    const auto draw = [&](int slot, const QImage& picture) {
        if (slot < 0 || picture.isNull()) return;
        // Each picture is aligned to its slot's right edge: with w 16, slot 2 ends at 48.
        const int right = (slot + 1) * w;
        painter.drawImage(QPoint(right - picture.width(), y), picture);
    };
    // The bookmark picture is indexed only when it has a slot, so its index is within 0 to 9.
    if (slots.bookmark >= 0) draw(slots.bookmark, pictures_.bookmarks[size_t(marks.bookmark)]);
    draw(slots.note, pictures_.note);
    draw(slots.references, pictures_.references);
    draw(slots.caseLaw, pictures_.caseLaw);
}

}  // namespace kodex::viewer
