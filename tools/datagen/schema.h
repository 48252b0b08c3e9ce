// The publisher's data database: the tables, keys, indexes and generators of PREDPISY.FDB.
//
// The reader only ever reads this database (an update package aside), so the physical types
// here are our choice as the publisher; the reader converts whatever it finds. Every table
// carries an integer ID, because update packages address the rows they change by ID. The
// indexes are the ones the reader's joins and look-ups need (levels by provision text, wordings
// by first wording, events by act and by causing act, links from and to, the word index).
#pragma once

#include <QString>
#include <QStringList>

#include "db/firebird.h"

namespace kodex::datagen {

// The credentials every publisher tool attaches with. Embedded attachments do not check them.
db::Credentials publisherCredentials();

// Names of the tables of the data database, in alphabetical order.
QStringList dataTableNames();

// Creates an empty data database at path (page size 1024 requested, default character set
// WIN1250) holding every table, primary key, index and generator, and detaches again.
// Requires that no file exists at path. Raises db::Error when the database cannot be created or
// a definition fails; a half-made database is dropped.
void createDataDatabase(const QString& path);

// Switches synchronous page writes ("forced writes") of a local database on or off. A
// collection is written with them off, which makes the build several times faster, and handed
// over with them on, which keeps the reader's updates safe against a crash. Requires that no
// other attachment to the database is open. Raises db::Error on failure.
void setForcedWrites(const QString& path, bool on);

// Runs the table, index and generator definitions on an attached, empty database. Starts and
// commits transactions of its own (tables are committed before their indexes are created).
void createDataSchema(db::Database& database);

}  // namespace kodex::datagen
