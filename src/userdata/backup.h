// Backup and restore of the user's notes and bookmarks: a Firebird database of its own with
// the tables POZNAMKY and ZALOZKY of the profile without the UID column, holding one user's
// rows, and the merge of such a file into the current user's rows.
//
// A backup is written under a name of its own beside the target and moved into place only when
// it is complete, so that a failed backup never destroys the file it was to replace. A restore
// first reads the whole file and checks it (only the two tables, no missing keys, no value
// longer than the profile's columns); a file that fails the check changes nothing. The merge
// then runs in one profile transaction: a note the user already has is overwritten only when
// the question per conflict is answered Yes, an assigned bookmark is never overwritten, and a
// failure anywhere rolls the whole merge back. Every statement on the profile carries the
// user's UID, and no text read from the file ever becomes part of an SQL text.
#pragma once

#include <QString>
#include <functional>

namespace kodex::db {
class Database;
}

namespace kodex::userdata {

struct tbackupcounts {
    int notes = 0;
    int bookmarks = 0;
};

// The file dialogs' extension rule: a name without extension or ending in ".fdb" (any case)
// is accepted.
bool backupExtensionAccepted(const QString& fileName);
// "Nesprávná přípona souboru\r\nPřípona musí být .FDB".
QString backupExtensionMessage();

// Writes the notes and assigned bookmarks of user uid from profile into a new backup database
// at file (replacing what is there once the backup is complete). Raises db::Error with a Czech
// message; the target file is then as it was.
tbackupcounts backupUserData(db::Database& profile, qint32 uid, const QString& file);

// "Zálohování uživatelských dat proběhlo v pořádku ..." with the counts.
QString backupMessage(const tbackupcounts& counts);

// Asks whether to overwrite the user's note with the backup's; the text is the question.
using toverwritequestion = std::function<bool(const QString& question)>;

// Merges the backup at file into user uid's rows of profile; ask decides each conflicting
// note. Raises db::Error with a Czech message saying why, having written nothing.
tbackupcounts restoreUserData(db::Database& profile, qint32 uid, const QString& file,
                              const toverwritequestion& ask);

// "Obnovení uživatelských dat ze zálohy proběhlo v pořádku ..." with the counts.
QString restoreMessage(const tbackupcounts& counts);

}  // namespace kodex::userdata
