// kodex-cli backup, restore and notes: the user's notes and bookmarks for the user running the
// command, through the same engine as the program's windows.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the three commands.
QString userDataCommandsUsage();

// backup -d=DIR FILE: writes the user's notes and assigned bookmarks into the backup FILE and
// prints the program's result message. Returns 0, 1 for a failure, 2 for a usage error.
int runBackup(const QStringList& arguments, QTextStream& out, QTextStream& err);

// restore -d=DIR FILE [--replace]: merges the backup FILE into the user's data; every question
// about a note the user already has is printed on err and answered No, or Yes with --replace.
// Prints the program's result message. Returns 0, 1 for a failure (nothing written), 2 for a
// usage error.
int runRestore(const QStringList& arguments, QTextStream& out, QTextStream& err);

// notes -d=DIR: one line per note of the user, in act and path order: act, path, name, time of
// the last change (yyyy-MM-dd HH:mm:ss) and the first line of the note's plain text, separated
// by tabs (tabs and line breaks inside values become spaces). Returns 0, 1 or 2 as above.
int runNotes(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
