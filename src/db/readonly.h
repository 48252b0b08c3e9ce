// Modes kept in a Firebird database's header: read-only mode (telling such databases apart,
// and switching the mode) and forced writes (off for the while of a long write).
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

// Whether the attached database writes every page to the disk before going on (forced writes),
// as the engine reports it. Raises Error.
bool isForcedWrites(Database& database);

// Switches forced writes of the database at location on or off through one attachment asking
// for it; the switch holds for every attachment, this process's own included, and is kept in
// the database header. Unlike the read-only mode it needs no exclusive use. Raises Error.
void setForcedWrites(const QString& location, const Credentials& credentials, bool on);

// A long write into one local database (an update package) with forced writes off: the engine
// then leaves the pages to the operating system instead of waiting for the disk on each of
// them, as the data builder does. Attachment data must be open on location. A database that
// already writes without forcing, one reached through a server, and one whose folder takes no
// marker file are left as they are. An attachment keeps the way of writing it was opened
// with, so the long write goes through an attachment opened after the switch (active()). While the
// switch holds, the marker file
// "<database>.hromadny-zapis" says so, so that a process killed meanwhile leaves a trace for
// restoreForcedWrites. finish() (or the destructor) writes the file through to the disk,
// switches forced writes on again and removes the marker; should the switch fail, the marker
// stays for restoreForcedWrites.
class BulkWrites {
  public:
    BulkWrites(Database& data, const QString& location, const Credentials& credentials, bool local);
    ~BulkWrites();
    BulkWrites(const BulkWrites&) = delete;
    BulkWrites& operator=(const BulkWrites&) = delete;

    // Writes what the engine has written so far through to the disk (a commit that must
    // survive the machine's failure); false when the system reports that it could not.
    bool sync() const;
    // False when the file could not be written through to the disk.
    bool finish() noexcept;
    // True while forced writes are off by this object's doing.
    bool active() const { return switched_; }

  private:
    QString location_;
    Credentials credentials_;
    bool switched_ = false;
};

// Switches forced writes on again for a local database whose marker file says that a long
// write was cut short, and removes the marker. Never throws.
void restoreForcedWrites(const QString& location, const Credentials& credentials);

}  // namespace kodex::db
