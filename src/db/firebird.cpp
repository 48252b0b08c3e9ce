// Implementation of the Firebird layer over the classic client API.
//
// Parameters are bound by overriding the described input type with the type of the value the
// caller gives (the engine converts between compatible types), so a column that the publisher
// declared SMALLINT or INTEGER, VARCHAR or CHAR, takes the same calls.
#include "db/firebird.h"

#include <ibase.h>

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "db/embedded.h"
#include "db/readonly.h"
#include "platform/cp1250.h"

namespace kodex::db {

namespace {

// Collects every message of the status vector: fb_interpret fills the buffer with one message,
// advances pvector past it and returns its length, so the loop ends once it returns 0. The
// messages are joined with newlines.
QString statusMessage(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* pvector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &pvector) > 0) {
        parts << QString::fromLocal8Bit(buffer);
    }
    return parts.join(QLatin1Char('\n'));
}

// The vector holds an error when status[0] is 1 and status[1] is a nonzero code. The thrown Error
// carries the full message text, the SQLCODE that isc_sqlcode derives, and status[1], the first
// error code of the vector.
void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) {
        ISC_STATUS copy[ISC_STATUS_LENGTH];
        std::memcpy(copy, status, sizeof copy);
        long sqlCode = isc_sqlcode(copy);
        throw Error(statusMessage(status), sqlCode, status[1]);
    }
}

// Each string item is written as tag, one length byte, then the bytes. Because the length fits in
// one byte, values longer than 255 bytes are cut to their first 255 bytes.
void appendDpbString(std::string& dpb, char tag, const QByteArray& value) {
    const int len = std::min<int>(value.size(), 255);
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(len));
    dpb.append(value.constData(), len);
}

// Builds the parameter buffer for both attach and create. A pageSize of 0 or less means attach,
// and only then is lc_ctype WIN1250 added. A positive pageSize means create, which adds page size,
// database charset and dialect 3. A forcedWrites below 0 leaves the file's setting unchanged; 0 or
// 1 sets it.
std::string makeDpb(const Credentials& credentials, int pageSize, const QString& charset,
                    int forcedWrites = -1) {
    std::string dpb;
    dpb.push_back(isc_dpb_version1);
    if (forcedWrites >= 0) {
        dpb.push_back(isc_dpb_force_write);
        dpb.push_back(1);
        dpb.push_back(static_cast<char>(forcedWrites));
    }
    appendDpbString(dpb, isc_dpb_user_name, credentials.user.toUtf8());
    appendDpbString(dpb, isc_dpb_password, credentials.password.toUtf8());
    // The engine refuses lc_ctype while it creates a database (the character sets are not
    // defined in it yet), so creation attaches without it and create() attaches again.
    if (pageSize <= 0) appendDpbString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("WIN1250"));
    if (pageSize > 0) {
        dpb.push_back(isc_dpb_page_size);
        dpb.push_back(4);
        // Numbers go in as a 4-byte length followed by little-endian bytes. For example, pageSize
        // 8192 is written as 0x00, 0x20, 0x00, 0x00.
        for (int i = 0; i < 4; ++i) dpb.push_back(static_cast<char>((pageSize >> (8 * i)) & 0xFF));
        appendDpbString(dpb, isc_dpb_set_db_charset, charset.toLatin1());
        dpb.push_back(isc_dpb_sql_dialect);
        dpb.push_back(4);
        const int dialect = 3;
        for (int i = 0; i < 4; ++i) dpb.push_back(static_cast<char>((dialect >> (8 * i)) & 0xFF));
    }
    return dpb;
}

// Zero-filled by calloc, with room for at least one variable even when n is 0 or negative. sqln
// records the capacity; after a describe, sqld holds the number of variables actually used.
XSQLDA* allocSqlda(int n) {
    const int count = std::max(n, 1);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(count);
    return da;
}

// Pairs with the calloc in allocSqlda, so the descriptors held by Statement are released with
// free.
struct SqldaDeleter {
    void operator()(XSQLDA* da) const { std::free(da); }
};
using SqldaPtr = std::unique_ptr<XSQLDA, SqldaDeleter>;

}  // namespace

// Decides whether a location names a file on this machine. With no colon, or a colon at the start,
// it is a path. A prefix before the colon without a slash is a host name: "srv:/data/x.fdb" is
// remote. "srv/3050:x.fdb" is remote because the part after the slash is all digits. "/a/b:c" and
// "dir/x:y" count as local paths.
bool isLocalLocation(const QString& location) {
    const int colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 0) return true;
    const QString prefix = location.left(colon);
    const int slash = prefix.indexOf(QLatin1Char('/'));
    if (slash < 0) return false;
    // "host/port:" names a server on a port of its own; any other slash makes it a path.
    if (slash == 0 || slash == prefix.size() - 1) return true;
    for (int i = slash + 1; i < prefix.size(); ++i)
        if (!prefix[i].isDigit()) return true;
    return false;
}

// The message is kept both as the std::runtime_error text and as a QString, so the Czech text
// survives without a round trip through std::string.
Error::Error(const QString& message, long sqlCode, long gdsCode)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      gdsCode_(gdsCode) {}

// ---------------------------------------------------------------------------------------------
// Database

struct Database::Impl {
    // 0 means not attached. Every client call that takes the database gets the address of this
    // field through handle().
    isc_db_handle handle = 0;
    // Number of the current attachment, taken from nextAttachment(); 0 while closed. Transactions
    // and statements store it and compare it to recognise handles left over from an earlier
    // attachment.
    quint64 attachment = 0;
    // Held only while attached. It is released on close or drop, and also when an attach fails.
    std::unique_ptr<DatabaseUserLock> lock;
};

namespace {

// Counts up across the whole process and all databases, starting from 1. No two attachments
// therefore share a number, even when the client library hands out the same handle value again.
quint64 nextAttachment() {
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

Database::Database() : d(std::make_unique<Impl>()) {}

// A destructor must not throw, so a failed detach is dropped here; close() has already cleared the
// handle and the lock by the time it reports the failure.
Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

void Database::open(const QString& location, const Credentials& credentials) {
    attach(location, credentials, -1);
}

// Any earlier attachment is closed first. The user lock is taken before the engine opens the file,
// so a process of another user is refused before attaching. The lock stays in a local variable
// until the attach succeeds; if anything throws, it is released on the way out.
void Database::attach(const QString& location, const Credentials& credentials, int forcedWrites) {
    close();
    prepareClientEnvironment();
    std::unique_ptr<DatabaseUserLock> lock;
    // A database in read-only mode is never written, so users may share it without the lock.
    if (isLocalLocation(location) && !isReadOnlyDatabaseFile(location))
        lock = std::make_unique<DatabaseUserLock>(location);
    const std::string dpb = makeDpb(credentials, 0, QString(), forcedWrites);
    const QByteArray path = location.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, path.constData(), &d->handle, static_cast<short>(dpb.size()),
                        dpb.data());
    // On failure the handle may have been written, so it is reset; otherwise isOpen() and close()
    // would treat it as attached.
    if (status[0] == 1 && status[1]) d->handle = 0;
    check(status);
    d->attachment = nextAttachment();
    d->lock = std::move(lock);
    location_ = location;
}

// Creation runs in three steps: create without lc_ctype, detach, then attach() again with the
// connection charset. The lock taken here lives until the end of this method, so the file stays
// covered while attach() takes a lock of its own. forcedWrites true passes -1, which keeps the
// engine's default; false passes 0, which switches forced writes off.
void Database::create(const QString& location, const Credentials& credentials, int pageSize,
                      const QString& charset, bool forcedWrites) {
    close();
    prepareClientEnvironment();
    std::unique_ptr<DatabaseUserLock> lock;
    if (isLocalLocation(location)) lock = std::make_unique<DatabaseUserLock>(location);
    const std::string dpb = makeDpb(credentials, pageSize, charset);
    const QByteArray path = location.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    // The final argument is the SQL dialect, 3, which matches the dialect written into the
    // parameter buffer.
    isc_create_database(status, 0, path.constData(), &d->handle, static_cast<short>(dpb.size()),
                        dpb.data(), 3);
    if (status[0] == 1 && status[1]) d->handle = 0;
    check(status);
    isc_detach_database(status, &d->handle);
    d->handle = 0;
    check(status);
    attach(location, credentials, forcedWrites ? -1 : 0);
}

// Also called with nothing attached, as attach() does first. In that case only a possible leftover
// lock is released.
void Database::close() {
    if (!d->handle) {
        d->lock.reset();
        return;
    }
    // The engine shuts a connection down even when it refuses the detach (open transactions,
    // for one), so the handle is gone either way; the failure is still reported.
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &d->handle);
    // The handle, attachment number and lock are all cleared before check(), so the object is
    // closed even when check() throws.
    d->handle = 0;
    d->attachment = 0;
    d->lock.reset();
    check(status);
}

// Deletes the attached database file through the engine. With nothing attached it does nothing.
// Like close(), it clears its state before reporting any failure.
void Database::drop() {
    if (!d->handle) return;
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &d->handle);
    d->handle = 0;
    d->attachment = 0;
    d->lock.reset();
    check(status);
}

bool Database::isOpen() const { return d->handle != 0; }

quint64 Database::attachment() const { return d->attachment; }

// Returned as void* so callers can cast it back to isc_db_handle*, the form the client calls
// expect.
void* Database::handle() { return &d->handle; }

// Lists user tables by reading the distinct relation names in RDB$RELATION_FIELDS and skipping the
// system ones that start with RDB$. The names are CHAR columns padded with spaces, hence the trim.
// It uses its own transaction; if a step throws, the Transaction destructor rolls it back.
QStringList Database::userTables() {
    Transaction tr(*this);
    tr.start();
    Statement st(tr);
    st.execute(QStringLiteral(
        "select distinct RDB$RELATION_NAME from RDB$RELATION_FIELDS where not RDB$RELATION_NAME "
        "starting with 'RDB$' order by RDB$RELATION_NAME"));
    QStringList names;
    while (st.next()) names << st.getString(0).trimmed();
    tr.commit();
    return names;
}

// ---------------------------------------------------------------------------------------------
// Transaction

struct Transaction::Impl {
    // 0 means no transaction. A nonzero value counts only while attachment matches the database's
    // current one, see isActive().
    isc_tr_handle handle = 0;
    quint64 attachment = 0;  // the database's attachment the handle belongs to
};

Transaction::Transaction(Database& db) : db_(db), d(std::make_unique<Impl>()) {}

Transaction::~Transaction() {
    try {
        if (isActive()) rollback();
    } catch (...) {
    }
}

void Transaction::start() {
    // Starting a transaction that is already active throws, instead of silently replacing its
    // handle.
    if (isActive()) throw Error(QStringLiteral("Transakce již běží."));
    d->handle = 0;  // gone with an earlier attachment
    // Read-write, read committed that reads the latest committed record versions, and waiting on
    // lock conflicts instead of failing at once.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    auto* dbh = static_cast<isc_db_handle*>(db_.handle());
    isc_start_transaction(status, &d->handle, 1, dbh, static_cast<unsigned short>(sizeof tpb), tpb);
    if (status[0] == 1 && status[1]) d->handle = 0;
    check(status);
    d->attachment = db_.attachment();
}

// The handle is cleared only after check(). A failed commit therefore leaves the transaction
// active, so the caller or the destructor can still roll it back.
void Transaction::commit() {
    if (!isActive()) return;
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &d->handle);
    check(status);
    d->handle = 0;
}

// Commits the work but keeps the same handle and its open cursors, so the transaction stays
// active.
void Transaction::commitRetaining() {
    if (!isActive()) return;
    ISC_STATUS_ARRAY status;
    isc_commit_retaining(status, &d->handle);
    check(status);
}

// Unlike commit, the handle is cleared before check(), so a failed rollback still leaves the
// transaction inactive.
void Transaction::rollback() {
    if (!isActive()) return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &d->handle);
    d->handle = 0;
    check(status);
}

// After the database is closed or attached again, its attachment number changes. This transaction
// then counts as inactive, and its old handle is never passed to the client again.
bool Transaction::isActive() const { return d->handle != 0 && d->attachment == db_.attachment(); }

void* Transaction::handle() { return &d->handle; }

// ---------------------------------------------------------------------------------------------
// Statement

namespace {

// One bound input value, kept in Statement::Impl::params. execute() points the input descriptor at
// these fields, so they must stay in place from binding until the execute call returns. The
// default, type SQL_NULL with ind -1, binds NULL.
struct ParamValue {
    short type = SQL_NULL;  // SQL_* without the null bit
    short ind = -1;
    qint64 i = 0;
    double f = 0;
    QByteArray bytes;  // text or blob content
    ISC_QUAD blobId{};
    ISC_DATE date = 0;
    ISC_TIMESTAMP ts{};
};

}  // namespace

struct Statement::Impl {
    isc_stmt_handle handle = 0;
    quint64 attachment = 0;  // the database's attachment the handle belongs to
    QString sql;
    std::vector<QString> paramNames;  // positional, upper case
    // Input descriptor, one variable per "?" in the rewritten text, in the order of paramNames.
    SqldaPtr in;
    SqldaPtr out;
    std::vector<ParamValue> params;
    // One buffer per output column; the sqldata of each output variable points into it. The
    // vectors are resized only in prepare(), before those pointers are set.
    std::vector<std::vector<char>> outBuffers;
    std::vector<short> outInd;
    // Maps each trimmed column alias to its index. When two columns share an alias, the first one
    // is kept.
    QHash<QString, int> columnIndex;
    // Statement type reported by the engine after prepare. It decides whether execute() opens a
    // cursor or fetches a procedure's row at once.
    int stmtType = 0;
    bool cursorOpen = false;
    bool pendingRow = false;  // an executed procedure's single row not yet handed out
    bool rowValid = false;
};

Statement::Statement(Transaction& tr) : tr_(tr), d(std::make_unique<Impl>()) {}

// Frees the statement only while its handle belongs to the database's current attachment. A handle
// from an earlier attachment is just forgotten.
Statement::~Statement() {
    if (d->handle && !forgetStaleHandle()) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &d->handle, DSQL_drop);
    }
}

// Returns true only when it has just dropped a handle that was allocated on an earlier attachment.
// It also clears the cursor and row flags, since they referred to that handle.
bool Statement::forgetStaleHandle() {
    if (!d->handle || d->attachment == tr_.database().attachment()) return false;
    // The client library released the handle with its attachment; the number must not reach
    // it again.
    d->handle = 0;
    d->cursorOpen = false;
    d->pendingRow = false;
    d->rowValid = false;
    return true;
}

namespace {

// Rewrites :NAME parameters to "?", skipping literals, quoted identifiers and comments.
QString rewriteParameters(const QString& sql, std::vector<QString>& names) {
    // Example: "select * from T where A = :a and B = ':b' -- :c" becomes "select * from T where A
    // = ? and B = ':b' -- :c", with names {"A"}. A name used twice takes two positions. A literal
    // or block comment that is never closed is copied through to the end of the text.
    QString out;
    out.reserve(sql.size());
    names.clear();
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i;
            ++i;
            while (i < n && sql[i] != c) ++i;
            out += sql.mid(start, i - start + 1);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('$')))
                ++j;
            // Names are stored upper case; forEachParam upper-cases its key too, so ":Id" and
            // setInt("ID", ...) match.
            names.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// VARYING needs room for its 2-byte length prefix in front of the text. Every other type gets at
// least 8 bytes: a SMALLINT with sqllen 2, for example, still gets an 8-byte buffer.
int bufferSize(const XSQLVAR& v) {
    switch (v.sqltype & ~1) {
        case SQL_VARYING:
            return v.sqllen + 2;
        default:
            return std::max<int>(v.sqllen, 8);
    }
}

}  // namespace

// Allocates a statement handle only when none belongs to the current attachment, then prepares the
// rewritten text in dialect 3. It describes the output and input variables, growing each
// descriptor when 20, or the number of named parameters, is too small. d->sql is cleared at the
// start and set only at the very end, so a failure anywhere in between leaves the statement
// unprepared, and execute() refuses it.
void Statement::prepare(const QString& sql) {
    forgetStaleHandle();
    close();
    ISC_STATUS_ARRAY status;
    auto* dbh = static_cast<isc_db_handle*>(tr_.database().handle());
    auto* trh = static_cast<isc_tr_handle*>(tr_.handle());
    if (!d->handle) {
        isc_dsql_allocate_statement(status, dbh, &d->handle);
        check(status);
        d->attachment = tr_.database().attachment();
    }
    const QByteArray text = toCp1250(rewriteParameters(sql, d->paramNames));
    d->sql.clear();
    d->out.reset(allocSqlda(20));
    isc_dsql_prepare(status, trh, &d->handle, 0, text.constData(), 3, d->out.get());
    check(status);
    // sqld is the number of columns the statement has. When it exceeds the 20 slots allocated, the
    // descriptor is replaced with one large enough and described again.
    if (d->out->sqld > d->out->sqln) {
        const int n = d->out->sqld;
        d->out.reset(allocSqlda(n));
        isc_dsql_describe(status, &d->handle, 1, d->out.get());
        check(status);
    }
    d->in.reset(allocSqlda(std::max<int>(1, static_cast<int>(d->paramNames.size()))));
    isc_dsql_describe_bind(status, &d->handle, 1, d->in.get());
    check(status);
    if (d->in->sqld > d->in->sqln) {
        const int n = d->in->sqld;
        d->in.reset(allocSqlda(n));
        isc_dsql_describe_bind(status, &d->handle, 1, d->in.get());
        check(status);
    }
    // Every "?" the engine sees must correspond to exactly one name found by rewriteParameters,
    // because values are bound by position.
    if (d->in->sqld != static_cast<int>(d->paramNames.size()))
        throw Error(QStringLiteral("Nesouhlasí počet parametrů příkazu: %1").arg(sql));

    // Output buffers.
    const int cols = d->out->sqld;
    d->outBuffers.assign(cols, {});
    d->outInd.assign(cols, 0);
    d->columnIndex.clear();
    for (int i = 0; i < cols; ++i) {
        XSQLVAR& v = d->out->sqlvar[i];
        d->outBuffers[i].assign(bufferSize(v), 0);
        v.sqldata = d->outBuffers[i].data();
        v.sqlind = &d->outInd[i];
        const QString alias = QString::fromLatin1(v.aliasname, v.aliasname_length).trimmed();
        if (!d->columnIndex.contains(alias)) d->columnIndex.insert(alias, i);
    }
    // Preparing resets every bound value to NULL.
    d->params.assign(d->in->sqld, ParamValue{});

    // Statement type.
    static const char items[] = {isc_info_sql_stmt_type};
    char info[16];
    isc_dsql_sql_info(status, &d->handle, sizeof items, items, sizeof info, info);
    check(status);
    d->stmtType = 0;
    // The info reply is laid out as the item tag, a 2-byte length, then the value, all in
    // little-endian order as isc_vax_integer reads them. A reply without the tag leaves the type
    // at 0, so the statement is neither a select nor a procedure.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        d->stmtType = static_cast<int>(isc_vax_integer(info + 3, len));
    }
    d->sql = sql;
}

// Prepares again only when the text changed or no handle exists. Running the same text again keeps
// the values already bound.
void Statement::execute(const QString& sql) {
    if (sql != d->sql || !d->handle) prepare(sql);
    execute();
}

void Statement::execute() {
    if (d->sql.isEmpty()) throw Error(QStringLiteral("Příkaz není připraven."));
    // The check at the front also runs when a handle is still present: forgetStaleHandle() returns
    // true and clears that handle whenever it was allocated on an earlier attachment.
    if (forgetStaleHandle() || !d->handle) {
        // Prepared on an earlier attachment of the database: prepared again on this one, with
        // the values bound so far.
        std::vector<ParamValue> bound = std::move(d->params);
        const QString sql = d->sql;  // prepare() clears the member first
        prepare(sql);
        // The saved values are restored only when the new preparation has the same number of
        // parameters; otherwise everything stays NULL.
        if (bound.size() == d->params.size()) d->params = std::move(bound);
    }
    // Any open cursor or pending procedure row from the previous run is dropped before the
    // statement runs again.
    close();
    ISC_STATUS_ARRAY status;
    auto* trh = static_cast<isc_tr_handle*>(tr_.handle());
    auto* dbh = static_cast<isc_db_handle*>(tr_.database().handle());
    if (!tr_.isActive()) throw Error(QStringLiteral("Transakce neběží."));

    // Bind parameters.
    for (int i = 0; i < d->in->sqld; ++i) {
        XSQLVAR& v = d->in->sqlvar[i];
        ParamValue& p = d->params[i];
        // A NULL is signalled by setting the nullable bit and ind -1. sqldata still needs a valid
        // address even though the engine does not read it, hence &p.i.
        if (p.ind < 0 || p.type == SQL_NULL) {
            p.ind = -1;
            v.sqltype = static_cast<ISC_SHORT>((v.sqltype & ~1) | 1);
            v.sqlind = &p.ind;
            v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.i);
            continue;
        }
        v.sqlind = &p.ind;
        // The described type is replaced with the caller's own type, and the engine converts
        // between compatible types. An SQL_NULL type falls through the default case, which leaves
        // the described type in place.
        switch (p.type) {
            case SQL_INT64:
                v.sqltype = SQL_INT64 | 1;
                v.sqllen = 8;
                v.sqlscale = 0;
                v.sqlsubtype = 0;
                v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.i);
                break;
            case SQL_DOUBLE:
                v.sqltype = SQL_DOUBLE | 1;
                v.sqllen = 8;
                v.sqlscale = 0;
                v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.f);
                break;
            case SQL_TEXT:
                v.sqltype = SQL_TEXT | 1;
                // sqllen is a 16-bit field. setString sends texts longer than 32000 bytes as
                // blobs, so a text parameter stays within that range.
                v.sqllen = static_cast<ISC_SHORT>(p.bytes.size());
                v.sqlsubtype = 0;
                v.sqlscale = 0;
                v.sqldata = p.bytes.data();
                break;
            case SQL_TYPE_DATE:
                v.sqltype = SQL_TYPE_DATE | 1;
                v.sqllen = sizeof(ISC_DATE);
                v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.date);
                break;
            case SQL_TIMESTAMP:
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqllen = sizeof(ISC_TIMESTAMP);
                v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.ts);
                break;
            // A new blob is written on every execute, in segments of at most 32768 bytes. For
            // example, 70000 bytes are sent as 32768, 32768 and 4464. If a write fails, the blob
            // is cancelled and then the error is thrown.
            case SQL_BLOB: {
                isc_blob_handle blob = 0;
                p.blobId = ISC_QUAD{};
                isc_create_blob2(status, dbh, trh, &blob, &p.blobId, 0, nullptr);
                check(status);
                int offset = 0;
                while (offset < p.bytes.size()) {
                    const int chunk = std::min<int>(p.bytes.size() - offset, 32768);
                    isc_put_segment(status, &blob, static_cast<unsigned short>(chunk),
                                    p.bytes.constData() + offset);
                    if (status[0] == 1 && status[1]) {
                        ISC_STATUS_ARRAY ignored;
                        isc_cancel_blob(ignored, &blob);
                        check(status);
                    }
                    offset += chunk;
                }
                isc_close_blob(status, &blob);
                check(status);
                v.sqltype = SQL_BLOB | 1;
                v.sqllen = sizeof(ISC_QUAD);
                v.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.blobId);
                break;
            }
            default:
                break;
        }
    }

    // An executed procedure with outputs returns its single row directly into the output
    // descriptor. next() then hands that row out once, without any fetch.
    if (d->stmtType == isc_info_sql_stmt_exec_procedure && d->out->sqld > 0) {
        isc_dsql_execute2(status, trh, &d->handle, 1, d->in.get(), d->out.get());
        check(status);
        d->pendingRow = true;
        return;
    }
    isc_dsql_execute(status, trh, &d->handle, 1, d->in->sqld ? d->in.get() : nullptr);
    check(status);
    // Only selects open a cursor; other statements are finished at this point, and next() on them
    // returns false.
    if (d->stmtType == isc_info_sql_stmt_select || d->stmtType == isc_info_sql_stmt_select_for_upd)
        d->cursorOpen = true;
}

// Gives first the pending procedure row, then fetched rows. rowValid is set false on entry, so a
// failed or final call leaves no readable row, and the get methods then throw through isNull().
bool Statement::next() {
    d->rowValid = false;
    if (d->pendingRow) {
        d->pendingRow = false;
        d->rowValid = true;
        return true;
    }
    if (!d->cursorOpen) return false;
    if (forgetStaleHandle())
        throw Error(
            QStringLiteral("Spojení s databází bylo mezitím uzavřeno; výsledek příkazu "
                           "už není k dispozici."));
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &d->handle, 1, d->out.get());
    // 100 is the fetch result meaning the cursor has no more rows. The cursor is closed at that
    // point, so later calls return false without touching the handle.
    if (rc == 100) {
        close();
        return false;
    }
    check(status);
    d->rowValid = true;
    return true;
}

// DSQL_close only closes the cursor; the prepared statement and its handle stay, ready to be
// executed again.
void Statement::close() {
    d->pendingRow = false;
    d->rowValid = false;
    if (d->cursorOpen && !forgetStaleHandle()) {
        d->cursorOpen = false;
        // Ending the transaction closes its cursors; closing one again only reports that, so
        // the answer is not looked at.
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &d->handle, DSQL_close);
    }
}

bool Statement::isSelect() const {
    return d->stmtType == isc_info_sql_stmt_select ||
           d->stmtType == isc_info_sql_stmt_select_for_upd;
}

QString Statement::sql() const { return d->sql; }

namespace {

template <typename F>
void forEachParam(const std::vector<QString>& names, const QString& name, const QString& sql, F f) {
    const QString key = name.toUpper();
    bool found = false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
            f(static_cast<int>(i));
            found = true;
        }
    }
    if (!found) throw Error(QStringLiteral("Neznámý parametr :%1 příkazu %2").arg(name, sql));
}

}  // namespace

void Statement::setNull(const QString& name) {
    forEachParam(d->paramNames, name, d->sql, [&](int i) { d->params[i] = ParamValue{}; });
}

void Statement::setInt(const QString& name, qint64 value) {
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = SQL_INT64;
        p.ind = 0;
        p.i = value;
    });
}

void Statement::setDouble(const QString& name, double value) {
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = SQL_DOUBLE;
        p.ind = 0;
        p.f = value;
    });
}

// The text is converted to CP1250 once and the same bytes are copied to every position with this
// name. The choice between text and blob depends on the encoded length, not on the number of
// characters.
void Statement::setString(const QString& name, const QString& value) {
    const QByteArray bytes = toCp1250(value);
    // A text parameter carries at most 32767 bytes; longer texts can only be meant for a blob
    // column, so they travel as a blob.
    const bool asBlob = bytes.size() > 32000;
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = asBlob ? SQL_BLOB : SQL_TEXT;
        p.ind = 0;
        p.bytes = bytes;
    });
}

// Day number 0 binds NULL. Other days are moved into the engine's day count by adding
// kFirebirdDateOffset.
void Statement::setDate(const QString& name, int dayNumber) {
    if (dayNumber == 0) {
        setNull(name);
        return;
    }
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = SQL_TYPE_DATE;
        p.ind = 0;
        p.date = dayNumber + kFirebirdDateOffset;
    });
}

// The whole part is the day and the fraction is the time in the engine's units: 864000000 per day,
// which is 1/10000 of a second. For example, 10.5 gives day 10 plus the offset, and time
// 432000000.
void Statement::setTimestamp(const QString& name, double dayNumber) {
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = SQL_TIMESTAMP;
        p.ind = 0;
        double whole = std::floor(dayNumber);
        double fraction = dayNumber - whole;
        qint64 ticks = std::llround(fraction * 864000000.0);
        // Rounding can yield a full day. For example, a fraction of 0.9999999999 rounds to
        // 864000000 ticks, which becomes midnight of the next day.
        if (ticks >= 864000000) {
            ticks -= 864000000;
            whole += 1;
        }
        p.ts.timestamp_date = static_cast<ISC_DATE>(whole) + kFirebirdDateOffset;
        p.ts.timestamp_time = static_cast<ISC_TIME>(ticks);
    });
}

void Statement::setBlob(const QString& name, const QByteArray& bytes) {
    forEachParam(d->paramNames, name, d->sql, [&](int i) {
        ParamValue& p = d->params[i];
        p.type = SQL_BLOB;
        p.ind = 0;
        p.bytes = bytes;
    });
}

int Statement::columnCount() const { return d->out ? d->out->sqld : 0; }

// The name is upper-cased before the lookup. The keys are the aliases as the engine reports them,
// so a quoted mixed-case alias is not found by this lookup.
int Statement::column(const QString& name) const {
    const auto it = d->columnIndex.constFind(name.toUpper());
    if (it == d->columnIndex.constEnd())
        throw Error(QStringLiteral("Neznámý sloupec %1 v příkazu %2").arg(name, d->sql));
    return it.value();
}

QString Statement::columnName(int index) const {
    const XSQLVAR& v = d->out->sqlvar[index];
    return QString::fromLatin1(v.aliasname, v.aliasname_length).trimmed();
}

namespace {

qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

}  // namespace

// The get methods call this first. It throws when there is no current row or the column is out of
// range. A value counts as NULL only when the nullable bit is set and its indicator is negative.
bool Statement::isNull(int col) const {
    if (!d->rowValid || col < 0 || col >= columnCount())
        throw Error(QStringLiteral("Řádek výsledku není k dispozici."));
    const XSQLVAR& v = d->out->sqlvar[col];
    return (v.sqltype & 1) && *v.sqlind < 0;
}

// Converts any column type to an integer. Scaled numbers lose their fraction toward zero:
// NUMERIC(9,2) stored as 12345 with scale -2 gives 123. Floats are truncated, booleans give 1 or
// 0, dates give the caller's day number, and text is parsed, with unparsable text giving 0.
qint64 Statement::getInt(int col) const {
    if (isNull(col)) return 0;
    const XSQLVAR& v = d->out->sqlvar[col];
    const char* p = v.sqldata;
    qint64 value = 0;
    switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            ISC_SHORT s;
            std::memcpy(&s, p, sizeof s);
            value = s;
            break;
        }
        case SQL_LONG: {
            ISC_LONG l;
            std::memcpy(&l, p, sizeof l);
            value = l;
            break;
        }
        case SQL_INT64: {
            ISC_INT64 l;
            std::memcpy(&l, p, sizeof l);
            value = l;
            break;
        }
        case SQL_BOOLEAN:
            return *reinterpret_cast<const unsigned char*>(p) ? 1 : 0;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return static_cast<qint64>(getDouble(col));
        case SQL_TYPE_DATE:
            return getDate(col);
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_BLOB: {
            bool ok = false;
            const qint64 n = getString(col).trimmed().toLongLong(&ok);
            return ok ? n : 0;
        }
        default:
            return 0;
    }
    if (v.sqlscale < 0) value /= pow10(-v.sqlscale);
    return value;
}

// Scaled integers are divided by a power of ten. For example, 12345 with scale -2 gives 123.45,
// and scale 0 divides by pow10(0), which is 1. Dates and timestamps become day numbers; other
// types are parsed from their text, with 0 when parsing fails.
double Statement::getDouble(int col) const {
    if (isNull(col)) return 0;
    const XSQLVAR& v = d->out->sqlvar[col];
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return f;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double f;
            std::memcpy(&f, p, sizeof f);
            return f;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 raw = 0;
            if ((v.sqltype & ~1) == SQL_SHORT) {
                ISC_SHORT s;
                std::memcpy(&s, p, sizeof s);
                raw = s;
            } else if ((v.sqltype & ~1) == SQL_LONG) {
                ISC_LONG l;
                std::memcpy(&l, p, sizeof l);
                raw = l;
            } else {
                std::memcpy(&raw, p, sizeof raw);
            }
            return static_cast<double>(raw) / static_cast<double>(pow10(-v.sqlscale));
        }
        case SQL_TYPE_DATE:
            return getDate(col);
        case SQL_TIMESTAMP:
            return getTimestamp(col);
        default: {
            bool ok = false;
            const double f = getString(col).trimmed().toDouble(&ok);
            return ok ? f : 0;
        }
    }
}

// A timestamp gives only its day and drops the time. Numbers and text are floored through
// getDouble, so 10.7 gives day 10.
int Statement::getDate(int col) const {
    if (isNull(col)) return 0;
    const XSQLVAR& v = d->out->sqlvar[col];
    switch (v.sqltype & ~1) {
        case SQL_TYPE_DATE: {
            ISC_DATE date;
            std::memcpy(&date, v.sqldata, sizeof date);
            return date - kFirebirdDateOffset;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, v.sqldata, sizeof ts);
            return ts.timestamp_date - kFirebirdDateOffset;
        }
        default:
            return static_cast<int>(std::floor(getDouble(col)));
    }
}

// The time part becomes a fraction of a day. For example, 432000000 ticks give 0.5. A time-only
// column gives just that fraction, with day 0.
double Statement::getTimestamp(int col) const {
    if (isNull(col)) return 0;
    const XSQLVAR& v = d->out->sqlvar[col];
    switch (v.sqltype & ~1) {
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, v.sqldata, sizeof ts);
            return (ts.timestamp_date - kFirebirdDateOffset) + ts.timestamp_time / 864000000.0;
        }
        case SQL_TYPE_DATE:
            return getDate(col);
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, v.sqldata, sizeof t);
            return t / 864000000.0;
        }
        default:
            return getDouble(col);
    }
}

// Reads into a buffer the caller can reuse, so repeated reads can keep its capacity. When the
// capacity is too small, fit() grows it to the next multiple of growthStep above the length:
// length 100 with a step of 64 reserves 128.
void Statement::getBlob(int col, QByteArray& into, qsizetype growthStep) const {
    const auto fit = [&](qsizetype length) {
        if (into.capacity() < length) {
            const qsizetype target =
                growthStep > 0 ? (length / growthStep + 1) * growthStep : length;
            into.reserve(target);
        }
        into.resize(length);
    };
    const XSQLVAR& v = d->out->sqlvar[col];
    // NULL values and values that are not blobs take the byte form from getBlob(col) and are
    // copied into the caller's buffer.
    if (isNull(col) || (v.sqltype & ~1) != SQL_BLOB) {
        const QByteArray bytes = getBlob(col);
        fit(bytes.size());
        if (!bytes.isEmpty()) std::memcpy(into.data(), bytes.constData(), size_t(bytes.size()));
        return;
    }
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    ISC_STATUS_ARRAY status;
    auto* dbh = static_cast<isc_db_handle*>(tr_.database().handle());
    auto* trh = static_cast<isc_tr_handle*>(tr_.handle());
    isc_blob_handle blob = 0;
    isc_open_blob2(status, dbh, trh, &blob, &id, 0, nullptr);
    check(status);
    const auto fail = [&] {
        ISC_STATUS_ARRAY ignored;
        isc_close_blob(ignored, &blob);
        check(status);
    };
    const char items[] = {isc_info_blob_total_length};
    char info[32];
    if (isc_blob_info(status, &blob, sizeof items, items, sizeof info, info) != 0) fail();
    qsizetype length = 0;
    // The info reply is laid out as tag, 2-byte width, then the length. Without that tag the
    // buffer starts empty and grows as segments arrive.
    if (info[0] == isc_info_blob_total_length) {
        const short width = static_cast<short>(isc_vax_integer(info + 1, 2));
        length = static_cast<qsizetype>(isc_vax_integer(info + 3, width));
    }
    fit(length);
    qsizetype used = 0;
    for (;;) {
        // The total length is the database's word; a blob that turns out longer still reads.
        if (used == into.size()) fit(used + 32768);
        unsigned short got = 0;
        const auto room =
            static_cast<unsigned short>(std::min<qsizetype>(into.size() - used, 65535));
        // A single read fills at most 65535 bytes, because the buffer length is an unsigned short.
        // isc_segment means only part of a segment fitted; the rest comes with the next call.
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, room, into.data() + used);
        if (rc == isc_segstr_eof) break;
        if (rc != 0 && rc != isc_segment) fail();
        used += got;
    }
    // The buffer is cut down to the bytes actually read, which can be fewer than the reserved
    // total length.
    into.resize(used);
    isc_close_blob(status, &blob);
    check(status);
}

// Returns the raw 8 bytes of the blob id as one integer, for BlobStream to open later. It gives 0
// for NULL and for columns that are not blobs, and BlobStream treats 0 as an empty blob.
quint64 Statement::blobId(int col) const {
    if (isNull(col)) return 0;
    const XSQLVAR& v = d->out->sqlvar[col];
    if ((v.sqltype & ~1) != SQL_BLOB) return 0;
    static_assert(sizeof(ISC_QUAD) == sizeof(quint64));
    quint64 id = 0;
    std::memcpy(&id, v.sqldata, sizeof id);
    return id;
}

namespace {

// The client's handle type is an integer on 64-bit builds and a pointer elsewhere.
template <typename Handle = isc_blob_handle>
Handle toBlobHandle(quintptr value) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(value);
    else
        return static_cast<Handle>(value);
}

template <typename Handle>
quintptr fromBlobHandle(Handle handle) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<quintptr>(handle);
    else
        return static_cast<quintptr>(handle);
}

}  // namespace

// Opens the blob in the given transaction; id 0 gives a stream that is at its end from the start.
// The open handle is kept as an integer and turned back into the client type for each call.
BlobStream::BlobStream(Transaction& tr, quint64 id) {
    if (id == 0) {
        ended_ = true;
        return;
    }
    ISC_QUAD quad;
    std::memcpy(&quad, &id, sizeof quad);
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, static_cast<isc_db_handle*>(tr.database().handle()),
                   static_cast<isc_tr_handle*>(tr.handle()), &blob, &quad, 0, nullptr);
    check(status);
    handle_ = fromBlobHandle(blob);
}

// Id 0 never opens a blob and leaves handle_ at 0, so there is nothing to close.
BlobStream::~BlobStream() {
    if (handle_ == 0) return;
    ISC_STATUS_ARRAY ignored;
    isc_blob_handle blob = toBlobHandle(handle_);
    isc_close_blob(ignored, &blob);
}

// Returns the bytes of one segment or part of one, at most 65535 per call. It returns 0 once the
// end is reached, and on every call after that.
qsizetype BlobStream::read(char* to, qsizetype max) {
    if (ended_ || max <= 0) return 0;
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = toBlobHandle(handle_);
    unsigned short got = 0;
    const auto room = static_cast<unsigned short>(std::min<qsizetype>(max, 65535));
    const ISC_STATUS rc = isc_get_segment(status, &blob, &got, room, to);
    if (rc == isc_segstr_eof) {
        ended_ = true;
        return 0;
    }
    if (rc != 0 && rc != isc_segment) check(status);
    return got;
}

// Returns raw bytes without decoding: CHAR with its padding, VARCHAR without its length prefix,
// and blob content. Any other type is turned into text by getString and encoded as CP1250.
QByteArray Statement::getBlob(int col) const {
    if (isNull(col)) return {};
    const XSQLVAR& v = d->out->sqlvar[col];
    switch (v.sqltype & ~1) {
        case SQL_TEXT:
            return QByteArray(v.sqldata, v.sqllen);
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, v.sqldata, sizeof len);
            return QByteArray(v.sqldata + 2, len);
        }
        case SQL_BLOB:
            break;
        default:
            return toCp1250(getString(col));
    }
    QByteArray result;
    getBlob(col, result);
    return result;
}

// Text and blobs are decoded from CP1250. Scaled integers are formatted as decimals, dates as day
// numbers, timestamps with 6 decimal places, and booleans as "-1" for true and "0" for false.
// Unknown types give an empty string.
QString Statement::getString(int col) const {
    if (isNull(col)) return {};
    const XSQLVAR& v = d->out->sqlvar[col];
    switch (v.sqltype & ~1) {
        case SQL_TEXT:
            return fromCp1250(v.sqldata, v.sqllen);
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, v.sqldata, sizeof len);
            return fromCp1250(v.sqldata + 2, len);
        }
        case SQL_BLOB:
            return fromCp1250(getBlob(col));
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (v.sqlscale < 0) return QString::number(getDouble(col));
            return QString::number(getInt(col));
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return QString::number(getDouble(col));
        case SQL_TYPE_DATE:
            return QString::number(getDate(col));
        case SQL_TIMESTAMP:
            return QString::number(getTimestamp(col), 'f', 6);
        case SQL_BOOLEAN:
            return getInt(col) ? QStringLiteral("-1") : QStringLiteral("0");
        default:
            return {};
    }
}

int Statement::columnCharLength(int col) const {
    const XSQLVAR& v = d->out->sqlvar[col];
    switch (v.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING:
            return v.sqllen;  // one byte per character in WIN1250
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------

void executeImmediate(Transaction& tr, const QString& sql, bool ownTransaction) {
    if (ownTransaction) tr.start();
    try {
        Statement st(tr);
        st.execute(sql);
        if (ownTransaction) tr.commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                tr.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

// The generator name is inserted into the SQL text, so it must be a plain identifier. Anything
// else is refused before a statement is built. gen_id adds step and returns the new value: for a
// generator at 41, step 1 returns 42, and step 0 reads the current value without changing it.
qint64 generatorValue(Transaction& tr, const QString& generator, int step) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(generator).hasMatch())
        throw Error(QStringLiteral("Neplatný název generátoru: %1").arg(generator));
    Statement st(tr);
    st.execute(QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(generator).arg(step));
    if (!st.next()) throw Error(QStringLiteral("Generátor %1 nevrátil hodnotu.").arg(generator));
    return st.getInt(0);
}

}  // namespace kodex::db
