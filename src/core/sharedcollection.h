// A collection installed for every user of the machine: read by all, written by nobody but the
// administrator.
//
// Such a collection lies in a folder the user cannot write (under /usr/share, for one), its
// data database in Firebird's read-only mode. Nothing of a user may go beside it: the profile
// database and the protocol of a test run go to the user's own folder for the collection,
// $XDG_DATA_HOME/kodex/<folder name>-<key>/ (~/.local/share when the variable is unset), the
// key being made from the collection's canonical path, so that two collections never share a
// profile. The temporary databases are in the user's private temporary folder anyway. An
// update switches the database to read-write and back, which only the administrator may do.
#pragma once

#include <QString>

namespace kodex {

// True when the collection in dataFolder is to be used without writing: its PREDPISY.FDB is in
// read-only mode, or the folder cannot be written by this process. Never throws.
bool isSharedCollection(const QString& dataFolder);

// The user's own folder for the collection in dataFolder, without a trailing separator,
// created with mode 0700 when missing (a failure is left to whoever writes there).
QString sharedCollectionUserFolder(const QString& dataFolder);

// The folder where a test run writes its protocol: the data folder, or the user's own folder
// of a shared collection.
QString protocolFolder(const QString& dataFolder);

// True when this process may switch the mode of the database file at path: it runs as root or
// as the owner of the file.
bool mayAdministerDatabase(const QString& path);

// "Sbírka ... je pouze pro čtení; aktualizaci smí provést jen správce ..." for the database path.
QString administratorNeededMessage(const QString& path);

}  // namespace kodex
