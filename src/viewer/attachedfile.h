// Attached files of the data database (`EXTFILE`): written once into the program's private work
// folder and opened with the desktop's default program for their type.
#pragma once

#include <QString>
#include <QtGlobal>

namespace kodex {
class ttempfiles;
namespace db {
class Transaction;
}
}  // namespace kodex

namespace kodex::viewer {

// Opens the attached file with the identifier id: writes its bytes to workFolder (the private
// "~kodex" folder, created when missing) unless a file of that name is already there, adds the
// path to tempFiles and asks the desktop to open it. The file always lands directly inside
// workFolder whatever the stored name holds. Returns whether the desktop reported success; a
// missing row gives false and shows nothing; a type with no program shows the error box
// through the current interaction.
bool openAttachedFile(db::Transaction& data, qint32 id, const QString& workFolder,
                      ttempfiles& tempFiles);

}  // namespace kodex::viewer
