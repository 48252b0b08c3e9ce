// Links between provisions (`ODKAZY`): finding the level and version a link leads to, checking
// a suspect link before it is first drawn, the hint shown over a link, and following a link.
//
// A link names a level, which is a provision in one version of the target act. Unless the link
// is exact, the viewer does not lead to that version but to the version of the target act
// valid on the viewer's date; the publisher therefore stores one row per version of the
// target, and the row whose level lies in the chosen version is the one followed.
#pragma once

#include <QString>
#include <QtGlobal>

#include "viewer/context.h"
#include "viewer/zone.h"

namespace kodex::viewer {

class tloader;
class tviewer;

// Where a link leads.
struct tlinktarget {
    bool resolved = false;
    bool internal = false;  // a link to another place of the same version
    qint32 act = 0;         // target act (of the first row)
    QString actTitle;       // its NAZEV2
    qint32 level = 0;       // target level
    qint32 idn = 0;         // version of the target
    qint32 firstLevel = 0;
    qint32 lastLevel = 0;
};

// Resolves link linkNo of loaded provision provisionIndex of zone: an internal link (outside
// the found-text view, kind at most 0) leads into the provision's own version, an exact link
// to the version that holds the first row's level, any other link to the target act's version
// valid on zone.date; of the rows of the link the first whose level lies in that version is
// taken. Not resolved when there is no row, no version or no row in its range. Raises
// db::Error.
tlinktarget resolveLink(const tviewercontext& context, const txzonerec& zone, qint32 provisionIndex,
                        qint32 linkNo, bool exact);

// Whether link linkNo of provision text provisionId can be followed on date: a row exists,
// the target act has a version on date (the act must be in force then) and some row's level
// lies in it. Raises db::Error.
bool checkSuspectLink(const tviewercontext& context, qint32 provisionId, qint32 linkNo,
                      qint32 date);

// The hint over a link: the text of the target provision chosen as resolveLink chooses the
// row, blanks trimmed at both ends; empty when there is none. The stored text is decoded.
// Raises db::Error.
QString linkHint(const tviewercontext& context, const txzonerec& zone, qint32 provisionIndex,
                 qint32 linkNo, bool exact);

// The line the test protocol receives for a link that cannot be followed:
// "IDZ=act IDN=amendment IDU=id ICO=linkNo Odkaz se nepodařilo vybavit".
QString unresolvedLinkLine(const tprovision& provision, qint32 linkNo);

// Follows link linkNo of provision provisionIndex of viewer (counting usage event 56). A link
// that cannot be resolved counts event 57, writes its line to the protocol in test mode and
// returns false. In test mode a resolved link goes nowhere. Otherwise with newTab the target
// version opens in a new ordinary tab for the viewer's date; without it the current state is
// pushed to the viewer's history and the target is loaded into the viewer (keeping the
// document for an internal link, with the current top position kept when the target act is
// the act shown). Returns true for a resolved link. Raises db::Error.
bool followLink(tloader& loader, tviewer& viewer, qint32 provisionIndex, qint32 linkNo, bool exact,
                bool newTab);

}  // namespace kodex::viewer
