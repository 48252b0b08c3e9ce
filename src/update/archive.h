// ZIP archives of update packages, read through libzip.
//
// An archive comes from outside, so unpacking it never writes outside the work folder: every
// item is checked before the first byte is written, and an archive holding an absolute name, a
// ".." component, a symbolic link or a device or other special entry is refused as a whole.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace kodex::update {

// An archive that cannot be read or is refused; the message is Czech.
class ArchiveError : public std::runtime_error {
  public:
    explicit ArchiveError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// One item unpacked: its name inside the archive and whether it is a folder.
struct tarchiveitem {
    QString name;
    bool folder = false;
};

// Called with the per cent unpacked; returns false to stop (a stop is not an error).
using tunpackprogress = std::function<bool(int percent)>;

// Unpacks archivePath into folder (created when missing), keeping the folder structure.
// Returns the items written, in archive order; when progress stops the run, those written so
// far. Raises ArchiveError when the archive cannot be opened or read, or holds an item that
// would land outside folder or is not a plain file or folder; nothing is written then.
std::vector<tarchiveitem> unpackArchive(const QString& archivePath, const QString& folder,
                                        const tunpackprogress& progress = {});

// Deletes the unpacked items from folder, last first (folders only when empty). Never fails.
void removeUnpacked(const QString& folder, const std::vector<tarchiveitem>& items);

// Writes a new archive at archivePath holding the files (absolute paths) under their names.
// Raises ArchiveError.
void writeArchive(const QString& archivePath,
                  const std::vector<std::pair<QString, QString>>& files);

}  // namespace kodex::update
