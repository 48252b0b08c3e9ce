// References and citations between acts, as the data database records them.
//
// At the level of whole acts: for one version, the acts it refers to and the acts whose texts
// refer to it, each once with the number of links. At the level of one provision: the
// provisions that refer to a level (ordinary references or case law), and the place in the
// citing act's version that a chosen row leads to.
#pragma once

#include <QString>
#include <vector>

namespace kodex::db {
class Transaction;
}
namespace kodex::list {
class tregisters;
}
namespace kodex::viewer {
class tloader;
class tviewer;
}  // namespace kodex::viewer

namespace kodex::sidewin {

// One act of the references dialog.
struct treferencerow {
    qint32 act = 0;  // IDZ
    QString title;   // NAZEV2
    qint32 number = 0;
    qint32 year = 0;
    QString abbreviation;  // ZKRATKA
    qint32 count = 0;      // POCET
};

// The acts version idn refers to (citations false) or whose texts refer to it (citations
// true), ordered by title. tr must be active. Raises db::Error.
std::vector<treferencerow> readReferences(db::Transaction& tr, qint32 idn, bool citations);

// The count as the grid shows it: the number followed by three spaces.
QString referenceCountText(qint32 count);

// The header of the references dialog.
struct treferenceheader {
    QString act;             // "Předpis:" value, "%d/%d %s %s"; "???" for an unknown version
    QString versionCaption;  // "Ve znění:" for an amendment, else "V původním znění"
    QString version;         // the causing act's citation for an amendment, "???" when unknown
};
treferenceheader referenceHeader(const list::tregisters& registers, qint32 idn);

// One provision citing a level (the query qcitace).
struct tcitationrow {
    qint32 act = 0;  // KODEX
    qint32 number = 0;
    qint32 year = 0;
    QString title;         // NAZEV, at most 80 characters
    qint32 provision = 0;  // IDU
    qint32 level = 0;      // IDH: the highest level of the citing provision
    qint32 kind = 0;       // DRUH: the highest link kind
    QString path;          // CESTA: the path label of IDH without act and title
};

// Link kinds and directions of ODKAZY as the citations read them.
constexpr int kLinkCaseLaw = 4;

// The provisions citing level: caseLaw lists links of kind 4 only, otherwise every other kind;
// links of direction 1 are never listed. Raises db::Error.
std::vector<tcitationrow> readCitations(db::Transaction& tr, const list::tregisters& registers,
                                        qint32 level, bool caseLaw);

// The caption of the citations dialog for level: "Odkazy na \"<path>\"" with the act.
QString citationCaption(db::Transaction& tr, const list::tregisters& registers, qint32 level);

// Where a citation row leads.
struct tcitationtarget {
    bool found = false;
    qint32 act = 0;
    qint32 idn = 0;
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
    qint32 level = 0;
};

// The level of the row's provision inside the version to look in: the version the viewer
// shows (viewerIdn with its level range) when the row's kind is -1, else the citing act's
// version on viewerDate. found false when no level of the provision lies in that version.
// Raises db::Error.
tcitationtarget citationTarget(db::Transaction& tr, const list::tregisters& registers,
                               const tcitationrow& row, qint32 viewerIdn, qint32 viewerFirst,
                               qint32 viewerLast, qint32 viewerDate);

// Loads target into viewer after remembering its place for going back, with the viewer's date.
void openCitation(viewer::tloader& loader, viewer::tviewer& viewer, const tcitationtarget& target);

}  // namespace kodex::sidewin
