// Where the three databases of a run are, how the profile and temporary databases are made,
// and the small reads of the data database that the whole program keeps (release, special
// dates, periodicals).
//
// The data module drives these in its start-up order; they are separate functions so that the
// command-line tool and the tests make databases exactly as the program does.
#pragma once

#include <QString>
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

// Creates the profile schema (generator, six tables, indexes) in the given active
// transaction, which the caller commits.
void createProfileSchema(db::Transaction& tr);

// Adds GEN_SADA and SADY to a profile made before areas of law existed, when SADY is missing;
// commits retaining. Returns true when it added the table.
bool upgradeProfileSchema(db::Database& profile, db::Transaction& tr);

// The work tables of the temporary database: SEZNAM, HHLADINY, HZMENY, HNOVINKY, HNOVINKYV.
void createTemporaryTables(db::Transaction& tr);
// The indexes of the temporary database, made after the act list is written.
void createTemporaryIndexes(db::Transaction& tr);
// The index names of SEZNAM with their columns and direction (used to order the list).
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
