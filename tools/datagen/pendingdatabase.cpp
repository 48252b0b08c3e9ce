// Writing a data database under a temporary name and renaming it when it is complete.
#include "datagen/pendingdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "datagen/wordindex.h"

namespace kodex::datagen {

PendingDatabaseError::PendingDatabaseError(const QString& message)
    : std::runtime_error(message.toLocal8Bit().toStdString()), message_(message) {}

bool removeDatabaseLeftovers(const QString& path) {
    const auto removeFile = [](const QString& file) {
        return !QFileInfo::exists(file) || QFile::remove(file);
    };
    bool clear = removeFile(path);
    clear = removeFile(path + QStringLiteral(".lock")) && clear;
    QDir work(wordIndexWorkFolder(path));
    clear = (!work.exists() || work.removeRecursively()) && clear;
    return clear;
}

PendingDatabase::PendingDatabase(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw PendingDatabaseError(QStringLiteral("Nelze vytvořit složku %1").arg(folder));
    const QDir dir(folder);
    final_ = dir.absoluteFilePath(QLatin1String(kDataDatabaseName));
    temporary_ = final_ + QLatin1String(kPendingSuffix);
    if (!removeDatabaseLeftovers(temporary_))
        throw PendingDatabaseError(
            QStringLiteral("Nelze odstranit pozůstatky přerušeného běhu: %1").arg(temporary_));
    // Earlier versions of this tool gave the word index a work folder of a random name.
    for (const QString& name : dir.entryList({QStringLiteral("slova-??????")}, QDir::Dirs))
        QDir(dir.absoluteFilePath(name)).removeRecursively();
}

PendingDatabase::~PendingDatabase() {
    if (!committed_) removeDatabaseLeftovers(temporary_);
}

void PendingDatabase::commit() {
    // rename() replaces an existing database in one step, where QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temporary_).constData(),
                    QFile::encodeName(final_).constData()) != 0) {
        removeDatabaseLeftovers(temporary_);
        throw PendingDatabaseError(
            QStringLiteral("Databázi nelze přejmenovat na konečné jméno %1").arg(final_));
    }
    committed_ = true;
    removeDatabaseLeftovers(temporary_);
}

}  // namespace kodex::datagen
