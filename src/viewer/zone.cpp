// The document state of a viewer: clearing, copying for another viewer, and the look-ups
// every part of the viewer makes in the provision list.
#include "viewer/zone.h"

#include <algorithm>

namespace kodex::viewer {

namespace {

template <typename T>
void appendStepped(std::vector<T>& list, const T& record, qsizetype step) {
    // The list grows by a fixed step instead of push_back's own growth: a full hit-mark list of
    // capacity 512 is reserved to 1024.
    if (list.size() == list.capacity()) list.reserve(list.capacity() + step);
    list.push_back(record);
}

// Fresh containers give a large document's memory back instead of keeping its capacity.
template <typename T>
void resetList(std::vector<T>& list, qsizetype capacity) {
    // Assigning a fresh vector frees the old buffer, which clear() would keep; the step capacity
    // is then reserved anew.
    list = std::vector<T>();
    list.reserve(capacity);
}

}  // namespace

void txzonerec::clear(qsizetype paragraphStep) {
    document.clear(paragraphStep);
    resetList(hitMarks, kHitMarkStep);
    hitGroupCount = 0;
    tocDepth = kDefaultTocDepth;
    resetList(tocRows, kTocRowStep);
    resetList(provisions, kProvisionStep);
    multiAct = false;
    caretX = 0;
    caretLine = {};
    topUnit = {};
    selectionAnchor = -1;
    selectionStart = -1;
    selectionEnd = -1;
    scrollX = 0;
    scrollY = 0;
    lastTopPos = 0;
    scrollFactor = 0;
    warnNotBold = true;
}

void txzonerec::copyForViewer(const txzonerec& other) {
    // Without this guard, copying onto itself would run the loops below and drop this state's own
    // pictures and layouts.
    if (this == &other) return;
    *this = other;
    // The look is emptied together with the per-paragraph and per-row caches below.
    layoutLook.clear();
    // Pictures and layouts belong to the viewer that made them: this viewer paints on its own
    // device and loads its own pictures when it first needs them.
    for (tparagraph& paragraph : document.paragraphs) {
        paragraph.bitmap.reset();
        paragraph.jpeg.clear();
        paragraph.lines.clear();
        paragraph.lineCount = 0;
        paragraph.layoutDc = nullptr;
        paragraph.layoutWidth = 0;
        paragraph.layoutZoom = 0;
    }
    for (tttable& table : document.tables) {
        for (ttrow& row : table.rows) {
            // Row heights are zeroed along with the device and zoom they were measured for.
            row.fullHeight = row.baseHeight = 0;
            row.fullDc = row.baseDc = nullptr;
            row.fullZoom = row.baseZoom = 0;
        }
    }
}

qint32 txzonerec::appendProvision(const tprovision& provision) {
    // tocRows holds indexes into provisions, so it is reserved to at least the provisions' new
    // capacity: 2048 full becomes 4096 for both.
    if (provisions.size() == provisions.capacity()) {
        provisions.reserve(provisions.capacity() + kProvisionStep);
        tocRows.reserve(provisions.capacity());
    }
    provisions.push_back(provision);
    return static_cast<qint32>(provisions.size()) - 1;
}

void txzonerec::appendHitMark(const thitmark& mark) { appendStepped(hitMarks, mark, kHitMarkStep); }

qint32 txzonerec::provisionAt(qint32 position) const {
    // This needs provisions ordered by start. upper_bound finds the first start after position,
    // and the one before it is the answer. With starts 1, 10 and 50, position 10 gives 1 and
    // position 0 gives -1.
    const auto after =
        std::upper_bound(provisions.begin(), provisions.end(), position,
                         [](qint32 p, const tprovision& provision) { return p < provision.start; });
    return static_cast<qint32>(after - provisions.begin()) - 1;
}

qint32 txzonerec::provisionOfLevel(qint32 level) const {
    // This is a linear scan, and the first match by idh wins.
    for (size_t i = 0; i < provisions.size(); ++i)
        if (provisions[i].idh == level) return static_cast<qint32>(i);
    return -1;
}

void txzonerec::linkRecords() {
    // Each list is walked backwards once with a single falling pointer, which relies on ascending
    // starts. Paragraph 0 and run 0 are not touched.
    qint32 provision = static_cast<qint32>(provisions.size()) - 1;
    for (qint32 i = document.paragraphCount() - 1; i >= 1; --i) {
        tparagraph& paragraph = document.paragraphs[static_cast<size_t>(i)];
        while (provision >= 0 && provisions[static_cast<size_t>(provision)].start > paragraph.start)
            --provision;
        paragraph.provision = provision;
    }
    qint32 paragraph = document.paragraphCount() - 1;
    for (qint32 i = document.runCount() - 1; i >= 1; --i) {
        trun& run = document.runs[static_cast<size_t>(i)];
        while (paragraph >= 0 &&
               document.paragraphs[static_cast<size_t>(paragraph)].start > run.start)
            --paragraph;
        run.para = paragraph;
    }
}

// Position 0 is left out; for the one-character text of a cleared document the result is empty.
QString txzonerec::wholeText() const { return document.text.mid(1); }

}  // namespace kodex::viewer
