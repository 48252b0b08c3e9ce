// kodex-cli mode: shows or switches the read-only mode of the data database, as the installer
// of a collection shared by every user of the machine needs it.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the command.
QString modeCommandUsage();

// mode -d=DIR [-s=SERVER] [read-only|read-write]: without a mode prints "pouze pro čtení" or
// "čtení a zápis" for the data database; with one switches the database (nobody may have it
// open). Returns 0 on success, 1 on a failure (the message on err), 2 for a usage error.
int runMode(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
