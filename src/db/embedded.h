// Setting up the client library for embedded use by several processes of one user, and the
// advisory lock that keeps processes of different users from opening one file embedded.
//
// Debian's engine runs embedded in "Super" mode, where a second process cannot open a file
// that the first one has open. We point the client library (environment variable FIREBIRD) at
// a root folder of our own whose firebird.conf says ServerMode = SuperClassic, the rest linked
// to Debian's plugins, intl and messages, and every process of one user at one lock folder
// (FIREBIRD_LOCK). Both live under /tmp/kodex-firebird-<uid>, a fixed place so that every
// process of the user agrees on it whatever its TMPDIR, created with mode 0700 and refused when
// another user owns it. Processes of different users would each keep their own lock table and
// corrupt a shared file; the advisory lock beside the database refuses the second user. The
// same lock tells whether a database is still used by anybody, which is how the scratch
// databases of crashed processes are recognised and removed.
#pragma once

#include <QString>

namespace kodex::db {

// Prepares the environment once per process, before the first client call. Raises db::Error
// when the per-user folder cannot be made private.
void prepareClientEnvironment();

// The per-user folder holding the Firebird root and the lock folder.
QString embeddedBaseFolder();

// Held while a local database is attached. The lock file "<database>.lock" beside the database
// carries one shared byte-range lock per user id; taking the lock fails with a message that
// points to server mode when a process of another user holds one. A folder where the lock file
// cannot be created or opened (read-only media) is used without the lock.
class DatabaseUserLock {
  public:
    explicit DatabaseUserLock(const QString& databasePath);
    ~DatabaseUserLock();
    DatabaseUserLock(const DatabaseUserLock&) = delete;
    DatabaseUserLock& operator=(const DatabaseUserLock&) = delete;

  private:
    QString lockPath_;
};

// Removes the local database file databasePath and its lock file when no process uses the
// database: nobody holds a byte of the lock file, and nobody is taking one at this moment.
// This process's own databases are never removed. Without a lock file the database is
// removed only when removeWithoutLockFile is true (the caller knows otherwise that nobody can
// be using it). Returns true when the database is gone (also when only its lock file was
// left); false when it is in use, its lock file is busy or cannot be opened, or removing
// fails. Never throws.
bool removeUnusedDatabase(const QString& databasePath, bool removeWithoutLockFile);

}  // namespace kodex::db
