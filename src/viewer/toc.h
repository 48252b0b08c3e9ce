// The table of contents of a loaded document: which provisions are its rows at the current
// detail level, the hits each row covers, changing the detail level, and the text a row shows.
#pragma once

#include <QString>
#include <QtGlobal>

#include "viewer/zone.h"

namespace kodex::viewer {

// Rebuilds zone.tocRows at zone.tocDepth: in text order every provision whose depth is 1 to
// tocDepth, whose name is not empty and whose kind is not "O". Each row's tocHitCount becomes
// its own hits plus those of the provisions after it up to the next provision of depth at most
// tocDepth and kind other than "O".
void rebuildToc(txzonerec& zone);

// The row of the table of contents whose provision starts at or before position (the last
// such row); 0 when position lies before the first row; -1 when there are no rows.
qint32 tocRowAt(const txzonerec& zone, qint32 position);

// The selected row and the top row of the grid.
struct ttocview {
    qint32 selected = 0;
    qint32 top = 0;
};

// More detail (depth + 1, 9 wraps to 1) or less (depth - 1, 1 wraps to 9), repeated until the
// number of rows differs from the number before and is at least 1, or the depth is back where
// it started. Returns the new selection: the row at or before the provision that view.selected
// showed, with the top row keeping its distance to it when possible (0 otherwise).
ttocview changeTocDepth(txzonerec& zone, bool more, const ttocview& view);

// The first text line of a provision (up to its first CR LF).
QString firstTextLine(const txzonerec& zone, qint32 provisionIndex);

// The text a row shows: the first text line of its provision; in the found-text view, for a
// provision of depth 4 its act title and of depth 5 its act title, with " (Ve znění: n/y)"
// appended the way the grid does when allVersions.
QString tocRowText(const txzonerec& zone, qint32 row, bool allVersions);

// Whether zone is found text of a search over every version: only such text holds a version
// row (depth 4) under each act. Its table of contents names the version of each act row.
bool foundTextOverAllVersions(const txzonerec& zone);

}  // namespace kodex::viewer
