// Databases in Firebird's read-only mode: telling them apart, and switching the mode.
//
// A collection installed for every user of a machine lies in a folder nobody but the
// administrator may write, its database switched to read-only mode. The engine then writes
// nothing into the file, not even on attaching, so processes of several users may read it side
// by side although each keeps a lock table of its own; the advisory lock beside the database
// (db/embedded.h) is taken only for databases the engine may write. The mode is read from the
// database's header page before attaching, because attaching a writable database is already a
// write that the lock must precede.
#pragma once

#include <QString>

#include "db/firebird.h"

namespace kodex::db {

// True when the local file path is a Firebird database whose header says read-only mode.
// False for a missing or unreadable file and for anything that is not a database of a known
// on-disk structure. Never throws.
bool isReadOnlyDatabaseFile(const QString& path);

// The mode of the attached database, as the engine reports it. Raises Error.
bool isReadOnlyDatabase(Database& database);

// Switches the database at location (a local path or "server:alias") to read-only mode
// (readOnly true) or back to read-write, through the client library: one attachment asking
// for the mode, detached again. The engine needs the database to itself for that, so every
// attachment of this process (and, on a server, of anybody) must be closed first; otherwise
// Error "object in use". A local file switched to read-write is attached under the advisory
// lock, which refuses the switch while a process of another user has the database open for
// writing; a lock file made only for a switch to read-only mode is removed again. Raises Error.
void setDatabaseReadOnly(const QString& location, const Credentials& credentials, bool readOnly);

}  // namespace kodex::db
