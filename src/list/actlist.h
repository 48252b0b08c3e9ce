// The act list as the grid and the exports see it: the rows of SEZNAM whose act passes the
// filter (the registers' shown set), in the order of one of SEZNAM's indexes.
//
// SEZNAM is written once per run and afterwards only its PORADI and PORADIX change, so the list
// reads the whole table into memory once and keeps, per order name, the sequence of rows the
// database gives for an ORDER BY made of the named index's columns and direction (the database
// sorts titles by its Czech collation exactly as the index would). Refreshing the list, and
// evaluating the filter over the same rows, then costs no database read at all: a read of the
// table takes longer than the whole refresh is allowed to. The orders by PORADI and PORADIX are
// sorted in memory because those columns change. The order names are the index names because
// the user's option "Order" stores them.
//
// The order numbers an area of law gives the acts (PORADI) are kept in these rows first and
// reach the table only when the table is about to be read again (writeOrder()): an area of the
// real collection renumbers some 20,000 rows, whose single-row updates took longer than a
// change of area may take, while everything that shows the list, searches within it or exports
// it reads the rows in memory. The list remembers what the table holds, so that it writes only
// the rows that differ; an area chosen and left again costs no write at all.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::list {

class tregisters;

// One SEZNAM row; the optional columns are empty where the database holds null.
struct tlistrow {
    qint32 id = 0;
    QString nazev;
    std::optional<qint32> cislo;
    std::optional<qint32> cislod;
    std::optional<qint32> rok;
    std::optional<qint32> rokd;
    std::optional<qint32> periodikum;
    QString periodikumzkratka;
    std::optional<qint32> castka;
    std::optional<qint32> castkad;
    qint32 novela = 0;
    qint32 provadecka = 0;
    qint32 ucinnostod = 0;             // day number, 0 when null
    std::optional<qint32> ucinnostdo;  // last day in force; empty when not repealed
    std::optional<qint32> poradi;
    std::optional<qint32> poradix;
};

class tactlist {
  public:
    // The list reads SEZNAM in transaction (the list's own, started when not active) and shows
    // the acts of registers.shown; it writes PORADI in writer (the transaction the rest of the
    // program writes SEZNAM in; transaction itself when not given). All must outlive the list.
    // The order starts as "IROKD".
    tactlist(db::Transaction& transaction, tregisters& registers,
             db::Transaction* writer = nullptr);

    static const QString kDefaultOrder;  // "IROKD"

    // Every index of SEZNAM, which are the valid order names.
    static QStringList orderNames();
    // Makes the named index the order (names compare without regard to case and are kept in
    // upper case). An unknown name sets "IROKD" and returns false. Rows are not reread; call
    // refresh().
    bool setOrder(const QString& name);
    QString order() const { return order_; }
    // The ORDER BY clause of an order name ("ROKD, CISLOD"); empty for an unknown name.
    static QString orderByClause(const QString& name);

    // The order after a click on the title of column (a SEZNAM column name), given the current
    // one; empty when the column does not sort.
    static QString nextOrderForColumn(const QString& column, const QString& current);

    // Rebuilds the visible rows in the current order. The first call (and the first after
    // reload()) reads SEZNAM, and the first use of an order reads its sequence, in the
    // transaction, which is started when not active and then committed; db::Error passes on and
    // leaves the previous rows.
    void refresh();
    // Every row of SEZNAM in ID order, read when not yet read (as refresh() reads it). The filter
    // evaluates over these rows and sets their PORADI, which writeOrder() carries to the table;
    // the area editor keeps PORADIX through setPoradix().
    std::vector<tlistrow>& seznam();
    // Writes PORADI of every row of seznam() whose number differs from the table's, in one unit
    // of work in the writer transaction (started when not active and then committed, committed
    // retaining when it was active). Whoever reads PORADI from SEZNAM calls this first. On a
    // database error the writer is rolled back, so the table keeps every number it had, the rows
    // keep theirs and stay to be written by the next call; db::Error passes on.
    void writeOrder();
    // The number of rows whose PORADI is not yet in the table.
    int unwrittenOrders() const;
    // Records the PORADIX the area editor wrote for the act (nothing for an unknown act or
    // before SEZNAM was read).
    void setPoradix(qint32 id, qint32 value);
    // Forgets the rows and orders read so far: the next refresh() reads SEZNAM again. The
    // order numbers not yet in the table are written first (writeOrder()); when that fails,
    // db::Error passes on and nothing is forgotten.
    void reload();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const tlistrow& row(int index) const { return rows_[static_cast<size_t>(index)]; }
    // The position of the act among the visible rows, or -1.
    int rowOfAct(qint32 id) const;
    // The size of the NAZEV column as the database reports it (80 once refreshed).
    int titleSize() const { return titleSize_; }

    // Marking: toggle one act; mark, unmark or invert every shown act (acts that are not shown
    // keep their marks).
    void toggleMark(qint32 id);
    void markAllShown();
    void unmarkAllShown();
    void invertShown();

    // The visible rows as of the last refresh, one line each: the title left-aligned in a field
    // as wide as the NAZEV column, then number and year right-aligned in four characters
    // separated by "/" (null as 0), then CR LF. The caller encodes the text.
    QString listAsText() const;
    // The same with "\n" line ends, for standard output.
    QString listAsTextLf() const;

  private:
    QString listAsText(const QString& lineEnd) const;
    void load();
    // The positions in all_ of every row in the order's sequence.
    const std::vector<int>& sequence(const QString& order);

    db::Transaction& transaction_;
    db::Transaction& writer_;
    tregisters& registers_;
    QString order_;
    std::vector<tlistrow> rows_;
    int titleSize_ = 80;
    bool loaded_ = false;
    std::vector<tlistrow> all_;                      // SEZNAM in ID order
    std::vector<std::optional<qint32>> stored_;      // PORADI as the table holds it, as all_
    std::map<QString, std::vector<int>> sequences_;  // fixed orders as the database gives them
    std::vector<int> changing_;                      // the PORADI or PORADIX order last sorted
};

}  // namespace kodex::list
