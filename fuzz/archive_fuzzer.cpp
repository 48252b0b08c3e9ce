// libFuzzer target: arbitrary bytes as an update package archive, unpacked into a fresh work
// folder by the same call the update uses. Whatever the archive holds, the call either refuses
// it or writes plain files and folders only below the work folder, each named in its answer.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <set>

#include "update/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kodex::update;
    // One folder for the whole run; the archive and the work folder are made anew each time.
    static QTemporaryDir base(QDir::tempPath() + QStringLiteral("/archive_fuzzer-XXXXXX"));
    if (!base.isValid()) __builtin_trap();
    const QString archivePath = base.filePath(QStringLiteral("input.zip"));
    const QString work = base.filePath(QStringLiteral("work"));
    {
        QFile file(archivePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::vector<tarchiveitem> items;
    bool refused = false;
    try {
        items = unpackArchive(archivePath, work);
    } catch (const ArchiveError&) {
        refused = true;
    }
    // Everything found below the work folder is a plain file or folder that the answer names
    // (a refusal in the middle may leave the items written before it).
    std::set<QString> named;
    for (const tarchiveitem& item : items) named.insert(item.name);
    const QDir root(work);
    QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !(info.isFile() || info.isDir())) __builtin_trap();
        const QString relative = root.relativeFilePath(info.filePath());
        if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
            __builtin_trap();
        if (!refused && !named.count(relative)) {
            // Folders a nested file needed are made on the way.
            if (!info.isDir()) __builtin_trap();
        }
    }
    // Nothing may appear beside the work folder and the archive.
    const QStringList beside =
        QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : beside)
        if (name != QLatin1String("input.zip") && name != QLatin1String("work")) __builtin_trap();
    QDir(work).removeRecursively();
    return 0;
}
