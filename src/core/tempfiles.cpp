// The temporary-file list.
#include "core/tempfiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kodex {

void ttempfiles::add(const QString& path) {
    const auto at = std::lower_bound(paths_.begin(), paths_.end(), path);
    if (at != paths_.end() && *at == path) return;
    paths_.insert(at, path);
}

bool ttempfiles::contains(const QString& path) const {
    return std::binary_search(paths_.begin(), paths_.end(), path);
}

QStringList ttempfiles::deleteAll() {
    QStringList failed;
    for (const QString& path : std::as_const(paths_)) {
        QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) continue;
        if (!info.isSymLink()) {
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        }
        if (!QFile::remove(path)) failed.append(path);
    }
    paths_.clear();
    return failed;
}

ttempfiles& tempFiles() {
    static ttempfiles files;
    return files;
}

}  // namespace kodex
