// Updating a data database kept in Firebird's read-only mode (a collection shared by every
// user of the machine).
//
// Only the administrator may change such a database: the process must run as root or as the
// owner of the file. The database is switched to read-write for the update and back to
// read-only afterwards, also when the update fails. The engine switches a database only while
// nobody else of this process has it attached, so the data module's connection is closed for
// the switch and opened again after it.
#pragma once

#include <QString>
#include <functional>

#include "db/firebird.h"
#include "update/updaterun.h"

namespace kodex::update {

// Runs apply on data, whose transaction dataTr the data module keeps open. A database that is
// not in read-only mode is handed to apply as it is. For one in read-only mode: a process that
// may not administer it (not root, not the file's owner) gets outcome failed with the message
// that an administrator is needed, and nothing changes; otherwise data is closed, switched to
// read-write (an owner's file without write permission gets it for the while), opened, apply
// runs, and data is closed, switched back to read-only, the permissions restored, and opened
// again with dataTr started. A failure to switch back turns the outcome into failed with a
// message saying so. location and credentials are those data was opened with; local says
// whether location is a file.
tupdateresult applyWithWriteAccess(db::Database& data, db::Transaction& dataTr,
                                   const QString& location, const db::Credentials& credentials,
                                   bool local, const std::function<tupdateresult()>& apply);

}  // namespace kodex::update
