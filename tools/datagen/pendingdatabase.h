// A data database that appears under its final name only once it is complete.
//
// Every command of kodex-datagen writes its database under a temporary name beside the final
// one and renames it when it is finished, so that an interrupted run (a failure, Ctrl+C, a
// killed process) never leaves a half-built PREDPISY.FDB that the reader would open as if it
// were whole. A run first clears what an interrupted earlier run left behind: the temporary
// database, the lock file the database layer keeps beside it and the word index's work folder.
#pragma once

#include <QString>
#include <stdexcept>

namespace kodex::datagen {

// The folder cannot be prepared or the finished database cannot take its final name; the
// message is the Czech text the user sees.
class PendingDatabaseError : public std::runtime_error {
  public:
    explicit PendingDatabaseError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// The name of the finished database in its folder and the suffix of the one being written.
inline constexpr char kDataDatabaseName[] = "PREDPISY.FDB";
inline constexpr char kPendingSuffix[] = ".part";

class PendingDatabase {
  public:
    // Prepares folder (created when missing) for a new PREDPISY.FDB and clears the leftovers of
    // an interrupted earlier run. An existing PREDPISY.FDB is not touched. Raises
    // PendingDatabaseError when the folder cannot be created or a leftover cannot be removed.
    explicit PendingDatabase(const QString& folder);
    // Removes the temporary database and its leftovers unless commit() has run.
    ~PendingDatabase();
    PendingDatabase(const PendingDatabase&) = delete;
    PendingDatabase& operator=(const PendingDatabase&) = delete;

    // Where the database is to be written (no file is there).
    const QString& temporaryPath() const { return temporary_; }
    // Where it appears once committed.
    const QString& finalPath() const { return final_; }

    // Gives the finished database (detached by its writer) its final name, replacing an
    // existing database in one step: a reader that has the old file open keeps reading it.
    // Raises PendingDatabaseError when the rename fails; the temporary database is then
    // removed and an existing PREDPISY.FDB stays as it was.
    void commit();

  private:
    QString final_;
    QString temporary_;
    bool committed_ = false;
};

// Removes what writing a database at path may leave beside it when interrupted: the file
// itself, its lock file and the word index's work folder. True when nothing of it is left.
bool removeDatabaseLeftovers(const QString& path);

}  // namespace kodex::datagen
