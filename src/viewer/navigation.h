// Where the viewer's jump commands lead, decided on the document state alone: the next and
// previous paragraph, amended place and search hit from a text position, what stands at a
// position (a link or an attached-file reference), and where the caret keys lead (a step left
// or right, the line above or below at the caret's x, through table cells). The window only
// moves the caret to the answer.
#pragma once

#include <QString>
#include <QtGlobal>

#include "viewer/layout.h"
#include "viewer/zone.h"

namespace kodex::viewer {

// The information box of the amended-place jumps when there is no further place.
extern const QString kNoFurtherAmended;  // "Není další novelizované místo"
// The one-time hint after an amended-place jump while amended text is not bold.
extern const QString kAmendedNotBold;

// The index of the run that holds position (the last run starting at or before it); 0 for
// positions before the first run.
qint32 runIndexAt(const tdocument& document, qint32 position);

// The start of the next (forward) or previous provision after or before the provision at
// position whose depth is 1 to 6 and whose kind is "T"; -1 when there is none.
qint32 paragraphJump(const txzonerec& zone, qint32 position, bool forward);

// The start of the next amended stretch: from the run at position, past the amended runs that
// follow without a gap (the stretch position is in), then past the runs that are not amended.
// -1 when no amended run follows.
qint32 nextAmendedPlace(const tdocument& document, qint32 position);
// The start of the amended stretch before position: from the run that holds position - 1 back
// to the nearest amended run, then back over the amended runs before it. -1 when there is no
// amended run before, or when the stretch would start at the document's first run (index 0).
qint32 previousAmendedPlace(const tdocument& document, qint32 position);

// The index of the last hit mark that starts at or before position; -1 when none does.
qint32 hitMarkAt(const txzonerec& zone, qint32 position);
// The start of the next hit: from the hit mark at or before position, past the marks that
// start where it starts, the first following mark with word number 1. -1 when none.
qint32 nextHit(const txzonerec& zone, qint32 position);
// The start of the previous hit: from the hit mark at or before position (one back when that
// mark ends at or after position), back to the nearest mark with word number 1. -1 when none.
qint32 previousHit(const txzonerec& zone, qint32 position);

// ---- Caret keys ----

// Left: one position back from caret, over a paragraph break (CR LF) in one step; with byWord
// to the start of the previous word (back over spaces and control characters, then over the
// word). Positions inside covered table cells are passed over, as the caret cannot be shown
// there. Never below 1; caret itself when there is no position to go to.
qint32 stepLeft(tlayout& layout, qint32 caret, bool byWord);
// Right: one position on, or to the start of the next paragraph when nothing but spaces stands
// before its break; with byWord to the start of the next word (over the rest of the word, then
// over spaces and control characters). Covered cells are passed over. Never beyond last (the
// position after the document's last character); caret itself when there is nowhere to go.
qint32 stepRight(tlayout& layout, qint32 caret, qint32 last, bool byWord);

// The x of the left edge of the lines of paragraph (their indent comes on top), from the text's
// left edge: 0 outside tables, the content left of its cell (and of every cell around that)
// inside.
int paragraphLeft(tlayout& layout, qint32 paragraph);

// The line above (direction < 0) or below (direction > 0) line, at x from the text's left edge:
// inside a cell the neighbouring line of the same cell; from a cell's first or last line the
// cell above or below whose box holds x (the nearest one when none does) and its last or first
// line; upwards a covered cell stands for the cell that covers it, downwards the walk goes on
// below the covering cell; empty cells are passed by; at a table's edge the walk goes on in the
// enclosing cell or with the unit before or after the table. Outside tables the previous or
// next unit, entering a row as above. paragraph -1 when there is no such line.
tlineref verticalNeighbour(tlayout& layout, const tlineref& line, int x, int direction);

// What stands at a text position.
struct ttarget {
    qint32 run = -1;        // the run at the position
    qint32 provision = -1;  // the provision of its paragraph
    qint32 linkNo = -1;     // ICO of a link; -1 none
    bool exact = false;     // the link leads to the version that holds its level
    qint32 fileId = -1;     // an attached-file reference; -1 none

    bool isLink() const { return linkNo != -1 && provision >= 0; }
    bool isFile() const { return fileId != -1; }
};

// The link or attached-file reference at position, as the run there says. A suspect run is
// reported as it stands: the caller checks it first (the layout does when it draws the run).
ttarget targetAt(const txzonerec& zone, qint32 position);

}  // namespace kodex::viewer
