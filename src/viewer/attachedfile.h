// Attached files of the data database (`EXTFILE`): written once into the program's private work
// folder and opened with the desktop's default program for their type.
//
// The stored file name comes from outside the program, so it is reduced to a plain name before
// it meets the file system: whatever it holds, the file lands directly inside the work folder,
// and a symbolic link found there under that name is never followed. The desktop is reached
// through a replaceable pair of functions, so that tests never start a real program.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace kodex {
class ttempfiles;
namespace db {
class Transaction;
}
}  // namespace kodex

namespace kodex::viewer {

// The name a file without a usable name of its own gets (its extension is kept when it has
// one).
extern const QString kAttachedFileDefaultName;  // "priloha"

// The desktop's side of opening a file.
struct tdesktop {
    // The desktop entry of the program that opens files of mimeType: empty when there is
    // none, nullopt when the desktop cannot be asked.
    std::function<std::optional<QString>(const QString& mimeType)> defaultProgram;
    // Opens the file at the absolute path with that program; true when the desktop reported
    // success.
    std::function<bool(const QString& path)> open;
};

// The desktop of the process: by default the operating system's (os().desktopProgramFor and
// os().openWithDesktop, see platform/os.h). Tests replace either function.
tdesktop& attachedFileDesktop();

// The real desktop's answer, systemOs().desktopProgramFor(mimeType): the trimmed output of
// `xdg-mime query default mimeType` (a program from PATH, arguments as a list, never a shell),
// or nullopt when it cannot be started, fails or takes longer than a few seconds.
std::optional<QString> xdgDefaultProgram(const QString& mimeType);

// The plain file name a stored FILENAME is written under: its last component after either
// kind of path separator, without control characters and surrounding blanks. A name left
// empty, made only of dots, or with nothing before its extension becomes
// kAttachedFileDefaultName (followed by the extension when there is one); a name longer than
// the file system takes (255 bytes in UTF-8) is shortened before its extension.
QString attachedFileName(const QString& stored);

// Opens the attached file with the identifier id: writes its bytes to workFolder (the private
// "~kodex" folder, created when missing) unless a regular file of that name is already there,
// adds the path to tempFiles and asks the desktop to open it. The file always lands directly
// inside workFolder whatever the stored name holds; a symbolic link standing under the name is
// removed (never followed) and the file written in its place. Returns whether the desktop
// reported success; a missing row gives false and shows nothing; a type with no program shows
// the error box through the current interaction and gives false; any other failure (reading,
// writing, the desktop) gives false and shows nothing. db::Error passes on.
bool openAttachedFile(db::Transaction& data, qint32 id, const QString& workFolder,
                      ttempfiles& tempFiles);

}  // namespace kodex::viewer
