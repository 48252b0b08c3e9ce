// The bridge between the search engine and the found text.
#include "search/ui/foundtext.h"

#include "viewer/zone.h"

namespace kodex::search::ui {

viewer::tvyskytyexlist toViewer(const std::vector<tvyskytyex>& occurrences) {
    viewer::tvyskytyexlist list;
    list.reserve(occurrences.size());
    for (const tvyskytyex& o : occurrences) {
        viewer::tvyskytyex v;
        v.idh = o.idh;
        v.offset = o.offset;
        v.position = o.position;
        v.versionstart = o.versionstart;
        v.blockstart = o.blockstart;
        v.blockend = o.blockend;
        v.redakce = o.redakce;
        v.poznamka = o.poznamka;
        v.length = o.length;
        v.act = o.act;
        v.idn = o.idn;
        v.wordno = o.wordno;
        v.taken = o.taken;
        list.push_back(v);
    }
    return list;
}

std::vector<tfoundrow> foundRows(const viewer::txzonerec& zone) {
    std::vector<tfoundrow> rows;
    rows.reserve(zone.provisions.size());
    for (const viewer::tprovision& p : zone.provisions) {
        // An act heading stands twice in a view over all versions (as the act's and as the
        // version's first row); it is one row to search.
        if (!rows.empty() && rows.back().idh == p.idh && rows.back().idn == p.versionId) continue;
        rows.push_back({p.act, p.versionId, p.idh});
    }
    return rows;
}

viewer::tvyskytyexlist occurrencesOfVersion(const viewer::tvyskytyexlist& occurrences, qint32 idn) {
    viewer::tvyskytyexlist list;
    for (const viewer::tvyskytyex& o : occurrences)
        if (o.idn == idn) list.push_back(o);
    return list;
}

}  // namespace kodex::search::ui
