// The user's marked acts: kept in the profile database, one row of VYBRANE per user, whose blob
// holds the marked set in the integer set's stored form.
//
// A damaged blob does not stop the program from starting. Losing the marks is far less harmful
// than a reader that refuses to open until someone repairs the profile database by hand, so
// loadMarked reports the damage once (the caller shows it through the user-interaction
// interface) and goes on with no act marked; the next save then overwrites the damaged blob.
#pragma once

#include <QString>

#include "core/tsetofinteger.h"

namespace kodex::db {
class Transaction;
}

namespace kodex::list {

// Loads the marked acts of the user into marked, which is cleared first. profile must be an
// active transaction of the profile database. Returns an empty string on success, also when
// the user has no row yet or the row's blob is null. When the stored blob cannot be read,
// returns the message of the failure ("CRC error" for a checksum mismatch) and leaves marked
// empty. Database errors (db::Error) pass on.
QString loadMarked(db::Transaction& profile, qint32 uid, tsetofinteger& marked);

// Writes marked as the user's row of VYBRANE, inserting the row when there is none. profile
// must be an active transaction of the profile database; nothing is committed. db::Error
// passes on.
void saveMarked(db::Transaction& profile, qint32 uid, const tsetofinteger& marked);

}  // namespace kodex::list
