// Printing through the viewer's layout and renderer.
#include "output/printjob.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

#include "core/helpers.h"
#include "db/firebird.h"
#include "output/export.h"
#include "viewer/labels.h"
#include "viewer/layout.h"
#include "viewer/picture.h"
#include "viewer/renderer.h"
#include "viewer/toc.h"
#include "viewer/zone.h"

namespace kodex::output {

using viewer::tlayout;
using viewer::tunitref;
using viewer::txzonerec;

namespace {

// How many units are printed between two calls of the step callback.
constexpr int kStepUnits = 128;

// Drops the lines of a paragraph that has been printed: the next use lays it out again.
void releaseLines(viewer::tparagraph& paragraph) {
    // Swapping with an empty vector frees the storage itself; clear() would keep the capacity, and
    // memory would then grow with every paragraph printed.
    std::vector<viewer::tline>().swap(paragraph.lines);
    paragraph.lineCount = 0;
    paragraph.layoutDc = nullptr;
}

// Finds the first run starting at or after start by binary search, so runs must be sorted by
// start, then scans runs starting before end. Only runs that begin inside [start, end) count, not
// a run that began earlier and reaches in. Example: runs starting at 10, 50 and 90 with start 40
// and end 90 test only the run at 50.
bool holdsAmendedStart(const txzonerec& zone, qint32 start, qint32 end) {
    const std::vector<viewer::trun>& runs = zone.document.runs;
    auto it = std::lower_bound(runs.begin(), runs.end(), start,
                               [](const viewer::trun& r, qint32 p) { return r.start < p; });
    for (; it != runs.end() && it->start < end; ++it)
        if (it->amended != 0) return true;
    return false;
}

}  // namespace

tprintjob::tprintjob(QPagedPaintDevice& device, QPainter& painter, const QString& textFont,
                     const viewer::tnovelsrule& rule, QPoint offset, tpagesetup setup)
    : device_(&device), painter_(&painter), textFont_(textFont), rule_(rule), setup_(setup) {
    // Margins are turned into device pixels along their own axis and then shifted by the offset,
    // because the painter's origin lies that far from the paper's corner. The text width is a
    // length, so no offset applies: 210 - 20 - 20 = 170 mm.
    dpiX_ = device.logicalDpiX();
    dpiY_ = device.logicalDpiY();
    left_ = std::max(0, mm(setup_.left, false) - offset.x());
    top_ = std::max(0, mm(setup_.top, true) - offset.y());
    headingTop_ = std::max(0, mm(setup_.heading, true) - offset.y());
    bottomLimit_ = std::max(0, mm(setup_.pageHeight - setup_.bottom, true) - offset.y());
    textWidth_ = mm(setup_.pageWidth - setup_.left - setup_.right, false);
    normal_ = QFont(textFont_);
    // A pixel size rather than a point size makes the text follow the device's vertical dpi.
    normal_.setPixelSize(twipsToPixels(viewer::kTextSize, dpiY_, 100));
    heading_ = normal_;
    heading_.setBold(true);
    // Printing starts at the top margin. pages_ starts at 1 because the device already holds its
    // first page.
    y_ = top_;
}

tprintjob::~tprintjob() = default;

viewer::tlayouthooks tprintjob::pictureHooks(db::Transaction& data) {
    viewer::tlayouthooks hooks;
    // The lambda keeps a reference to data, so the transaction must outlive every layout built
    // with these hooks.
    hooks.loadPicture = [&data](qint32 id) -> std::optional<viewer::tpicture> {
        try {
            return viewer::loadPicture(data, id);
        } catch (const db::Error&) {
            // A page cannot stop for a picture: one that cannot be read is left out.
            return std::nullopt;
        }
    };
    return hooks;
}

int tprintjob::mm(double millimetres, bool vertical) const {
    return millimetresToPixels(millimetres, vertical ? dpiY_ : dpiX_);
}

// Measuring on the device gives heights in device pixels, matching the margins.
int tprintjob::lineHeight(const QFont& font) const { return QFontMetrics(font, device_).height(); }

tlayout& tprintjob::layoutFor(txzonerec& zone) {
    // The layout is rebuilt only for another zone. The renderer is built over *layout_, so it is
    // dropped before the layout it refers to is replaced.
    if (zone_ != &zone || !layout_) {
        renderer_.reset();
        layout_ = std::make_unique<tlayout>(zone, viewer::tlayoutdevice::of(device_, false), 100,
                                            textWidth_, textFont_, rule_, hooks_);
        renderer_ = std::make_unique<viewer::trenderer>(*layout_);
        renderer_->setOptions({false, false, false});
        zone_ = &zone;
    }
    return *layout_;
}

QString tprintjob::shortened(const QString& text, const QFont& font, int width,
                             const QPagedPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    QString t = text;
    int measured = metrics.horizontalAdvance(t);
    // Each pass keeps the share of characters that the width allows. Example: 40 characters
    // measuring 800 px for a width of 500 give 40 * 500 / 800 = 25, which is measured again. The
    // cap below drops at least one character per pass, so the loop ends. A width of 0 or less
    // gives an empty string.
    while (!t.isEmpty() && measured > width) {
        qsizetype n = qsizetype(qint64(t.size()) * std::max(width, 0) / measured);
        if (n >= t.size()) n = t.size() - 1;
        t.truncate(std::max<qsizetype>(n, 0));
        measured = metrics.horizontalAdvance(t);
    }
    return t;
}

void tprintjob::drawText(const QString& text, const QFont& font, int x, int width,
                         bool rightAligned) {
    // Empty text returns before ensurePage, so a pending page is not begun for nothing.
    if (text.isEmpty()) return;
    ensurePage();
    used_ = true;
    const QString shown = shortened(text, font, width, device_);
    const QFontMetrics metrics(font, device_);
    const int w = metrics.horizontalAdvance(shown);
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    // Adding the ascent puts the text's top at y_. Right alignment moves the measured width back
    // from the column's end.
    painter_->drawText(rightAligned ? x + width - w : x, y_ + metrics.ascent(), shown);
}

void tprintjob::advance(int height) {
    y_ += height;
    // Reaching the bottom only marks a page as pending. The break happens at the next drawing, so
    // a job never ends on a blank page.
    if (y_ >= bottomLimit_) pending_ = true;
}

void tprintjob::newPage() {
    // On a page with nothing drawn, only the position goes back to the top; no page is begun.
    if (used_)
        pending_ = true;
    else
        y_ = top_;
}

void tprintjob::ensurePage() {
    if (!pending_) return;
    // Deferred glyphs are flushed before the page turns, so they land on the page they were
    // painted for.
    if (renderer_) renderer_->flushGlyphs(*painter_);
    device_->newPage();
    ++pages_;
    y_ = top_;
    pending_ = false;
    used_ = false;
}

void tprintjob::emptyLine() {
    // A space is drawn, not nothing, because drawText skips empty text and the page would then
    // never be begun or marked used.
    drawText(QStringLiteral(" "), normal_, left_, textWidth_, false);
    advance(lineHeight(normal_));
}

void tprintjob::printHeadings(txzonerec& zone, qint32 a, bool actLabel) {
    // The page is begun first, so headings always open a fresh page when one is pending, and then
    // go up to the heading position above the top margin.
    ensurePage();
    y_ = headingTop_;
    const qint32 index = zone.provisionAt(a);
    if (index >= 0) {
        const viewer::tprovision& p = zone.provisions[size_t(index)];
        drawText(
            actLabel ? viewer::provisionActLabel(p, true) : viewer::pathLabel(zone, index, 0, true),
            heading_, left_, textWidth_, true);
        advance(lineHeight(heading_));
        drawText(viewer::versionLabel(p, true), normal_, left_, textWidth_, true);
    } else {
        // Without a provision at a, only the first heading line's height is skipped, not the
        // version line's.
        advance(lineHeight(heading_));
    }
    advance(lineHeight(normal_));
    advance(lineHeight(normal_));
    // The text never starts above the top margin. Example at 300 dpi: headings begin near 118 px,
    // and if the two heading lines and two empty lines end before the top margin near 236 px, y_
    // jumps to it.
    if (y_ < top_) y_ = top_;
}

void tprintjob::printRange(txzonerec& zone, qint32 a, qint32 c, bool headings, bool actLabel) {
    tlayout& layout = layoutFor(zone);
    // Positions start at 1, so a of 0 or below reads from the first position.
    a = std::max(a, 1);
    if (headings) printHeadings(zone, a, actLabel);
    // Glyphs are deferred for the whole range and flushed at each page turn and at the end.
    renderer_->setDeferGlyphs(true);
    const int right = left_ + textWidth_;
    tunitref unit = layout.unitAt(a);
    int counter = 0;
    while (!tlayout::isNone(unit)) {
        const qint32 position = layout.unitPosition(unit);
        // Units are taken in order, so the first one past c ends the range.
        if (position > c) break;
        const int height = layout.unitHeight(unit);
        ensurePage();
        used_ = true;
        if (tlayout::isRow(unit)) {
            // Cells reaching down from the previous page are not repeated; a row that starts a
            // page gets the top border that the row above drew on the page before.
            renderer_->paintRow(*painter_, unit.table, unit.row, left_, y_, false, right);
            if (y_ == top_ && unit.row > 0) drawTopBorder(unit.table, unit.row);
        } else
            renderer_->paintLine(*painter_, unit.line, left_, y_, false, right);
        const tunitref next = layout.nextUnit(unit);
        // A paragraph's lines are dropped once the next unit is none, a row, or in another
        // paragraph: it has been printed in full.
        if (!tlayout::isRow(unit) && (tlayout::isNone(next) || tlayout::isRow(next) ||
                                      next.line.paragraph != unit.line.paragraph))
            releaseLines(zone.document.paragraphs[size_t(unit.line.paragraph)]);
        advance(height);
        unit = next;
        // Progress is reported every 128 units, with done = position - a and total = c - a + 1 in
        // 64 bits. Example: a = 1 and c = 1000 with the 128th unit at position 300 report 299 of
        // 1000. On cancel, the glyphs painted so far are flushed and deferring is turned off
        // before the throw.
        if (++counter % kStepUnits == 0 && step_ && !step_(position - a, qint64(c) - a + 1)) {
            renderer_->flushGlyphs(*painter_);
            renderer_->setDeferGlyphs(false);
            throw tprintcancelled{};
        }
    }
    renderer_->flushGlyphs(*painter_);
    renderer_->setDeferGlyphs(false);
}

void tprintjob::drawTopBorder(qint16 table, qint16 row) {
    const viewer::ttrow& r = layout_->zone().document.tables[size_t(table)].rows[size_t(row)];
    for (const viewer::ttcell& cell : r.cells) {
        const quint8 type = cell.border[viewer::ttcell::kTop];
        if (!tlayout::borderDrawn(type)) continue;
        const int x = left_ + layout_->px(cell.x);
        // The width is the difference of two converted edges rather than a converted width, so
        // rounding matches the neighbouring cells. It is never thinner than 1 pixel.
        painter_->fillRect(x, y_, layout_->px(cell.x + cell.width) - layout_->px(cell.x),
                           std::max(1, layout_->borderWidthY(type)), Qt::black);
    }
}

int tprintjob::printAmendedSections(txzonerec& zone) {
    int printed = 0;
    for (const qint32 section : sectionProvisions(zone)) {
        // Ranges are half-open, so a section ends at end - 1.
        const auto [start, end] = sectionRange(zone, section);
        if (!holdsAmendedStart(zone, start, end)) continue;
        if (printed == 0) {
            printRange(zone, start, end - 1, true, true);
        } else {
            emptyLine();
            printRange(zone, start, end - 1, false);
        }
        ++printed;
    }
    return printed;
}

void tprintjob::printToc(txzonerec& zone, bool allVersions) {
    // Column starts in millimetres. Rows that are not acts leave the first three empty, and
    // drawText draws nothing for them, so their text still lines up at 35 mm.
    const std::vector<double> found{0, 9, 20, 35};
    for (qint32 row = 0; row < qint32(zone.tocRows.size()); ++row) {
        const viewer::tprovision& p = zone.provisions[size_t(zone.tocRows[size_t(row)])];
        const QString text = viewer::tocRowText(zone, row, allVersions);
        if (!zone.multiAct)
            printColumns({text}, {0});
        else if (p.kind == QChar(u'Z'))
            printColumns(
                {QString::number(p.actNumber), QString::number(p.actYear), p.periodical, text},
                found);
        else
            printColumns({QString(), QString(), QString(), text}, found);
        // Progress is reported on row 0 and every 128th row after it.
        if (step_ && row % kStepUnits == 0 && !step_(row, qint64(zone.tocRows.size())))
            throw tprintcancelled{};
    }
}

void tprintjob::printColumns(const QStringList& texts, const std::vector<double>& columns) {
    // Texts and columns are paired by index, and any surplus on either side is ignored. The last
    // column runs to the end of the text width.
    for (qsizetype i = 0; i < texts.size() && size_t(i) < columns.size(); ++i) {
        const int x = mm(columns[size_t(i)], false);
        const int end =
            size_t(i) + 1 < columns.size() ? mm(columns[size_t(i) + 1], false) : textWidth_;
        drawText(texts[i], normal_, left_ + x, end - x, false);
    }
    // The line's height is taken even when every text was empty.
    advance(lineHeight(normal_));
}

}  // namespace kodex::output
