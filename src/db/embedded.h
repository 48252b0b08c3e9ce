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
// corrupt a shared file; the advisory lock beside the database refuses the second user.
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

}  // namespace kodex::db
