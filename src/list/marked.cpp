// Loading and saving the user's marked acts in the profile table VYBRANE.
#include "list/marked.h"

#include "db/firebird.h"

namespace kodex::list {

QString loadMarked(db::Transaction& profile, qint32 uid, tsetofinteger& marked) {
    // Clearing first means every return leaves marked either loaded from the blob or empty.
    marked.clear();
    db::Statement select(profile);
    select.prepare(QStringLiteral("select VYBRANE from VYBRANE where UID=:UID"));
    select.setInt(QStringLiteral("UID"), uid);
    select.execute();
    // A user without a row gets an empty message and no marks.
    if (!select.next()) return {};
    const QByteArray stored = select.getBlob(0);
    select.close();
    // A row without a blob is not damage: it holds no marks.
    if (stored.isEmpty()) return {};
    try {
        marked.loadFrom(stored);
    } catch (const ESetOfInteger& error) {
        // Cleared again so the set is empty whatever loadFrom put into it before it threw.
        marked.clear();
        return error.message();
    }
    return {};
}

void saveMarked(db::Transaction& profile, qint32 uid, const tsetofinteger& marked) {
    QByteArray stored;
    marked.saveTo(stored);
    db::Statement select(profile);
    // The select only tests whether the user's row exists, which decides between an update and an
    // insert.
    select.prepare(QStringLiteral("select UID from VYBRANE where UID=:UID"));
    select.setInt(QStringLiteral("UID"), uid);
    select.execute();
    const bool exists = select.next();
    // Only a fetched row leaves an open cursor to close.
    if (exists) select.close();

    db::Statement write(profile);
    write.prepare(
        exists ? QStringLiteral("update VYBRANE set VYBRANE=:VYBRANE where UID=:UID")
               : QStringLiteral("insert into VYBRANE (UID, VYBRANE) values (:UID, :VYBRANE)"));
    write.setInt(QStringLiteral("UID"), uid);
    write.setBlob(QStringLiteral("VYBRANE"), stored);
    write.execute();
}

}  // namespace kodex::list
