// Merging one part database of an update package into the data database.
//
// A part holds, for every table it changes, a table of the same name with the same columns
// plus ZMENA ("U" update the row with this ID, "I" insert it, "D" delete it), and for the word
// index a table VYSKYTY whose rows carry per word the entries to add (VYSKYTYI) and to remove
// (VYSKYTYD). The merge runs in a transaction of the data database that the caller owns and
// commits; the part is opened on a connection of its own and closed in every case.
//
// A part is data from outside: before anything is written, every table and column it names is
// looked up among the data database's own tables and columns, and only those names, quoted as
// identifiers, reach SQL. A part naming anything else is refused as a whole.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

#include "db/firebird.h"
#include "update/occurrencemerge.h"

namespace kodex::update {

// A part that cannot be merged for a reason of its own (not a database failure); Czech text.
class PartError : public std::runtime_error {
  public:
    explicit PartError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// One column of a table: its name and the name of its stored type (RDB$TYPES: "LONG",
// "VARYING", "BLOB", ...), both trimmed.
struct tcolumn {
    QString name;
    QString type;
};

// The user tables of a database, trimmed, in the order the system table returns them.
QStringList listTables(db::Transaction& tr);
// The columns of table in tr's database, in the order returned; empty for an unknown table.
std::vector<tcolumn> readColumns(db::Transaction& tr, const QString& table);
// name as a quoted SQL identifier ("NAME", an inner quote doubled).
QString quoteIdentifier(const QString& name);
// Binds column col of from's current row to parameter of to, by the column's stored type:
// blobs as their contents, null as null, everything else unchanged.
void bindValue(db::Statement& to, const QString& parameter, const db::Statement& from, int col,
               const QString& type);
// True when column col of a's current row holds the same value as column col of b's.
bool sameValue(const db::Statement& a, const db::Statement& b, int col, const QString& type);

// Progress of a merge: rows handled so far and rows in all of the part's tables.
using tmergeprogress = std::function<void(qint64 done, qint64 total)>;

class tpartmerger {
  public:
    // Merges into the database of data, whose transaction must be active while merge() runs.
    tpartmerger(db::Transaction& data, db::Credentials partCredentials);

    // Merges the part database at partPath: every table but VYSKYTY row by row by ZMENA
    // (tables without ZMENA and rows with any other value are left alone), then the word index
    // in one ordered pass over both VYSKYTY tables. progress is called every 100 rows. Raises
    // PartError for a part that names a table or column the data database lacks or a damaged
    // occurrence list, db::Error when a statement fails (an insert of an existing ID, say);
    // the caller then rolls back.
    void merge(const QString& partPath, const tmergeprogress& progress = {});

  private:
    struct tplan;
    void mergeTable(db::Transaction& part, const tplan& plan, qint64& done, qint64 total,
                    const tmergeprogress& progress);
    void mergeWords(db::Transaction& part, qint64& done, qint64 total,
                    const tmergeprogress& progress);

    db::Transaction& data_;
    db::Credentials credentials_;
    // One working array of entries serves every word of every part.
    std::vector<tentry> work_;
    std::vector<tentry> remove_;
    std::vector<tentry> add_;
};

}  // namespace kodex::update
