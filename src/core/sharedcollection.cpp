// The shared, read-only collection: how it is recognised and where each user's files go.
#include "core/sharedcollection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "db/readonly.h"
#include "platform/os.h"

namespace kodex {

namespace {

QString dataDatabase(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("PREDPISY.FDB"));
}

}  // namespace

bool isSharedCollection(const QString& dataFolder) {
    // A read-only database marks the collection as shared even when its folder could be written.
    if (db::isReadOnlyDatabaseFile(dataDatabase(dataFolder))) return true;
    const QFileInfo folder(dataFolder);
    // access() checks write permission for the process's real user and groups; a path that is not
    // a folder does not count as shared by this test.
    return folder.isDir() &&
           ::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0;
}

QString sharedCollectionUserFolder(const QString& dataFolder) {
    QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the absolute path is used
    // instead, and the key still depends on the folder.
    if (canonical.isEmpty()) canonical = QFileInfo(dataFolder).absoluteFilePath();
    // The key is the first 12 hex digits of the SHA-1 of the path's bytes, so the same collection
    // always maps to the same folder.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha1)
            .toHex()
            .left(12));
    QString name = QFileInfo(canonical).fileName();
    // The root folder has no file name, so a fixed name is used in its place.
    if (name.isEmpty()) name = QStringLiteral("kodex");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = base + QStringLiteral("/kodex/") + name + QLatin1Char('-') + key;
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        // The mode is set only on a folder made here; a folder that already exists keeps its mode,
        // and failures of mkpath or setPermissions are not checked.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

QString protocolFolder(const QString& dataFolder) {
    return isSharedCollection(dataFolder) ? sharedCollectionUserFolder(dataFolder) : dataFolder;
}

bool mayAdministerDatabase(const QString& path) {
    const unsigned user = os().effectiveUserId();
    // Effective user id 0 (root) may change any file, so the owner is not checked.
    if (user == 0) return true;
    struct stat st {};
    // A file that cannot be stat'ed counts as one this process may not administer.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == user;
}

QString administratorNeededMessage(const QString& path) {
    return QStringLiteral(
               "Databáze předpisů %1 je sdílená a určená pouze pro čtení. Aktualizaci může "
               "provést jen správce počítače (uživatel root nebo vlastník souboru), například "
               "příkazem „kodex-cli update -d=%2 BALÍČEK“ spuštěným jako root.")
        .arg(QDir::toNativeSeparators(path),
             QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

}  // namespace kodex
