// A found occurrence of a word, as the search hands it to the viewer: where the word stands
// (level and offset in the provision's decoded text), how long it is, which block of rows is
// shown around it and which act and version it belongs to.
//
// The search engine produces these records and the viewer only reads them; they are kept in
// one small header of their own so that the viewer does not depend on the search engine.
#pragma once

#include <QtGlobal>
#include <vector>

namespace kodex::viewer {

struct tvyskytyex {
    qint32 idh = 0;           // level (HLADINY.ID) whose provision contains the word
    qint32 offset = 0;        // first character of the word in the provision's decoded text
    qint32 position = 0;      // character position of the word within its block
    qint32 versionstart = 0;  // first level of the version searched (its heading row)
    qint32 blockstart = 0;    // first level of the block shown around the word
    qint32 blockend = 0;      // last level of that block
    quint8 redakce = 0;       // the word stands in an editorial comment
    quint8 poznamka = 0;      // the word stands in a footnote
    qint32 length = 0;        // characters of the matched word form
    qint32 act = 0;           // KODEXY.ID
    qint32 idn = 0;           // NOVELY.ID of the version
    qint32 wordno = 0;        // 1-based number of the typed word within its group
    quint8 taken = 0;         // belongs to a found group
};

// A merged result of a search, ordered by level and offset.
using tvyskytyexlist = std::vector<tvyskytyex>;

}  // namespace kodex::viewer
