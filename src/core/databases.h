// Where the three databases of a run are, how the profile and temporary databases are made,
// and the small reads of the data database that the whole program keeps (release, special
// dates, periodicals).
//
// The data module drives these in its start-up order; they are separate functions so that the
// command-line tool and the tests make databases exactly as the program does.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "db/firebird.h"

namespace kodex {

// Connection values: the server (switch "s", else "Server" of server.ini) and the credentials.
// The built-in user name and password are not compiled into the queries: they are read from
// the machine's settings (keys "DatabaseUser" and "DatabasePassword", see platform/settings.h),
// whose defaults are the values every installation has always used; a server.ini with
// "Username" and "Password" overrides them, as it always did.
struct tconnectionvalues {
    QString server;
    db::Credentials credentials;
    db::Credentials temporaryCredentials;  // never taken from server.ini
};

// Default credentials from the system-scope settings.
db::Credentials defaultCredentials();

// The server of switch "s" (serverSwitch, empty when absent) or, when that is empty, the key
// "Server" of programFolder/server.ini, with its "Username" and "Password". Never fails.
tconnectionvalues readConnectionValues(const QString& serverSwitch, const QString& programFolder);

struct tdatabaselocations {
    QString server;  // after "*" it holds the per-user folder, so that it is no longer empty
    QString data;
    QString profile;
    QString temporary;
    bool local = true;  // no database server: both files are in the data folder
};

// The locations of the data, profile and temporary databases for the server value. With "*"
// the per-user profile folder is created (a failure is ignored).
tdatabaselocations databaseLocations(const QString& server, const QString& dataFolder,
                                     const QString& documentsFolder,
                                     const QString& temporaryFolder);

// The temporary database of a process: temporary folder + "~kodex" + pid as 8 upper-case
// hexadecimal digits + ".FDB".
QString temporaryDatabaseName(const QString& temporaryFolder, qint64 pid);

// Creates the temporary database of the process pid, temporaryDatabaseName(temporaryFolder,
// pid), with the fixed creation parameters and without forced writes; temp stays attached.
// First removes what crashed runs left in the folder (removeAbandonedTemporaryDatabases) and a
// file of the same name left by an earlier process. db::Error passes on.
void createTemporaryDatabase(db::Database& temp, const QString& temporaryFolder, qint64 pid,
                             const db::Credentials& credentials);

// Removes from temporaryFolder the temporary databases (and their lock files) that no running
// process uses any more, left behind by processes that crashed or were killed. A database is
// in use while its process holds its lock (db::DatabaseUserLock), whatever its identifier
// says: a dead process's identifier may already belong to another process, and a process in
// another PID namespace has an identifier that means nothing here. The database of ownPid is
// never touched; one without a lock file is removed only when no process of its identifier
// exists. Returns the removed database paths; never throws.
QStringList removeAbandonedTemporaryDatabases(const QString& temporaryFolder, qint64 ownPid);

// Creates the profile schema (generator, six tables, indexes) in the given active
// transaction, which the caller commits.
void createProfileSchema(db::Transaction& tr);

// Called while a new profile is made, after its schema and before its commit; tests make the
// creation fail there.
using tprofilecheckpoint = std::function<void(db::Transaction&)>;

// Opens the profile database at location, or creates it when it cannot be opened; local says
// whether location is a file (no database server). Returns true when it was created.
//
// A local profile is made complete under a name of its own beside the final one
// (location + "." + pid + ".part") and renamed into place only then, so that a creation that
// fails half-way (a full disk, a killed process) never leaves a profile that can be neither
// opened nor created again; what a failed creation wrote is removed. An existing file at
// location is never touched, not even when it cannot be opened. On a server a creation that
// fails after the database was made drops it again; a profile another client is making at the
// same moment (the database is there, its tables not yet) is waited for, up to 30 seconds.
//
// Raises db::Error "Profilovou databázi <location> nelze otevřít ani vytvořit." followed on
// separate lines by the reason it could not be opened and the reason it could not be created.
bool openOrCreateProfile(db::Database& profile, const QString& location, bool local,
                         const db::Credentials& credentials,
                         const tprofilecheckpoint& checkpoint = {});

// Adds GEN_SADA and SADY to a profile made before areas of law existed, when SADY is missing;
// commits retaining. Returns true when it added the table. When another client (on a server)
// added it at the same moment, tr is rolled back and started again and false is returned, so
// nothing of the caller's may be pending in tr.
bool upgradeProfileSchema(db::Database& profile, db::Transaction& tr);

// The work tables of the temporary database: SEZNAM, HHLADINY, HZMENY, HNOVINKY, HNOVINKYV.
void createTemporaryTables(db::Transaction& tr);
// The indexes of the temporary database, made after the act list is written. Of the indexes
// of SEZNAM only those over a title or an abbreviation are made: the list walks them for the
// orders the database's collation decides and sorts the numeric orders itself.
void createTemporaryIndexes(db::Transaction& tr);
// The index names of SEZNAM with their columns and direction (the list's order names).
struct tlistindex {
    const char* name;
    const char* columns;  // comma separated
    bool descending;
};
const std::vector<tlistindex>& listIndexes();

// The user's identifier: the existing USERS row of the name or a new one from GEN_UID.
int identifyUser(db::Transaction& profileTr, const QString& userName);

// The current release of the data (the GENEZE row with the greatest ID).
struct treleaseinfo {
    bool present = false;
    int date = 0;  // DATAKEDNI as a day number
    QString issueNumber;
    QString issueYear;
    QString category;  // " - " + KATEGORIE when that is not empty
    int categoryNumber = 0;
};
treleaseinfo readRelease(db::Transaction& dataTr);

// The rows of CUCINNOST on or after the open-end date with a non-empty label, in date order.
std::vector<std::pair<int, QString>> readSpecialDates(db::Transaction& dataTr);

// (trimmed name, code) of every periodical with a non-blank name, in code order.
struct tperiodical {
    QString name;
    int code = 0;
};
std::vector<tperiodical> readPeriodicals(db::Transaction& dataTr);

}  // namespace kodex
