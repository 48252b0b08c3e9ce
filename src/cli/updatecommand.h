// kodex-cli update: applies an update package (an archive or one part database) to the data
// database with the same engine as the update dialog.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the command.
QString updateCommandUsage();

// update -d=DIR [-s=SERVER] [--test] PACKAGE: applies PACKAGE (.zip archive, else a part
// database) to the data database of the data module. Progress and the messages go to err;
// "Aktualizace proběhla v pořádku" and the number of parts applied to out. Returns 0 when the
// package was applied, 1 when it was not (nothing newer, not a package, a failure: the data
// database is then as it was), 2 for a usage error.
int runUpdate(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
