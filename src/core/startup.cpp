// Start-up values: the command-line parser, the private temporary folder, the editorial flag
// and the rest of what is computed before the first window.
#include "core/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

#include "core/configvalue.h"
#include "platform/os.h"
#include "platform/settings.h"

namespace kodex {
namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toUtf8().toStdString());
}

bool isSwitchStart(const QString& argument) {
    // Both "-" and "/" start a switch, so any argument that begins with "/" is read as a switch
    // too.
    return argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'));
}

QString executableFolder() {
    // applicationDirPath is already absolute, so it needs no further resolving.
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    // Without an application object (tools, tests) the kernel still knows the executable.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

}  // namespace

bool tcommandline::flag(const QString& name) const {
    for (const QString& argument : arguments_) {
        // The length check demands exactly the name after the first character: "-TestMode" matches
        // "testmode", while "-testmode2" and "--testmode" do not.
        if (argument.size() == name.size() + 1 && isSwitchStart(argument) &&
            QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool tcommandline::value(const QString& name, QString& out) const {
    for (const QString& argument : arguments_) {
        if (!isSwitchStart(argument)) continue;
        // An argument without "=" is a flag switch and is skipped here.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        // The name is the text between the first character and the first "=": "/d=/srv/data" gives
        // name "d" and value "/srv/data", and "-d=a=b" gives "a=b".
        if (QStringView(argument).mid(1, equals - 1).compare(name, Qt::CaseInsensitive) == 0) {
            out = argument.mid(equals + 1);
            return true;
        }
    }
    // out is cleared so that a caller never keeps a stale value after a miss.
    out.clear();
    return false;
}

void preparePrivateFolder(const QString& path) {
    const tfoldercheck check = makePrivateFolder(path);
    if (!check.ok()) fail(privateFolderMessage(path, check));
}

bool readEditorialFlag() {
    const QVariant stored = systemValue(QStringLiteral("Redakce"));
    // The setting may come back typed as a Boolean or as text; any other type counts as false.
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    if (stored.typeId() != QMetaType::QString) return false;
    bool editorial = false;
    decodeBool(stored.toString(), editorial);
    return editorial;
}

QString withoutTrailingSeparators(const QString& text) {
    qsizetype end = text.size();
    // Example: "/data//" gives "/data", and "/" gives an empty string.
    while (end > 0 && (text[end - 1] == QLatin1Char('/') || text[end - 1] == QLatin1Char('\\'))) {
        --end;
    }
    return text.left(end);
}

QString shortVersionOf(const QString& versionText) {
    const qsizetype firstDot = versionText.indexOf(QLatin1Char('.'));
    if (firstDot < 0) return versionText;
    const qsizetype secondDot = versionText.indexOf(QLatin1Char('.'), firstDot + 1);
    return secondDot < 0 ? versionText : versionText.left(secondDot);
}

QString effectiveUserName() { return processLoginName(); }

QString protocolDuration(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    // Example: 90061 seconds gives "25h 1m 1s", since hours are not wrapped at 24.
    return QStringLiteral("%1h %2m %3s")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60)
        .arg(seconds % 60);
}

QString privateTempFolder() {
    // The effective user id keeps the folders of different users apart in a shared temporary
    // folder.
    return QDir::tempPath() + QStringLiteral("/kodex-") + QString::number(os().effectiveUserId());
}

tstartup tstartup::compute(const QStringList& arguments) {
    tstartup values;
    values.editorial = readEditorialFlag();
    values.commandLine = tcommandline(arguments);

    values.programFolder = withoutTrailingSeparators(executableFolder());
    QString dataFolder;
    // An empty "-d=" still matches, so it gives an empty data folder rather than the program
    // folder.
    values.dataFolder = values.commandLine.value(QStringLiteral("d"), dataFolder)
                            ? withoutTrailingSeparators(dataFolder)
                            : values.programFolder;
    values.testMode = values.commandLine.flag(QStringLiteral("testmode"));
    values.powerOff = values.commandLine.flag(QStringLiteral("shutdown"));
    values.userName = effectiveUserName();

    values.tempFolder = privateTempFolder();
    // The private folder is prepared before the work folder, because the work folder lies inside
    // it; a refusal throws, and compute returns nothing.
    preparePrivateFolder(values.tempFolder);
    // The work folder lies inside the private folder, where nobody else can have been; one
    // that an earlier version made with the umask's permissions is simply tightened.
    const QString work = values.tempFolder + QStringLiteral("/~kodex");
    const tfoldercheck workCheck = makePrivateFolder(work, twideraccess::tighten);
    if (!workCheck.ok()) fail(privateFolderMessage(work, workCheck));
    // The trailing "/" lets callers append names directly, as updaterProgramAndArguments does with
    // "program".
    values.workFolder = work + QLatin1Char('/');

    values.bulletinFile = values.programFolder + QStringLiteral("/BULLETIN/Bulletin.html");
#ifdef KODEX_VERSION_TEXT
    values.versionText = QStringLiteral(KODEX_VERSION_TEXT);
#endif
    // Without KODEX_VERSION_TEXT, versionText stays empty, and so does shortVersion.
    values.shortVersion = shortVersionOf(values.versionText);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When there is no documents location, documentsFolder stays empty.
    if (!documents.isEmpty())
        values.documentsFolder = withoutTrailingSeparators(documents) + QLatin1Char('/');
    return values;
}

tstartup& tstartup::current() {
    // A function-local static, created on the first call and default-constructed until the program
    // assigns the computed values to it.
    static tstartup values;
    return values;
}

}  // namespace kodex
