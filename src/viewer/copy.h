// Copying a viewer's selection: the selected text as it stands, and an HTML fragment of the
// same range that keeps paragraphs (alignment, spacing, first-line indent) and character styles
// (bold, italic, underline, strike-out, super- and subscript), for word processors.
#pragma once

#include <QString>
#include <QtGlobal>

namespace kodex::viewer {

class tdocument;

// The text of positions a..c (inclusive), clamped to the document; empty when the range is.
QString selectionText(const tdocument& document, qint32 a, qint32 c);

// The HTML fragment of positions a..c (inclusive): nothing when a lies in the document's first
// run (the blank the document starts with) or the range is empty. The range is cut into chunks
// at paragraph breaks and run ends; a paragraph opens with its style attribute, style tags open
// and close where a chunk reaches the end of its run, and the characters are escaped. The
// fragment always ends with "</p>\r\n".
QString selectionHtml(const tdocument& document, qint32 a, qint32 c);

}  // namespace kodex::viewer
