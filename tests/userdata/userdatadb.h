// What the user-data tests share: the viewer's test collection (an act in two versions whose
// § 2 changes while the other provisions stay) with its profile made by the program's own
// schema code, the levels of a provision in every version, and raw reads of the profile.
#pragma once

#include <QString>
#include <vector>

#include "../viewer/viewerdb.h"
#include "db/firebird.h"

namespace kodex::userdata::testing {

// The levels (HLADINY.ID) of the provision with path in act, one per version, in level order.
std::vector<qint32> levelsOf(db::Database& data, qint32 act, const QString& path);

// Every row of the profile table as text, "UID|KODEX|CESTA|NAZEV" for POZNAMKY (ordered by UID,
// KODEX, CESTA) and "UID|ID|KODEX|CESTA|NAZEV" for ZALOZKY (by UID, ID), nulls as "-".
std::vector<QString> noteRows(db::Database& profile);
std::vector<QString> bookmarkRows(db::Database& profile);

// Runs one statement in a transaction of its own.
void execute(db::Database& database, const QString& sql);

}  // namespace kodex::userdata::testing
