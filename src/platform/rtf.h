// Rich Text Format to and from QTextDocument: the stored form of notes, tips and the
// introduction, which word processors must be able to open and which they may have written.
//
// The reader understands what word processors put into such documents: the font, colour, style
// and list tables, ignorable destinations ("{\*...}") and the usual non-text destinations
// (pictures, headers, document information), "\'hh" bytes in the code page of the font's
// character set, "\uN" characters with their fallback skipping, and nested groups. What it
// keeps is what a note can show: fonts, sizes, colours, bold, italic, underline, strike-out,
// super- and subscript, paragraph alignment, indents and spacing, bulleted and numbered lists.
//
// The writer produces the same subset as plain, conservative RTF 1.x: every run is a group with
// its full character formatting, every paragraph is "\pard" with its properties and ends with
// "\par", lists are written in the old "\pn" form that every reader of RTF knows, and every
// character outside ASCII is "\uN" followed by its code page 1250 byte (or "?") for readers that
// do not know "\u".
#pragma once

#include <QByteArray>

class QTextDocument;

namespace kodex {

// True when bytes begin, after blanks, with "{\rtf".
bool isRtf(const QByteArray& bytes);

// Replaces the content of document with the RTF document in bytes. Returns false, leaving the
// document empty, when bytes are not RTF (see isRtf). Damaged RTF (unbalanced groups, a cut-off
// end) is read as far as it goes and counts as read.
bool readRtf(const QByteArray& bytes, QTextDocument& document);

// The RTF form of the document's text and formatting (see the file comment for what is kept).
// A document read back with readRtf has the same blocks, texts and kept formats.
QByteArray writeRtf(const QTextDocument& document);

}  // namespace kodex
