// The update of a data database in read-only mode: switched to read-write and back.
#include "update/sharedupdate.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/sharedcollection.h"
#include "db/readonly.h"

namespace kodex::update {

namespace {

// Rolls back only a transaction that is still active and swallows any exception, so cleanup on the
// way to a result never replaces that result with an error of its own.
void rollbackQuietly(db::Transaction& tr) {
    try {
        if (tr.isActive()) tr.rollback();
    } catch (...) {
    }
}

// Swallows any exception from close, for the same reason as rollbackQuietly: the switch that
// follows needs the attachment gone, not a report about closing it.
void closeQuietly(db::Database& data) {
    try {
        data.close();
    } catch (...) {
    }
}

// Builds a result with outcome failed and the given text; every other field keeps its default.
tupdateresult failed(const QString& message) {
    tupdateresult result;
    result.outcome = tupdateoutcome::failed;
    result.message = message;
    return result;
}

// The owner of a file without write permission may give it for the while of the update.
class townerwrite {
  public:
    // Does nothing when stat fails or the owner already has write permission. Otherwise it adds
    // only the owner write bit; the 07777 mask keeps the permission bits and drops the file-type
    // bits. For example, mode 0444 becomes 0644. The old mode is remembered only when chmod
    // succeeded, so a refused chmod leaves nothing to restore.
    explicit townerwrite(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat st {};
        if (::stat(path_.constData(), &st) != 0 || (st.st_mode & S_IWUSR) != 0) return;
        if (::chmod(path_.constData(), (st.st_mode & 07777) | S_IWUSR) == 0) {
            mode_ = st.st_mode & 07777;
            changed_ = true;
        }
    }
    // Restores the exact earlier mode, 0444 in the example. A failure of chmod here is ignored.
    ~townerwrite() {
        if (changed_) ::chmod(path_.constData(), mode_);
    }
    // Not copyable, so the earlier mode is restored exactly once.
    townerwrite(const townerwrite&) = delete;
    townerwrite& operator=(const townerwrite&) = delete;

  private:
    QByteArray path_;
    mode_t mode_ = 0;
    bool changed_ = false;
};

}  // namespace

tupdateresult applyWithWriteAccess(db::Database& data, db::Transaction& dataTr,
                                   const QString& location, const db::Credentials& credentials,
                                   bool local, const std::function<tupdateresult()>& apply) {
    try {
        // A failed read-only check ends here, before anything is rolled back or closed, so the
        // data module keeps its connection.
        if (!db::isReadOnlyDatabase(data)) return apply();
    } catch (const db::Error& e) {
        return failed(failureMessage(e.message()));
    }
    // The permission check comes before the close, so a refused user still has the database open
    // and untouched.
    if (local && !mayAdministerDatabase(location))
        return failed(administratorNeededMessage(location));

    // The lock file the read-write attachments make goes again with the read-only mode.
    const QString lockFile = location + QStringLiteral(".lock");
    // Checked before any read-write attachment exists, so only a lock file that this update makes
    // is removed afterwards.
    const bool removeLockFile = local && !QFileInfo::exists(lockFile);
    std::unique_ptr<townerwrite> permission;
    // The write permission is given before the switch, because switching the mode writes to the
    // file.
    if (local) permission = std::make_unique<townerwrite>(location);
    // The engine switches only a database this process has no attachment to, so the module's
    // transaction and connection go first.
    rollbackQuietly(dataTr);
    closeQuietly(data);
    tupdateresult result;
    // Says whether the mode really changed. It picks the message and decides whether to switch
    // back.
    bool switched = false;
    try {
        db::setDatabaseReadOnly(location, credentials, false);
        switched = true;
        data.open(location, credentials);
        dataTr.start();
        result = apply();
    } catch (const std::exception& e) {
        // A db::Error gives its own message; any other exception falls back to what().
        const QString reason = dynamic_cast<const db::Error*>(&e)
                                   ? static_cast<const db::Error&>(e).message()
                                   : QString::fromLocal8Bit(e.what());
        result = failed(failureMessage(
            switched ? reason
                     : QStringLiteral("Databázi %1 nelze přepnout do režimu zápisu: %2")
                           .arg(QDir::toNativeSeparators(location), reason)));
    }
    // Closes again whether apply succeeded or threw, so that the switch back can happen in both
    // cases.
    rollbackQuietly(dataTr);
    closeQuietly(data);
    if (switched) {
        try {
            db::setDatabaseReadOnly(location, credentials, true);
        } catch (const db::Error& e) {
            const QString note =
                QStringLiteral("Databázi %1 se nepodařilo vrátit do režimu pouze pro čtení: %2")
                    .arg(QDir::toNativeSeparators(location), e.message());
            // A failed switch back marks even an applied update as failed and appends its note to
            // any earlier message.
            result.outcome = tupdateoutcome::failed;
            result.message =
                result.message.isEmpty() ? note : result.message + QLatin1Char('\n') + note;
        }
    }
    // The permission is restored only after the switch back, which needs write access to the file.
    permission.reset();
    // Removes the lock file only if the file is read-only again, so a database left read-write
    // keeps the lock file of its attachments.
    if (removeLockFile && db::isReadOnlyDatabaseFile(location)) QFile::remove(lockFile);
    try {
        // Reopens in every case. A failure here only fills an empty message and leaves the outcome
        // as it was.
        data.open(location, credentials);
        dataTr.start();
    } catch (const db::Error& e) {
        if (result.message.isEmpty()) result.message = e.message();
    }
    return result;
}

}  // namespace kodex::update
