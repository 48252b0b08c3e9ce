// Going to a provision by its name ("§ 5a") in a loaded act: the key that typed input and
// provision names are compared by, and the search in the text and in the table of contents.
//
// Names are compared after their blanks are normalised and their letters upper-cased with the
// capital/small pairs of code page 1250, so "§  5a" finds "§ 5A" and "část druhá" finds
// "ČÁST DRUHÁ". Notes (kind "O") and provisions deeper than level 6 are never targets: notes
// repeat the names of the provisions they belong to.
#pragma once

#include <QString>
#include <QtGlobal>

#include "viewer/zone.h"

namespace kodex::viewer {

// The deepest level a provision may have and still be found by its name.
constexpr quint8 kSectionMaxDepth = 6;

// The typed name as the user is told it: blanks normalised (runs of blanks and control
// characters become one blank, none at the ends), letters as typed.
QString sectionInputText(const QString& input);

// The key names are compared by: sectionInputText upper-cased with the code page 1250 pairs
// (a-z and the small letters with diacritics that have a capital there; everything else stays).
QString sectionKey(const QString& name);

// Whether provision passes the test for key: its name's key equals key, its depth is at most
// kSectionMaxDepth and its kind is not "O".
bool sectionMatches(const tprovision& provision, const QString& key);

// The index of the first provision of zone, in text order, that passes the test for key; -1
// when none does.
qint32 findSectionProvision(const txzonerec& zone, const QString& key);

// The first row of zone's table of contents whose provision passes the test for key; -1 when
// none does.
qint32 findSectionTocRow(const txzonerec& zone, const QString& key);

// The information text for a name that was not found, with the typed name as sectionInputText
// gives it: "Ustanovení  \"<name>\"  nenalezeno  ".
QString sectionNotFoundText(const QString& input);

}  // namespace kodex::viewer
