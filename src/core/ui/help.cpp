// Help pages and help requests.
#include "core/ui/help.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

#include "core/counters.h"
#include "core/process.h"
#include "core/startup.h"
#include "core/usagecodes.h"

namespace kodex::ui {
namespace {

// This is a function-local static that is empty until setDocumentOpener sets it. While empty,
// openWithDesktop falls back to openDocument.
tdocumentopener& opener() {
    static tdocumentopener current;
    return current;
}

// Writes the built-in pages into folder; returns whether all were written.
bool writeBuiltInPages(const QString& folder) {
    // mkpath also creates missing parent folders. If that fails, nothing is copied.
    if (!QDir().mkpath(folder)) return false;
    bool ok = true;
    // Only the files directly under the ":/help" resource folder are copied, without subfolders.
    QDirIterator it(QStringLiteral(":/help"), QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        // QFile::copy does not overwrite an existing file, so the old page is removed first.
        QFile::remove(target);
        // The copy runs before the "&& ok" test, so every page is still tried after a failure, and
        // ok stays false once any copy fails.
        ok = QFile::copy(source, target) && ok;
        // A copy from the resource system keeps its read-only permissions. Giving the owner write
        // access lets a later run remove and replace the file.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return ok;
}

}  // namespace

QString helpFolder(const tstartup& startup) {
    // Beside the program in a folder installation; under share/kodex in a system-wide one,
    // where the program lives in bin/.
    for (const QString& installed :
         {startup.programFolder + QStringLiteral("/help"),
          startup.programFolder + QStringLiteral("/../share/kodex/help")}) {
        // The folders are checked in order, and the first that holds the contents page is used.
        if (QFileInfo::exists(installed + QLatin1Char('/') + QLatin1String(kHelpContentsPage)))
            return QDir::cleanPath(installed);
    }
    if (startup.tempFolder.isEmpty()) return QString();
    // Remembers the folder already written in this process. A different temp folder is written
    // anew. A failed write leaves this unchanged, so the next call tries again.
    static QString written;
    const QString folder = startup.tempFolder + QStringLiteral("/help");
    if (written != folder) {
        if (!writeBuiltInPages(folder)) return QString();
        written = folder;
    }
    return folder;
}

QString helpPage(const QString& folder, int topic) {
    // For example, topic 125 gives folder + "/125.html".
    const QString page = folder + QStringLiteral("/%1.html").arg(topic);
    if (QFileInfo::exists(page)) return page;
    return folder + QLatin1Char('/') + QLatin1String(kHelpContentsPage);
}

tdocumentopener setDocumentOpener(tdocumentopener newOpener) {
    tdocumentopener previous = opener();
    // The previous opener is returned, so a test can put it back.
    opener() = std::move(newOpener);
    return previous;
}

bool openWithDesktop(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    if (opener()) return opener()(path);
    return openDocument(path);
}

bool requestHelp(int context) {
    // Context 0 returns before anything is counted.
    if (context == 0) return false;
    usageCounters().count(usage::help);
    const QString folder = helpFolder(tstartup::current());
    // When no help folder is available, nothing is opened and false is returned.
    return !folder.isEmpty() && openWithDesktop(helpPage(folder, context));
}

bool requestHelpContents() {
    usageCounters().count(usage::help);
    const QString folder = helpFolder(tstartup::current());
    return !folder.isEmpty() &&
           openWithDesktop(folder + QLatin1Char('/') + QLatin1String(kHelpContentsPage));
}

void bindHelpKey(QWidget* window, int topic) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // A window shortcut fires while the window or any of its children has the focus.
    key->setContext(Qt::WindowShortcut);
    // The topic is captured by value. With window as the context, the connection ends when the
    // window is destroyed.
    QObject::connect(key, &QShortcut::activated, window, [topic] { requestHelp(topic); });
}

}  // namespace kodex::ui
