// The bridge between the search engine and the viewer's found text: the engine's occurrences as
// the viewer reads them, the rows a found-text view shows as the engine's scope of the found
// text, and the occurrences of one version for opening a whole act with its hits.
//
// The viewer keeps a record of its own for an occurrence so that it does not depend on the
// search; the two records carry the same fields.
#pragma once

#include <vector>

#include "search/engine.h"
#include "viewer/occurrence.h"

namespace kodex::viewer {
struct txzonerec;
}

namespace kodex::search::ui {

// The engine's final array in the viewer's form, in the same order.
viewer::tvyskytyexlist toViewer(const std::vector<tvyskytyex>& occurrences);

// The rows a found-text view shows, in its order, each with its act, version and level: what a
// search of scope 4 searches.
std::vector<tfoundrow> foundRows(const viewer::txzonerec& zone);

// The occurrences of version idn among occurrences (kept in their order).
viewer::tvyskytyexlist occurrencesOfVersion(const viewer::tvyskytyexlist& occurrences, qint32 idn);

}  // namespace kodex::search::ui
