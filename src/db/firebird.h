// The thin layer over the Firebird classic client API (ibase.h).
//
// Database is one attachment; Transaction is one transaction on it (an attachment may carry
// several at once); Statement is one prepared SQL text with :NAME parameters, bound by name,
// and a forward-only cursor over its result. Text is exchanged in code page 1250 (connections
// use lc_ctype WIN1250) and surfaces as QString. Dates surface as day numbers counted from
// 30 December 1899 (0 for null), timestamps as fractional day numbers from the same origin.
// Every failure of the client library becomes a db::Error carrying Firebird's own message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kodex::db {

// A failure reported by the client library (or by this layer's own checks).
class Error : public std::runtime_error {
public:
    Error(const QString& message, long sqlCode = 0, long gdsCode = 0);
    QString message() const { return message_; }
    long sqlCode() const { return sqlCode_; }
    long gdsCode() const { return gdsCode_; }

private:
    QString message_;
    long sqlCode_;
    long gdsCode_;
};

// Credentials for attaching and creating. Embedded attachments do not check them, a server does.
struct Credentials {
    QString user;
    QString password;
};

class Database {
public:
    Database();
    ~Database();  // detaches; failures are swallowed
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Attaches to an existing database ("path" for embedded, "host:alias" for a server).
    void open(const QString& location, const Credentials& credentials);
    // Creates a new database and stays attached to it. Without forced writes the engine leaves
    // flushing to the operating system: right for scratch databases that die with the process.
    void create(const QString& location, const Credentials& credentials, int pageSize = 1024,
                const QString& charset = QStringLiteral("WIN1250"), bool forcedWrites = true);
    // Detaches; does nothing when not attached.
    void close();
    // Drops the attached database (the file is deleted) and detaches.
    void drop();
    bool isOpen() const;
    QString location() const { return location_; }
    // Names the current attachment: a number no other attachment of this process had before,
    // 0 while not attached. The client library releases an attachment's statements and
    // transactions when it detaches, so those of an earlier number are never used again.
    quint64 attachment() const;

    // Names of the user tables (system tables excluded), trimmed, in name order.
    QStringList userTables();

    void* handle();  // isc_db_handle*, for Transaction and Statement

private:
    void attach(const QString& location, const Credentials& credentials, int forcedWrites);

    struct Impl;
    std::unique_ptr<Impl> d;
    QString location_;
};

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();  // rolls back when still active; failures are swallowed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // read-committed, record versions, wait; a transaction left over from an earlier
    // attachment of the database counts as ended
    void start();
    void commit();
    void commitRetaining();
    void rollback();
    // False also for a transaction started on an earlier attachment of the database.
    bool isActive() const;
    Database& database() { return db_; }

    void* handle();  // isc_tr_handle*

private:
    Database& db_;
    struct Impl;
    std::unique_ptr<Impl> d;
};

class Statement {
public:
    // The statement runs in the given transaction; it must be active when executed. A statement
    // outlives a close and a reopening of its database: execute() prepares its text again on
    // the new attachment (the values bound are kept), and destroying it frees nothing of the
    // attachment that is gone.
    explicit Statement(Transaction& tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares an SQL text; :NAME parameters are rewritten to positional ones. Parameter values
    // are reset to null.
    void prepare(const QString& sql);
    // Prepares (when the text differs from the prepared one) and executes. For a select the
    // cursor is opened; fetch rows with next().
    void execute(const QString& sql);
    void execute();
    // Fetches the next row; false at the end (the cursor is then closed). A cursor opened on
    // an earlier attachment of the database raises Error.
    bool next();
    // Closes an open cursor; parameters and the prepared text are kept.
    void close();
    bool isSelect() const;
    QString sql() const;

    // Parameters by name (without the colon, case-insensitive). Every occurrence of the name is
    // bound. Setting a name the statement does not have raises Error.
    void setNull(const QString& name);
    void setInt(const QString& name, qint64 value);
    void setString(const QString& name, const QString& value);
    void setDate(const QString& name, int dayNumber);  // 0 binds null
    void setTimestamp(const QString& name, double dayNumber);
    void setBlob(const QString& name, const QByteArray& bytes);
    void setDouble(const QString& name, double value);

    // Result columns by index (0-based) or by alias name (upper case as Firebird reports it).
    int columnCount() const;
    int column(const QString& name) const;  // raises Error when unknown
    QString columnName(int index) const;
    bool isNull(int col) const;
    qint64 getInt(int col) const;  // null gives 0; text is converted when it holds a number
    QString getString(int col) const;  // null gives ""; numbers and dates are formatted
    int getDate(int col) const;  // day number; null gives 0
    double getTimestamp(int col) const;
    double getDouble(int col) const;
    QByteArray getBlob(int col) const;  // whole blob; null gives empty; text columns give bytes
    // The same bytes read into into, whose memory is reused when it can hold them; otherwise
    // it grows to the next multiple of growthStep above the length (exactly, for 0). For
    // callers that read many blobs in a row and would rather not allocate for each.
    void getBlob(int col, QByteArray& into, qsizetype growthStep = 0) const;

    bool isNull(const QString& name) const { return isNull(column(name)); }
    qint64 getInt(const QString& name) const { return getInt(column(name)); }
    QString getString(const QString& name) const { return getString(column(name)); }
    int getDate(const QString& name) const { return getDate(column(name)); }
    double getTimestamp(const QString& name) const { return getTimestamp(column(name)); }
    QByteArray getBlob(const QString& name) const { return getBlob(column(name)); }

    // Maximum character length of a text column (0 for other types).
    int columnCharLength(int col) const;

    // The stored identity of the blob in column col of the current row, for a BlobStream; 0 for
    // null and for a column that is not a blob. It stays valid in this transaction after the
    // cursor has moved on.
    quint64 blobId(int col) const;

private:
    // Drops a handle that belongs to an earlier attachment of the database without touching
    // it; true when there was one.
    bool forgetStaleHandle();

    Transaction& tr_;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A stored blob read in pieces, for a reader that may stop long before the end (of a long list
// only the beginning is often wanted). The transaction must stay active while it is open.
class BlobStream {
public:
    // Opens the blob id (from Statement::blobId) in tr; id 0 reads as empty. Raises Error.
    BlobStream(Transaction& tr, quint64 id);
    ~BlobStream();
    BlobStream(const BlobStream&) = delete;
    BlobStream& operator=(const BlobStream&) = delete;

    // Reads up to max bytes (at most 65,535 at a time) into to and returns how many; 0 at the
    // end. Raises Error.
    qsizetype read(char* to, qsizetype max);

private:
    quintptr handle_ = 0;  // isc_blob_handle
    bool ended_ = false;
};

// Runs one SQL text that returns no rows. With ownTransaction the transaction is started before
// and committed after (rolled back on failure); otherwise it must be active.
void executeImmediate(Transaction& tr, const QString& sql, bool ownTransaction = false);

// True when location names a local file for the embedded engine; false for "host:path",
// "host:alias" and "host/port:alias" on a database server.
bool isLocalLocation(const QString& location);

// Next value of a generator (GEN_ID(name, step)).
qint64 generatorValue(Transaction& tr, const QString& generator, int step = 1);

// Conversions between day numbers from 30 December 1899 and Firebird's day numbers from
// 17 November 1858.
constexpr int kFirebirdDateOffset = 15018;

}  // namespace kodex::db
