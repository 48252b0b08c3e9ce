// The format interpreter: turns one provision's format stream into runs, paragraphs, tables,
// rows and cells of the viewer's document.
//
// The loader calls it once per provision, in text order, right after appending the
// provision's decoded text. All state (current run and paragraph attributes, open tables)
// starts anew for every provision: tables left open at a provision's end are closed there,
// and nothing of one provision's formatting leaks into the next.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include "viewer/document.h"

namespace kodex::viewer {

// Whether NOVEL marks amended text in a provision: only when the amendment that produced the
// provision's wording (its NOVELA) took effect on the very day the displayed version did.
// Both are day numbers; 0 means unknown and never matches.
bool novelTakesEffect(qint32 amendmentDate, qint32 versionDate);

// Interprets format for the provision whose decoded text was the last appended to document,
// starting at text position base (the used text length before it was appended). Appends runs,
// paragraphs, tables, rows and cells, sets the document's flags, and records provisionIndex
// (the provision's index in the viewer's provision list) in the tables that start in it. With
// novel false, NOVEL commands have no effect. Never fails: damaged streams are read as far as
// they are sound.
void interpretProvision(tdocument& document, qint32 base, qint32 provisionIndex,
                        QByteArrayView format, bool novel);

// Appends one provision: its stored text (given CR LF when it does not end with one, so an
// empty text becomes one empty paragraph), decoded, then its format interpreted. Returns the
// provision's base position.
qint32 appendProvision(tdocument& document, QByteArrayView storedText, QByteArrayView format,
                       qint32 provisionIndex, bool novel);

}  // namespace kodex::viewer
