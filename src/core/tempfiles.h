// The list of temporary files the program has created (attached files opened from the
// database and the like), deleted together at exit.
#pragma once

#include <QString>
#include <QStringList>

namespace kodex {

class ttempfiles {
  public:
    // Adds path to the list; a path already listed is not added twice.
    void add(const QString& path);
    bool contains(const QString& path) const;
    // The listed paths in ascending order.
    const QStringList& paths() const { return paths_; }

    // Deletes every listed file, first making it writable (a read-only attachment must not
    // survive the run), and empties the list. Files that are already gone count as deleted.
    // Returns the paths that could not be deleted; failures are not raised, because this runs
    // while the program exits.
    QStringList deleteAll();

  private:
    QStringList paths_;
};

// The process-wide list.
ttempfiles& tempFiles();

}  // namespace kodex
