// ZIP archives through libzip.
#include "update/archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace kodex::update {

namespace {

// Unix file types in the upper bits of the external attributes an archive written on Unix
// carries.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kRegular = 0100000;
constexpr quint32 kDirectory = 0040000;

// The archive is only read, so the deleter discards it instead of closing it and nothing is
// written back.
struct tzipcloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

QString zipMessage(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

// True when name stays below the folder: relative, no empty or "." / ".." component, no
// backslash or drive letter another system would read as a path.
bool safeName(const QString& name) {
    // Refuses names such as "/etc/x", "a\b", "C:x" or ones holding a NUL character before
    // splitting them.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    QString path = name;
    // A folder entry such as "docs/" is checked as "docs", while "a//b", "a/./b" and "../x" each
    // yield a refused component.
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

}  // namespace

ArchiveError::ArchiveError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

std::vector<tarchiveitem> unpackArchive(const QString& archivePath, const QString& folder,
                                        const tunpackprogress& progress) {
    int code = 0;
    std::unique_ptr<zip_t, tzipcloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        throw ArchiveError(
            QStringLiteral("Archiv \"%1\" nelze otevřít: %2").arg(archivePath, message));
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<tarchiveitem> items;
    quint64 totalBytes = 0;
    // Every item is judged before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            throw ArchiveError(QStringLiteral("Archiv \"%1\" je poškozený").arg(archivePath));
        const QString name = QString::fromUtf8(stat.name);
        if (!safeName(name))
            throw ArchiveError(
                QStringLiteral("Archiv obsahuje nepřípustnou položku \"%1\"").arg(name));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), static_cast<zip_uint64_t>(i), 0, &system,
                                         &attributes);
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        if (system == ZIP_OPSYS_UNIX) {
            // Unix keeps the file mode in the upper 16 bits of the external attributes; a type of
            // 0 means none was recorded and is accepted.
            const quint32 type = (attributes >> 16) & kTypeMask;
            // A name ending in "/" must carry the directory type and any other name the
            // regular-file type; a symbolic link or device entry is refused.
            if (type != 0 && type != (isFolder ? kDirectory : kRegular))
                throw ArchiveError(QStringLiteral("Archiv obsahuje položku \"%1\", která není "
                                                  "obyčejný soubor ani složka")
                                       .arg(name));
        }
        // Folders are stored without their trailing slash, so absoluteFilePath and removeUnpacked
        // get plain names.
        items.push_back({isFolder ? name.chopped(1) : name, isFolder});
        // stat.size is the uncompressed size, and the sum of these sizes is the basis for the
        // percentages.
        totalBytes += stat.size;
    }

    const QDir root(folder);
    // Only the target folder is created before the second pass; the loops over items use the same
    // count and index, so items[i] matches entry i.
    if (!QDir().mkpath(folder))
        throw ArchiveError(QStringLiteral("Nelze vytvořit složku \"%1\"").arg(folder));
    std::vector<tarchiveitem> written;
    quint64 doneBytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const tarchiveitem& item = items[static_cast<size_t>(i)];
        const QString target = root.absoluteFilePath(item.name);
        if (item.folder) {
            if (!QDir().mkpath(target))
                throw ArchiveError(QStringLiteral("Nelze vytvořit složku \"%1\"").arg(target));
            written.push_back(item);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A symbolic link already standing at the target would lead the write elsewhere.
        if (QFileInfo(target).isSymLink()) QFile::remove(target);
        zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            throw ArchiveError(QStringLiteral("Položku \"%1\" archivu nelze číst: %2")
                                   .arg(item.name, zipMessage(zip_get_error(archive.get()))));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(file);
            throw ArchiveError(QStringLiteral("Soubor \"%1\" nelze zapsat").arg(target));
        }
        // The file counts as written once it has been opened and truncated, before any data is
        // copied into it.
        written.push_back(item);
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                zip_fclose(file);
                throw ArchiveError(
                    QStringLiteral("Položku \"%1\" archivu nelze číst").arg(item.name));
            }
            if (n == 0) break;
            if (out.write(buffer, n) != n) {
                zip_fclose(file);
                throw ArchiveError(QStringLiteral("Soubor \"%1\" nelze zapsat").arg(target));
            }
            doneBytes += static_cast<quint64>(n);
        }
        zip_fclose(file);
        out.close();
        if (progress) {
            // Progress is reported after each whole file, not after each folder: 50 000 of 200 000
            // bytes gives 25, and an archive of empty files reports 100.
            const int percent =
                totalBytes == 0 ? 100 : static_cast<int>(doneBytes * 100 / totalBytes);
            // A stop returns the files finished so far, with the current one complete, and raises
            // no error.
            if (!progress(percent)) break;
        }
    }
    return written;
}

void removeUnpacked(const QString& folder, const std::vector<tarchiveitem>& items) {
    const QDir root(folder);
    // Goes last to first, so entries listed after a folder, such as its contents, are removed
    // before rmdir tries the folder; a folder that is not empty stays.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const QString path = root.absoluteFilePath(it->name);
        if (it->folder) {
            QDir().rmdir(path);
        } else {
            // Gives the owner read and write rights first, so a file unpacked as read-only can
            // still be deleted; failures are ignored.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(path);
        }
    }
}

void writeArchive(const QString& archivePath,
                  const std::vector<std::pair<QString, QString>>& files) {
    // ZIP_EXCL makes zip_open fail on an existing file, so any old archive at the path is deleted
    // first.
    QFile::remove(archivePath);
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive)
        throw ArchiveError(QStringLiteral("Archiv \"%1\" nelze vytvořit").arg(archivePath));
    for (const auto& [name, path] : files) {
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source,
                                    ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add rejected still belongs to the caller and has to be freed
            // here.
            if (source) zip_source_free(source);
            zip_discard(archive);
            throw ArchiveError(QStringLiteral("Soubor \"%1\" nelze přidat do archivu").arg(path));
        }
    }
    // libzip writes the archive only when it is closed, so read and write failures show up at this
    // point; the archive is then discarded.
    if (zip_close(archive) != 0) {
        const QString message = zipMessage(zip_get_error(archive));
        zip_discard(archive);
        throw ArchiveError(
            QStringLiteral("Archiv \"%1\" nelze zapsat: %2").arg(archivePath, message));
    }
}

}  // namespace kodex::update
