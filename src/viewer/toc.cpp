// The table of contents of a loaded document.
#include "viewer/toc.h"

#include <algorithm>

#include "core/helpers.h"

namespace kodex::viewer {

namespace {

constexpr qint32 kMinTocDepth = 1;
constexpr qint32 kMaxTocDepth = 9;

// Depth 0 never makes a row, and neither does a nameless provision or one of kind 'O'; any other
// depth up to the given depth does.
bool isTocRow(const tprovision& p, qint32 depth) {
    return p.depth != 0 && p.depth <= depth && !p.name.isEmpty() && p.kind != QChar(u'O');
}

// A provision that ends the hits counted for the row before it.
bool endsTocRowHits(const tprovision& p, qint32 depth) {
    // Unlike isTocRow, a nameless or depth-0 provision of a kind other than 'O' also ends the
    // count, so its hits and those after it go to no row.
    return p.depth <= depth && p.kind != QChar(u'O');
}

}  // namespace

// The old rows are cleared first, so that no row of an earlier depth stays in the list; rows are
// then pushed in provision order, which keeps tocRows ascending for tocRowAt.
void rebuildToc(txzonerec& zone) {
    zone.tocRows.clear();
    const auto count = static_cast<qint32>(zone.provisions.size());
    for (qint32 i = 0; i < count; ++i) {
        tprovision& p = zone.provisions[static_cast<size_t>(i)];
        if (!isTocRow(p, zone.tocDepth)) continue;
        zone.tocRows.push_back(i);
        // Example at tocDepth 2: depths 1 (1 hit), 3 (4 hits), 3 (2 hits), 2 (5 hits); the first
        // row counts 1 + 4 + 2 = 7 and stops at the depth-2 provision, which is the next row with
        // 5.
        qint32 hits = p.hitCount;
        for (qint32 j = i + 1; j < count; ++j) {
            const tprovision& next = zone.provisions[static_cast<size_t>(j)];
            if (endsTocRowHits(next, zone.tocDepth)) break;
            hits += next.hitCount;
        }
        // Only provisions that are rows get tocHitCount written; the others keep their earlier
        // value.
        p.tocHitCount = hits;
    }
}

qint32 tocRowAt(const txzonerec& zone, qint32 position) {
    if (zone.tocRows.empty()) return -1;
    // upper_bound finds the first row whose provision starts after position; the row before it is
    // the answer. This relies on provision starts rising with their index. Example with starts 0,
    // 100, 250: position 100 gives 1, position 99 gives 0, and position -5 gives -1, which max
    // turns into 0.
    const auto after = std::upper_bound(
        zone.tocRows.begin(), zone.tocRows.end(), position, [&zone](qint32 p, qint32 row) {
            return p < zone.provisions[static_cast<size_t>(row)].start;
        });
    return std::max<qint32>(0, static_cast<qint32>(after - zone.tocRows.begin()) - 1);
}

ttocview changeTocDepth(txzonerec& zone, bool more, const ttocview& view) {
    // This is a lambda rather than a value, because rebuildToc replaces tocRows inside the loop
    // below.
    const auto rowCount = [&zone] { return static_cast<qint32>(zone.tocRows.size()); };
    qint32 selectedStart = 0;
    // When the selection is out of range, selectedStart stays 0, so the new selection is row 0.
    if (view.selected >= 0 && view.selected < rowCount())
        selectedStart =
            zone.provisions[static_cast<size_t>(zone.tocRows[static_cast<size_t>(view.selected)])]
                .start;
    // The offset from the top row to the selection is kept so it can be restored on the new rows.
    const qint32 distance = view.selected - view.top;
    const qint32 startDepth = zone.tocDepth;
    const qint32 before = rowCount();
    // The loop takes at least one step. After a full cycle of 9 steps it is back at startDepth
    // with tocRows rebuilt as they were, so the loop always ends.
    do {
        if (more)
            zone.tocDepth = zone.tocDepth >= kMaxTocDepth ? kMinTocDepth : zone.tocDepth + 1;
        else
            zone.tocDepth = zone.tocDepth <= kMinTocDepth ? kMaxTocDepth : zone.tocDepth - 1;
        rebuildToc(zone);
    } while (!(rowCount() != before && rowCount() >= 1) && zone.tocDepth != startDepth);

    ttocview result;
    // tocRowAt gives -1 when no row exists; the selection is clamped to 0.
    result.selected = std::max<qint32>(0, tocRowAt(zone, selectedStart));
    // Example: selected 12 and top 8 give distance 4; if the new selection is 3, then 3 - 4 < 0
    // and top becomes 0.
    result.top = result.selected - distance >= 0 ? result.selected - distance : 0;
    return result;
}

QString firstTextLine(const txzonerec& zone, qint32 provisionIndex) {
    if (provisionIndex < 0 || provisionIndex >= static_cast<qint32>(zone.provisions.size()))
        return {};
    const qint32 start = zone.provisions[static_cast<size_t>(provisionIndex)].start;
    // The provision ends where the next one starts, and the last provision ends at the end of the
    // text.
    const qint32 end = provisionIndex + 1 < static_cast<qint32>(zone.provisions.size())
                           ? zone.provisions[static_cast<size_t>(provisionIndex) + 1].start
                           : zone.document.textLength();
    const QString& text = zone.document.text;
    qint32 stop = start;
    while (stop < end && text.at(stop) != QChar(u'\r')) ++stop;
    return text.mid(start, stop - start);
}

QString tocRowText(const txzonerec& zone, qint32 row, bool allVersions) {
    if (row < 0 || row >= static_cast<qint32>(zone.tocRows.size())) return {};
    const qint32 index = zone.tocRows[static_cast<size_t>(row)];
    const tprovision& p = zone.provisions[static_cast<size_t>(index)];
    // In multi-act text, depth-4 rows show only the act title; depth-5 rows add the version only
    // when allVersions is set.
    if (zone.multiAct && p.depth == 4) return p.actTitle;
    if (zone.multiAct && p.depth == 5) {
        if (!allVersions) return p.actTitle;
        const QString version =
            trimBlanks(QStringLiteral("Ve znění: %1/%2   ").arg(p.causeNumber).arg(p.causeYear));
        return QStringLiteral("%1     (%2)").arg(p.actTitle, version);
    }
    return firstTextLine(zone, index);
}

bool foundTextOverAllVersions(const txzonerec& zone) {
    if (!zone.multiAct) return false;
    // Stops at the first depth-4 provision.
    return std::any_of(zone.provisions.begin(), zone.provisions.end(),
                       [](const tprovision& p) { return p.depth == 4; });
}

}  // namespace kodex::viewer
