// The labels a viewer shows for what it has loaded and for levels it has not: the version label
// of the toolbar, the path label of a provision ("89/2012 Sb., § 5, odst. 1") built from the
// loaded records or read level by level from the database, and the full title of an act.
#pragma once

#include <QString>
#include <QtGlobal>

#include "viewer/provision.h"
#include "viewer/zone.h"

namespace kodex {
namespace db {
class Transaction;
}
namespace list {
class tregisters;
}
}  // namespace kodex

namespace kodex::viewer {

// "Ve znění: n/y   " (for printing only for kind "N", else unless the kind is "A" or
// unknown), then "Znění platné od  <from>" when validFrom is set, followed by "  do  <to>"
// when validTo is set and "  (zrušeno)" after that when the act is repealed. Dates are shown
// with dateText().
QString versionLabel(const tprovision& provision, bool forPrint = false);

// The act label formed from a record: "n/y periodical title", without the title
// "n/y periodical".
QString provisionActLabel(const tprovision& provision, bool withTitle);

// The path label of loaded provision index: its own piece and those of the units it lies in,
// joined with ", " after the act label. maxLength 0 means no limit; otherwise the path part
// keeps its last maxLength - 16 characters and the act label is cut at its end so that the
// whole takes at most maxLength characters. withTitle adds the act title and shows sections
// (depth 6) by the start of their text. Empty for an index out of range.
QString pathLabel(const txzonerec& zone, qint32 index, qint32 maxLength, bool withTitle);

// The reference marks of loaded provision index, computed once per record: whether its level
// is the target of ordinary references and of case law (the zone's referred sets), with the
// hints "Odkazy na \"<path>\"" and "Odkazy z judikatury na \"<path>\"" (the path label
// without title and limit). Does nothing for an index out of range.
void computeReferenceMarks(txzonerec& zone, qint32 index);

// The path label of a level read from the database in tr (active): its provision's piece and
// those of its enclosing units, read level by level backwards within the same act; withAct
// prepends the act label of the registers. Empty when the level does not exist. Raises
// db::Error.
QString levelPathLabel(db::Transaction& tr, const list::tregisters& registers, qint32 level,
                       bool withAct, bool withTitle);

// NAZEV1 of the act; empty when the act is not in the database. Raises db::Error.
QString fullTitle(db::Transaction& tr, qint32 actId);

}  // namespace kodex::viewer
