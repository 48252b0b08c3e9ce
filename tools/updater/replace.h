// Replacing the program's files with a new version, for the updater kodex-update.
//
// Kodex cannot replace its own files while it runs, so after an update with a new program it
// ends and kodex-update takes over: it waits for Kodex to end, puts the new files in place and
// starts Kodex again. Every new file is first copied beside its target under a temporary name
// (the same file system, so the final step is a rename); only when every copy succeeded are the
// old files moved aside and the new ones renamed into place. A failure on the way moves the old
// files back, so the old program stays runnable.
#pragma once

#include <QString>
#include <QStringList>

namespace kodex::updater {

// Waits until the process pid has ended (its /proc entry is gone), at most timeoutMs. True
// when it ended.
bool waitForExit(qint64 pid, int timeoutMs);

// Replaces the files of programFolder with every file below fromFolder (same relative
// names; new folders are created). Returns an empty text on success, else the Czech reason; on
// failure programFolder holds the old files again.
QString replaceProgramFiles(const QString& fromFolder, const QString& programFolder);

}  // namespace kodex::updater
