// Writing attached files into the work folder and opening them with the desktop.
//
// Everything below the work folder is done relative to a descriptor of the folder itself
// (openat, fstatat, unlinkat): the folder is opened once without following a link, so neither
// the folder nor the file can be swapped for a link between the check and the write. An
// existing regular file is used as it is, which is what makes the second opening of an
// attachment cheap; a new file is created exclusively, so a link that appears in the meantime
// makes the attempt fail instead of being followed.
#include "viewer/attachedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <cerrno>

#include "core/interaction.h"
#include "core/tempfiles.h"
#include "db/firebird.h"
#include "platform/os.h"

namespace kodex::viewer {

const QString kAttachedFileDefaultName = QStringLiteral("priloha");

namespace {

// The longest file name the usual Linux file systems take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

const QString kNoProgram = QStringLiteral(
    "Nemohu otevřít soubor\r\n%1\r\n\r\nPro otevírání souborů typu %2 není nastavený žádný "
    "program");
// Our own hint for PDF files: a free reader and where to get it.
const QString kPdfHint = QStringLiteral(
    "Soubory PDF otevře například volně šiřitelný prohlížeč dokumentů Evince. Nainstalujete jej "
    "správcem softwaru své distribuce (balíček evince), popřípadě jej získáte na adrese "
    "https://wiki.gnome.org/Apps/Evince.");

// The hourglass while the file is read, written and handed over; restored before any box.
class tbusycursor {
  public:
    tbusycursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~tbusycursor() { restore(); }
    tbusycursor(const tbusycursor&) = delete;
    tbusycursor& operator=(const tbusycursor&) = delete;
    void restore() {
        if (active_) QGuiApplication::restoreOverrideCursor();
        active_ = false;
    }

  private:
    bool active_;
};

// A descriptor closed with its owner.
class tfd {
  public:
    explicit tfd(int fd) : fd_(fd) {}
    ~tfd() {
        if (fd_ >= 0) ::close(fd_);
    }
    tfd(const tfd&) = delete;
    tfd& operator=(const tfd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Makes sure the file name exists in the folder as a regular file with the attachment's
// bytes. Returns false when it cannot.
bool placeFile(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    // The folder lies inside the private temporary folder; it is made private too.
    if (!makePrivateFolder(folder, twideraccess::tighten).ok()) return false;
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const tfd dir(
        ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) return false;

    struct stat status {};
    if (::fstatat(dir.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(status.st_mode)) return true;
        // A link is removed, never followed; anything else under the name is left alone.
        if (!S_ISLNK(status.st_mode) || ::unlinkat(dir.get(), name.constData(), 0) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    const tfd file(::openat(dir.get(), name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return false;
    if (!writeAll(file.get(), bytes)) {
        // A half-written file would be taken as complete by the next opening.
        ::unlinkat(dir.get(), name.constData(), 0);
        return false;
    }
    return true;
}

}  // namespace

std::optional<QString> xdgDefaultProgram(const QString& mimeType) {
    return systemOs().desktopProgramFor(mimeType);
}

tdesktop& attachedFileDesktop() {
    static tdesktop desktop{
        [](const QString& mimeType) { return os().desktopProgramFor(mimeType); },
        [](const QString& path) { return os().openWithDesktop(path); }};
    return desktop;
}

QString attachedFileName(const QString& stored) {
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();

    // Only dots (".", ".."): nothing is left of the name.
    if (name.count(QLatin1Char('.')) == name.size()) return kAttachedFileDefaultName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (base.isEmpty()) base = kAttachedFileDefaultName;

    // Too long a name is cut before the extension, whole characters at a time.
    while ((base + extension).toUtf8().size() > kMaxNameBytes && !base.isEmpty()) {
        base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    if (base.isEmpty()) return kAttachedFileDefaultName;
    return base + extension;
}

bool openAttachedFile(db::Transaction& data, qint32 id, const QString& workFolder,
                      ttempfiles& tempFiles) {
    tbusycursor cursor;
    QString name;
    QByteArray bytes;
    {
        db::Statement query(data);
        query.prepare(QStringLiteral("select FILENAME, FILEDATA from EXTFILE where ID=:ID"));
        query.setInt(QStringLiteral("ID"), id);
        query.execute();
        if (!query.next()) return false;
        name = attachedFileName(query.getString(0));
        bytes = query.getBlob(1);
        query.close();
    }

    QString folder = workFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    if (folder.isEmpty()) return false;
    const QString path = folder + QLatin1Char('/') + name;
    if (!placeFile(folder, QFile::encodeName(name), bytes)) return false;
    tempFiles.add(path);

    tdesktop& desktop = attachedFileDesktop();
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    const std::optional<QString> program =
        desktop.defaultProgram ? desktop.defaultProgram(mimeType) : std::nullopt;
    if (program && program->isEmpty()) {
        cursor.restore();
        const QString extension = QFileInfo(name).suffix().toUpper();
        QString text = kNoProgram.arg(path, extension);
        if (extension == QLatin1String("PDF")) text += QStringLiteral("\r\n\r\n") + kPdfHint;
        currentInteraction().error(text);
        return false;
    }
    return desktop.open ? desktop.open(path) : false;
}

}  // namespace kodex::viewer
