// Merging one part database into the data database.
#include "update/partmerge.h"

#include <algorithm>
#include <deque>
#include <future>
#include <thread>

#include "platform/cp1250.h"

namespace kodex::update {

namespace {

// The working array grows in steps of this many entries and never shrinks.
constexpr size_t kGrowth = 102400;

// The table of occurrence lists, merged by mergeWords instead of row by row.
const QString kWords = QStringLiteral("VYSKYTY");
const QString kChange = QStringLiteral("ZMENA");

// Parameters are positional (P0, P1, ...), so a column name never has to form a valid parameter
// name.
QString parameterName(int index) { return QStringLiteral("P%1").arg(index); }

// A linear search by exact name. Null means absent, and callers treat that as a missing column.
const tcolumn* findColumn(const std::vector<tcolumn>& columns, const QString& name) {
    for (const tcolumn& c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

// A blob id of 0 yields an empty array, which inflateList reads as a list with no entries.
QByteArray readBlob(db::Transaction& tr, quint64 id) {
    QByteArray bytes;
    if (id == 0) return bytes;
    db::BlobStream stream(tr, id);
    char buffer[65535];
    // Reads in chunks until a read returns zero or less, appending each chunk in order.
    for (;;) {
        const qsizetype n = stream.read(buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

}  // namespace

PartError::PartError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QStringList listTables(db::Transaction& tr) {
    db::Statement st(tr);
    // Returns user tables only, excluding RDB$ names and flagged system tables. The names come
    // padded with spaces, hence the trimming.
    st.execute(QStringLiteral(
        "select RDB$RELATION_NAME from RDB$RELATIONS where not RDB$RELATION_NAME starting with "
        "'RDB$' and RDB$SYSTEM_FLAG = 0"));
    QStringList names;
    while (st.next()) names << st.getString(0).trimmed();
    return names;
}

std::vector<tcolumn> readColumns(db::Transaction& tr, const QString& table) {
    db::Statement st(tr);
    // Joins each column to its domain and the domain's type name, ordered by field position. The
    // result follows the declared column order and carries Firebird type names such as LONG or
    // BLOB.
    st.prepare(QStringLiteral(
        "select RF.RDB$FIELD_NAME, T.RDB$TYPE_NAME from RDB$RELATION_FIELDS RF, RDB$FIELDS F, "
        "RDB$TYPES T where RF.RDB$RELATION_NAME=:RELATION_NAME and "
        "F.RDB$FIELD_NAME=RF.RDB$FIELD_SOURCE and T.RDB$TYPE=F.RDB$FIELD_TYPE and "
        "T.RDB$FIELD_NAME='RDB$FIELD_TYPE' order by RF.RDB$FIELD_POSITION"));
    st.setString(QStringLiteral("RELATION_NAME"), table);
    st.execute();
    std::vector<tcolumn> columns;
    while (st.next()) columns.push_back({st.getString(0).trimmed(), st.getString(1).trimmed()});
    return columns;
}

// Doubles embedded quotes, so a name like a"b becomes "a""b" and cannot end the identifier early.
QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Null is checked before the type. Type names not listed here, including text types, are bound
// through strings.
void bindValue(db::Statement& to, const QString& parameter, const db::Statement& from, int col,
               const QString& type) {
    if (from.isNull(col)) {
        to.setNull(parameter);
    } else if (type == QLatin1String("BLOB")) {
        to.setBlob(parameter, from.getBlob(col));
    } else if (type == QLatin1String("SHORT") || type == QLatin1String("LONG") ||
               type == QLatin1String("INT64")) {
        to.setInt(parameter, from.getInt(col));
    } else if (type == QLatin1String("DATE")) {
        to.setDate(parameter, from.getDate(col));
    } else if (type == QLatin1String("TIMESTAMP")) {
        to.setTimestamp(parameter, from.getTimestamp(col));
    } else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) {
        to.setDouble(parameter, from.getDouble(col));
    } else {
        to.setString(parameter, from.getString(col));
    }
}

bool sameValue(const db::Statement& a, const db::Statement& b, int col, const QString& type) {
    // Two nulls count as equal; a null and a value do not.
    if (a.isNull(col) || b.isNull(col)) return a.isNull(col) == b.isNull(col);
    if (type == QLatin1String("BLOB")) return a.getBlob(col) == b.getBlob(col);
    if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT"))
        return a.getDouble(col) == b.getDouble(col);
    if (type == QLatin1String("TIMESTAMP")) return a.getTimestamp(col) == b.getTimestamp(col);
    // Every remaining type, integers included, is compared by its text.
    return a.getString(col) == b.getString(col);
}

// What is merged of one table: the data database's own name and columns, in the part's order.
struct tpartmerger::tplan {
    QString table;                 // as the data database names it
    std::vector<tcolumn> columns;  // without ZMENA; types of the data database
    std::vector<int> partColumns;  // each column's index in the part's "select *"
    int changeColumn = -1;
};

tpartmerger::tpartmerger(db::Transaction& data, db::Credentials partCredentials)
    : data_(data), credentials_(std::move(partCredentials)) {}

// Opens the part and checks every part table against the data database before anything is written.
// It then counts rows for progress and merges plain tables before VYSKYTY, reading through one
// transaction on the part. Any exception rolls that transaction back and is rethrown; the data
// transaction is neither committed nor rolled back here.
void tpartmerger::merge(const QString& partPath, const tmergeprogress& progress) {
    db::Database part;
    part.open(partPath, credentials_);
    db::Transaction tr(part);
    tr.start();
    try {
        const QStringList dataTables = listTables(data_);
        const QStringList tables = listTables(tr);
        // Every name is checked before anything is written, so a hostile part changes nothing.
        std::vector<tplan> plans;
        bool words = false;
        for (const QString& table : tables) {
            // A part table unknown to the data database aborts the merge before any statement is
            // prepared.
            if (!dataTables.contains(table))
                throw PartError(
                    QStringLiteral("Aktualizace obsahuje tabulku \"%1\", kterou databáze nemá")
                        .arg(table));
            const std::vector<tcolumn> partColumns = readColumns(tr, table);
            const std::vector<tcolumn> dataColumns = readColumns(data_, table);
            // VYSKYTY needs only the four columns mergeWords reads; its other columns are ignored.
            if (table == kWords) {
                for (const char* needed : {"ID", "SLOVO", "VYSKYTYI", "VYSKYTYD"})
                    if (!findColumn(partColumns, QString::fromLatin1(needed)))
                        throw PartError(
                            QStringLiteral("Tabulka VYSKYTY aktualizace nemá sloupec %1")
                                .arg(QString::fromLatin1(needed)));
                words = true;
                continue;
            }
            // Tables without ZMENA are skipped, yet their rows still add to total below.
            if (!findColumn(partColumns, kChange)) continue;
            tplan plan;
            plan.table = table;
            for (const tcolumn& column : partColumns) {
                if (column.name == kChange) continue;
                const tcolumn* own = findColumn(dataColumns, column.name);
                if (!own)
                    throw PartError(QStringLiteral("Aktualizace obsahuje sloupec \"%1\" tabulky "
                                                   "%2, který databáze nemá")
                                        .arg(column.name, table));
                // The data database's column, with its type, is kept, so binding follows the
                // target column.
                plan.columns.push_back(*own);
            }
            // ID is required because the update and delete statements match rows by it.
            if (!findColumn(plan.columns, QStringLiteral("ID")))
                throw PartError(
                    QStringLiteral("Tabulka %1 aktualizace nemá sloupec ID").arg(table));
            plans.push_back(std::move(plan));
        }

        qint64 total = 0;
        // Counts every part table, skipped ones included, so the final progress may report done
        // below total.
        for (const QString& table : tables) {
            db::Statement count(tr);
            count.execute(QStringLiteral("select count(ID) as NUMBER from ") +
                          quoteIdentifier(table));
            if (count.next()) total += count.getInt(0);
            count.close();
        }
        qint64 done = 0;
        if (progress) progress(0, total);
        // Plain tables go first in the part's table order, and VYSKYTY goes last.
        for (const tplan& plan : plans) mergeTable(tr, plan, done, total, progress);
        if (words) mergeWords(tr, done, total, progress);
        if (progress) progress(done, total);
        tr.commit();
    } catch (...) {
        // Rolls back the part transaction only if it is still active, then rethrows the original
        // exception.
        if (tr.isActive()) tr.rollback();
        throw;
    }
    part.close();
}

void tpartmerger::mergeTable(db::Transaction& part, const tplan& plan, qint64& done, qint64 total,
                             const tmergeprogress& progress) {
    const QString table = quoteIdentifier(plan.table);
    QStringList sets, names, values;
    QString idParameter;
    // Column i binds to parameter Pi in all three statements. idParameter is the Pi of the ID
    // column, which the plan check guarantees.
    for (size_t i = 0; i < plan.columns.size(); ++i) {
        const QString name = quoteIdentifier(plan.columns[i].name);
        const QString parameter = parameterName(static_cast<int>(i));
        sets << name + QStringLiteral("=:") + parameter;
        names << name;
        values << QLatin1Char(':') + parameter;
        if (plan.columns[i].name == QLatin1String("ID")) idParameter = parameter;
    }
    db::Statement update(data_), insert(data_), remove(data_);
    update.prepare(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                   sets.join(QLatin1Char(',')) + QStringLiteral(" where \"ID\"=:") + idParameter);
    insert.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                   names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                   values.join(QLatin1Char(',')) + QLatin1Char(')'));
    remove.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where \"ID\"=:") +
                   idParameter);

    db::Statement rows(part);
    rows.execute(QStringLiteral("select * from ") + table + QStringLiteral(" order by \"ID\""));
    std::vector<int> columnIndex;
    // Positions are looked up by name in this select, because the part's column order may differ
    // from the plan's.
    for (const tcolumn& c : plan.columns) columnIndex.push_back(rows.column(c.name));
    const int change = rows.column(kChange);
    while (rows.next()) {
        const QString kind = rows.getString(change).trimmed();
        db::Statement* target = nullptr;
        if (kind == QLatin1String("U"))
            target = &update;
        else if (kind == QLatin1String("I"))
            target = &insert;
        else if (kind == QLatin1String("D"))
            target = &remove;
        if (target == &remove) {
            // Maps the ID column's place in the plan to its index in the select. A delete binds
            // only ID, as LONG.
            const int id = columnIndex[static_cast<size_t>(
                std::find_if(plan.columns.begin(), plan.columns.end(),
                             [](const tcolumn& c) { return c.name == QLatin1String("ID"); }) -
                plan.columns.begin())];
            bindValue(remove, idParameter, rows, id, QStringLiteral("LONG"));
            remove.execute();
        } else if (target) {
            for (size_t i = 0; i < plan.columns.size(); ++i)
                bindValue(*target, parameterName(static_cast<int>(i)), rows, columnIndex[i],
                          plan.columns[i].type);
            target->execute();
        }
        // Progress is reported every 100 rows, counted across all tables.
        if (++done % 100 == 0 && progress) progress(done, total);
    }
}

// Walks the part's words and the data database's words together in SLOVO order. It merges each
// matching occurrence list, deletes a word whose list ends up empty, and inserts words the data
// lacks.
void tpartmerger::mergeWords(db::Transaction& part, qint64& done, qint64 total,
                             const tmergeprogress& progress) {
    db::Statement update(data_), insert(data_), remove(data_), words(data_);
    update.prepare(
        QStringLiteral("update VYSKYTY set POCET=:POCET, VYSKYTY=:VYSKYTY where SLOVO=:SLOVO"));
    insert.prepare(QStringLiteral(
        "insert into VYSKYTY (ID,SLOVO,POCET,VYSKYTY) values (:ID,:SLOVO,:POCET,:VYSKYTY)"));
    remove.prepare(QStringLiteral("delete from VYSKYTY where SLOVO=:SLOVO"));

    // Deflating a merged list at level 9 is most of an update's work, even of only its changed
    // end. It runs on other threads while this one reads and merges the next words; the
    // statements still run here, in word order, each once the list it writes is ready. Every
    // pending statement concerns a word the data cursor has passed, so the pass reads what it read
    // before.
    struct tpending {
        // A default-constructed future marks a delete or insert, whose statement runs with an
        // empty array.
        std::future<QByteArray> stored;  // invalid: the statement needs no list deflated
        std::function<void(const QByteArray&)> run;
    };
    std::deque<tpending> pending;
    // Keeps up to this many statements queued, at least 2 and otherwise one per hardware thread,
    // so that many lists can deflate at once.
    const size_t depth = std::max<size_t>(2, std::thread::hardware_concurrency());
    const auto runOldest = [&] {
        tpending oldest = std::move(pending.front());
        pending.pop_front();
        // get waits for this word's deflate, so statements run strictly in the order their words
        // were enqueued.
        oldest.run(oldest.stored.valid() ? oldest.stored.get() : QByteArray());
    };
    const auto enqueue = [&](tpending next) {
        pending.push_back(std::move(next));
        while (pending.size() > depth) runOldest();
    };

    words.execute(QStringLiteral("select SLOVO, VYSKYTY from VYSKYTY order by SLOVO"));
    bool haveWord = words.next();
    // Words are compared as CP1250 bytes, matching how both tables order SLOVO.
    QByteArray dataWord = haveWord ? toCp1250(words.getString(0)) : QByteArray();

    db::Statement rows(part);
    rows.execute(
        QStringLiteral("select ID, SLOVO, VYSKYTYI, VYSKYTYD from VYSKYTY order by SLOVO"));
    while (rows.next()) {
        const QString slovo = rows.getString(1);
        const QByteArray partWord = toCp1250(slovo);
        // Both tables sort SLOVO by bytes, so one ordered pass serves every word.
        while (haveWord && dataWord < partWord) {
            haveWord = words.next();
            dataWord = haveWord ? toCp1250(words.getString(0)) : QByteArray();
        }
        if (haveWord && dataWord == partWord) {
            // The stored blob is read now, while the data cursor still stands on this word.
            const QByteArray stored = readBlob(data_, words.blobId(1));
            std::vector<tblockend> ends;
            // The block ends let redeflateList keep the stored list's blocks that precede any
            // change.
            inflateList(stored, work_, kGrowth, &ends);
            size_t unchanged = work_.size();
            // An empty stored list has nothing to remove, so the removals are not even inflated.
            if (!work_.empty()) {
                inflateList(rows.getBlob(3), remove_, 0);
                unchanged = mergeEntries(work_, remove_, {});
            }
            inflateList(rows.getBlob(2), add_, 0);
            // Removal and addition run as two merges, keeping the smaller count of unmoved leading
            // entries. If removal leaves 100 leading entries in place but added entries sort in
            // after 80 of them, 80 remain unchanged.
            unchanged = std::min(unchanged, mergeEntries(work_, {}, add_));
            if (!work_.empty()) {
                const auto count = static_cast<qint64>(work_.size());
                // The merged list moves into the deflate task, and work_ is reset below so the
                // next word inflates into a fresh array.
                enqueue({std::async(
                             std::launch::async,
                             [list = std::move(work_), stored, ends = std::move(ends), unchanged] {
                                 return redeflateList(stored, ends, list, unchanged);
                             }),
                         [&update, slovo, count](const QByteArray& stored) {
                             update.setInt(QStringLiteral("POCET"), count);
                             update.setBlob(QStringLiteral("VYSKYTY"), stored);
                             update.setString(QStringLiteral("SLOVO"), slovo);
                             update.execute();
                         }});
                work_ = {};
            } else {
                // A list emptied by removals deletes the word's row instead of storing an empty
                // list.
                enqueue({{}, [&remove, slovo](const QByteArray&) {
                             remove.setString(QStringLiteral("SLOVO"), slovo);
                             remove.execute();
                         }});
            }
        } else {
            const QByteArray added = rows.getBlob(2);
            // A word the data lacks is inserted with the part's added list as stored, and its
            // removals are ignored. An empty added list inserts nothing.
            const size_t count = inflateList(added).size();  // checks the list as well
            if (count > 0) {
                const qint64 id = rows.getInt(0);
                enqueue({{}, [&insert, id, slovo, count, added](const QByteArray&) {
                             insert.setInt(QStringLiteral("ID"), id);
                             insert.setString(QStringLiteral("SLOVO"), slovo);
                             insert.setInt(QStringLiteral("POCET"), static_cast<qint64>(count));
                             insert.setBlob(QStringLiteral("VYSKYTY"), added);
                             insert.execute();
                         }});
            }
        }
        if (++done % 100 == 0 && progress) progress(done, total);
    }
    while (!pending.empty()) runOldest();
}

}  // namespace kodex::update
