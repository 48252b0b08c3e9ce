// Read-only mode of Firebird databases: the header flag and the switch through the client API.
#include "db/readonly.h"

#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <string>

#include "db/embedded.h"

namespace kodex::db {

namespace {

// The header page of the on-disk structures 11 and 12 (Firebird 2 and 3): the page size at
// byte 16, the structure version at 18 (with the high bit set by Firebird 3), the flags at 42.
constexpr int kHeaderBytes = 44;
constexpr int kPageType = 1;
constexpr quint16 kReadOnlyFlag = 0x20;

// Assembles an unsigned 16-bit value from two header bytes, low byte first; the casts to unsigned
// char keep a byte of 0x80 or more from sign-extending into the upper bits.
quint16 littleEndian16(const QByteArray& bytes, int at) {
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* pvector = status;
    char buffer[1024];
    // fb_interpret writes one message at a time and advances pvector past it, returning 0 once the
    // vector is used up, so every message of the status vector becomes one line.
    while (fb_interpret(buffer, sizeof buffer, &pvector) > 0)
        parts << QString::fromLocal8Bit(buffer);
    return parts.join(QLatin1Char('\n'));
}

void check(const ISC_STATUS* status) {
    // A status vector reports failure when its first cluster is 1 and the error code after it is
    // nonzero; status[1] is that code and is kept as the gdsCode.
    if (status[0] == 1 && status[1] != 0) {
        ISC_STATUS copy[ISC_STATUS_LENGTH];
        std::copy(status, status + ISC_STATUS_LENGTH, copy);
        throw Error(statusText(status), isc_sqlcode(copy), status[1]);
    }
}

void appendString(std::string& dpb, char tag, const QByteArray& value) {
    // A parameter block gives each string a one-byte length, so longer values are cut: a 300-byte
    // password is sent as its first 255 bytes.
    const int len = std::min<int>(static_cast<int>(value.size()), 255);
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(len));
    dpb.append(value.constData(), static_cast<size_t>(len));
}

// One attachment that asks for a header switch (a parameter tag with the value 0 or 1), detached
// again.
void switchHeader(const QString& location, const Credentials& credentials, char tag, bool on) {
    prepareClientEnvironment();
    std::string dpb;
    dpb.push_back(isc_dpb_version1);
    appendString(dpb, isc_dpb_user_name, credentials.user.toUtf8());
    appendString(dpb, isc_dpb_password, credentials.password.toUtf8());
    // The switch is a numeric cluster: the tag, a length of 1, then a single byte 0 or 1.
    dpb.push_back(tag);
    dpb.push_back(1);
    dpb.push_back(on ? 1 : 0);
    const QByteArray path = location.toLocal8Bit();
    isc_db_handle handle = 0;
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, path.constData(), &handle, static_cast<short>(dpb.size()),
                        dpb.data());
    check(status);
    // Nothing else is done on this attachment; the engine has applied the header switch once the
    // attach has succeeded.
    isc_detach_database(status, &handle);
    check(status);
}

}  // namespace

bool isReadOnlyDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(kHeaderBytes);
    // A header shorter than 44 bytes or a first page not of the header type is not treated as a
    // database at all.
    if (header.size() < kHeaderBytes || header[0] != kPageType) return false;
    const quint16 pageSize = littleEndian16(header, 16);
    const quint16 ods = littleEndian16(header, 18) & 0x7FFF;
    // The page size must be a power of two of at least 1024: for 8192, 8192 & 8191 is 0; for 3000
    // it is not. The version has its top bit masked off first, so Firebird 3's 0x800C reads as 12.
    if (pageSize < 1024 || (pageSize & (pageSize - 1)) != 0 || (ods != 11 && ods != 12))
        return false;
    return (littleEndian16(header, 42) & kReadOnlyFlag) != 0;
}

bool isReadOnlyDatabase(Database& database) {
    const char items[] = {isc_info_db_read_only, isc_info_end};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status;
    isc_database_info(status, static_cast<isc_db_handle*>(database.handle()), sizeof items, items,
                      sizeof buffer, buffer);
    check(status);
    // The reply is the item byte, a two-byte little-endian length, then the value. A reply that
    // starts with anything else counts as not read-only.
    if (buffer[0] != isc_info_db_read_only) return false;
    const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, length) != 0;
}

bool isForcedWrites(Database& database) {
    const char items[] = {isc_info_forced_writes, isc_info_end};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status;
    isc_database_info(status, static_cast<isc_db_handle*>(database.handle()), sizeof items, items,
                      sizeof buffer, buffer);
    check(status);
    if (buffer[0] != isc_info_forced_writes) return false;
    const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    return isc_vax_integer(buffer + 3, length) != 0;
}

void setForcedWrites(const QString& location, const Credentials& credentials, bool on) {
    switchHeader(location, credentials, isc_dpb_force_write, on);
}

namespace {

QString bulkMarker(const QString& location) { return location + QStringLiteral(".hromadny-zapis"); }

// The file's pages written by the engine without forcing reach the disk.
bool syncFile(const QString& path) {
    // The written pages belong to the file, not to the descriptor, so a fresh read-only descriptor
    // is enough for fsync to flush what the engine left in the cache.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

BulkWrites::BulkWrites(Database& data, const QString& location, const Credentials& credentials,
                       bool local)
    : location_(location), credentials_(credentials) {
    // The marker is created before the switch, so a process killed right after the switch still
    // leaves it behind; without a marker the switch is not made at all.
    if (!local || !isForcedWrites(data)) return;
    QFile marker(bulkMarker(location));
    if (!marker.open(QIODevice::WriteOnly)) return;
    marker.close();
    try {
        setForcedWrites(location, credentials, false);
        switched_ = true;
    } catch (const Error&) {
        // The failed switch leaves forced writes on, so the marker would wrongly point
        // restoreForcedWrites at this database.
        QFile::remove(marker.fileName());
    }
}

BulkWrites::~BulkWrites() { finish(); }

// While forced writes are on, each page already reached the disk, so there is nothing to flush.
bool BulkWrites::sync() const { return !switched_ || syncFile(location_); }

bool BulkWrites::finish() noexcept {
    if (!switched_) return true;
    // Clearing the flag first makes a later call, including the destructor's, a no-op, even when
    // the switch below fails.
    switched_ = false;
    const bool synced = syncFile(location_);
    try {
        setForcedWrites(location_, credentials_, true);
        // The marker goes only after the switch has succeeded; on any exception it stays for
        // restoreForcedWrites.
        QFile::remove(bulkMarker(location_));
    } catch (...) {
    }
    return synced;
}

void restoreForcedWrites(const QString& location, const Credentials& credentials) {
    if (!QFileInfo::exists(bulkMarker(location))) return;
    try {
        setForcedWrites(location, credentials, true);
        QFile::remove(bulkMarker(location));
    } catch (const Error&) {
    }
}

void setDatabaseReadOnly(const QString& location, const Credentials& credentials, bool readOnly) {
    prepareClientEnvironment();
    const bool local = isLocalLocation(location);
    const QString lockFile = location + QStringLiteral(".lock");
    // A database in read-only mode needs no lock file; one made only for the switch goes again,
    // so that an installed collection's folder keeps nothing but what was installed.
    const bool removeLockFile = local && readOnly && !QFileInfo::exists(lockFile);
    std::unique_ptr<DatabaseUserLock> lock;
    if (local) lock = std::make_unique<DatabaseUserLock>(location);
    switchHeader(location, credentials, isc_dpb_set_db_readonly, readOnly);
    // The lock is released before the lock file is removed.
    lock.reset();
    if (removeLockFile) QFile::remove(lockFile);
}

}  // namespace kodex::db
