// The document model's lists and their growth.
#include "viewer/document.h"

#include "viewer/storedtext.h"

namespace kodex::viewer {

namespace {

// Appends to a list that grows by a fixed step: the next append after the capacity is used
// up makes room for step more records, and never less.
template <typename T>
void appendStepped(std::vector<T>& list, const T& record, qsizetype step) {
    if (list.size() == list.capacity()) list.reserve(list.capacity() + step);
    list.push_back(record);
}

// Empties a list; keeps its memory when it has its initial capacity (the common case of one
// act after another) and gives it back otherwise, so a large act's memory is not kept.
template <typename T>
void resetList(std::vector<T>& list, qsizetype capacity) {
    if (list.capacity() == static_cast<size_t>(capacity)) {
        list.clear();
    } else {
        std::vector<T>().swap(list);
        list.reserve(capacity);
    }
}

}  // namespace

tdocument::tdocument(qsizetype paragraphStep) { clear(paragraphStep); }

void tdocument::clear(qsizetype paragraphStep) {
    paragraphStep_ = paragraphStep;
    if (text.capacity() == kTextStep && text.isDetached()) {
        text.resize(0);
    } else {
        text = QString();
        text.reserve(kTextStep);
    }
    text.append(QChar(u' '));
    resetList(runs, kRunStep);
    runs.push_back(trun{});
    resetList(paragraphs, paragraphStep);
    paragraphs.push_back(tparagraph{});
    resetList(tables, kTableStep);
    hasAmended = false;
    hasImages = false;
}

qint32 tdocument::appendStoredText(QByteArrayView stored) {
    const qsizetype base = text.size();
    const qsizetype needed = base + decodedLength(stored);
    if (needed > text.capacity()) text.reserve((needed / kTextStep + 1) * kTextStep);
    text.resize(needed);
    decodeStoredText(stored, reinterpret_cast<char16_t*>(text.data()) + base);
    return static_cast<qint32>(base);
}

void tdocument::appendRun(const trun& run) { appendStepped(runs, run, kRunStep); }

void tdocument::appendParagraph(const tparagraph& paragraph) {
    appendStepped(paragraphs, paragraph, paragraphStep_);
}

void tdocument::appendTable(const tttable& table) { appendStepped(tables, table, kTableStep); }

void tdocument::appendRow(tttable& table, const ttrow& row) {
    appendStepped(table.rows, row, kRowStep);
}

void tdocument::appendCell(ttrow& row, const ttcell& cell) {
    appendStepped(row.cells, cell, kCellStep);
}

void tdocument::appendLine(tparagraph& paragraph, const tline& line) {
    appendStepped(paragraph.lines, line, kLineStep);
}

bool tdocument::isParagraphBreak(qint32 position) const {
    return position >= 0 && position + 1 < text.size() && text.at(position) == QChar(u'\r') &&
           text.at(position + 1) == QChar(u'\n');
}

}  // namespace kodex::viewer
