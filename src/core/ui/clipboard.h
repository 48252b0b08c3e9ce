// Putting text on the clipboard in several formats at once, and copying a grid as a table.
//
// One copy carries the plain text, the HTML document for programs that read HTML, and the
// "HTML Format" envelope bytes for programs that look for that format by name, so that a table
// pasted into a word processor or a spreadsheet keeps its cells.
#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;
class QTableView;

namespace kodex::ui {

// The MIME type under which the "HTML Format" envelope is offered.
extern const QString kHtmlFormatMime;

// The clipboard content of put(): text/plain with the Unicode text, or the plain text when the
// Unicode text is empty (no text when both are); and, when htmlEnvelope is not empty, text/html
// with the HTML document of the envelope (from its StartHTML offset) and the envelope bytes
// under kHtmlFormatMime. The caller owns the result.
QMimeData* clipboardContent(const QString& plainText, const QString& unicodeText,
                            const QByteArray& htmlEnvelope);

// Counts activity 37 and replaces the clipboard's content with clipboardContent(). Does nothing
// more when no clipboard is available.
void putOnClipboard(const QString& plainText, const QString& unicodeText,
                    const QByteArray& htmlEnvelope);

// Copies every row of the grid's model (not only the visible ones) with its column titles: as
// text with cells separated by two blanks and as an HTML table in its envelope. The grid's
// current row is kept, and the grid is not repainted while the rows are read, also when the
// reading fails.
void copyGrid(QTableView* grid);

}  // namespace kodex::ui
