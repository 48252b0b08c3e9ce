// Replacing the program's files.
#include "replace.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <vector>

namespace kodex::updater {

namespace {

const QString kNew = QStringLiteral(".kodex-new");
const QString kOld = QStringLiteral(".kodex-old");

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

bool waitForExit(qint64 pid, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    while (QFileInfo::exists(entry)) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(100);
    }
    return true;
}

QString replaceProgramFiles(const QString& fromFolder, const QString& programFolder) {
    const QDir from(fromFolder), to(programFolder);
    QStringList names;
    QDirIterator it(fromFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << from.relativeFilePath(it.next());
    names.sort();
    if (names.isEmpty()) return QStringLiteral("Složka %1 neobsahuje žádný soubor").arg(fromFolder);

    // Stage every new file beside its target.
    std::vector<QString> staged;
    const auto unstage = [&] {
        for (const QString& path : staged) QFile::remove(path);
    };
    for (const QString& name : names) {
        const QString target = to.absoluteFilePath(name);
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            unstage();
            return QStringLiteral("Složku pro %1 nelze vytvořit").arg(target);
        }
        const QString temporary = target + kNew;
        QFile::remove(temporary);
        if (!QFile::copy(from.absoluteFilePath(name), temporary)) {
            unstage();
            return QStringLiteral("Soubor %1 nelze zapsat").arg(temporary);
        }
        QFile::setPermissions(temporary, QFileInfo(from.absoluteFilePath(name)).permissions());
        staged.push_back(temporary);
    }

    // Move the old files aside and the new ones in; undo everything on the first failure.
    std::vector<std::pair<QString, bool>> done;  // target, whether an old file was moved aside
    for (const QString& name : names) {
        const QString target = to.absoluteFilePath(name);
        const bool hadOld = QFileInfo::exists(target);
        bool ok = !hadOld || renameFile(target, target + kOld);
        if (ok && !renameFile(target + kNew, target)) {
            if (hadOld) renameFile(target + kOld, target);
            ok = false;
        }
        if (!ok) {
            for (auto undo = done.rbegin(); undo != done.rend(); ++undo) {
                QFile::remove(undo->first);
                if (undo->second) renameFile(undo->first + kOld, undo->first);
            }
            unstage();
            return QStringLiteral("Soubor %1 nelze nahradit").arg(target);
        }
        done.push_back({target, hadOld});
    }
    // What was moved aside may be a folder that stood where the new program has a file; left
    // behind, it would make the next update fail when it moves that file aside.
    for (const auto& [target, hadOld] : done) {
        if (!hadOld) continue;
        const QString aside = target + kOld;
        const QFileInfo info(aside);
        if (info.isDir() && !info.isSymLink())
            QDir(aside).removeRecursively();
        else
            QFile::remove(aside);
    }
    return {};
}

}  // namespace kodex::updater
