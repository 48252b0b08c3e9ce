// What the user-data tests share.
#include "userdatadb.h"

namespace kodex::userdata::testing {

namespace {

// Runs sql in a transaction of its own and turns each row into its cells joined by '|'. A null
// cell is written as "-", so it reads differently from an empty string: a row (1, null, "x")
// becomes "1|-|x". Row order comes only from the caller's order by clause.
std::vector<QString> rowsOf(db::Database& database, const QString& sql) {
    db::Transaction tr(database);
    tr.start();
    db::Statement st(tr);
    st.execute(sql);
    std::vector<QString> rows;
    while (st.next()) {
        QStringList cells;
        for (int c = 0; c < st.columnCount(); ++c)
            cells << (st.isNull(c) ? QStringLiteral("-") : st.getString(c));
        rows.push_back(cells.join(QLatin1Char('|')));
    }
    tr.commit();
    return rows;
}

}  // namespace

// Joins each level to its provision through HLADINY.USTANOVENI and keeps the rows whose act and
// path match. Ordering by H.ID is what puts the levels in level order.
std::vector<qint32> levelsOf(db::Database& data, qint32 act, const QString& path) {
    db::Transaction tr(data);
    tr.start();
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "select H.ID from HLADINY H, USTANOVENI U where U.ID=H.USTANOVENI and U.KODEX=:KODEX "
        "and U.CESTA=:CESTA order by H.ID"));
    st.setInt(QStringLiteral("KODEX"), act);
    st.setString(QStringLiteral("CESTA"), path);
    st.execute();
    std::vector<qint32> levels;
    while (st.next()) levels.push_back(qint32(st.getInt(0)));
    tr.commit();
    return levels;
}

std::vector<QString> noteRows(db::Database& profile) {
    return rowsOf(profile, QStringLiteral("select UID, KODEX, CESTA, NAZEV from POZNAMKY "
                                          "order by UID, KODEX, CESTA"));
}

std::vector<QString> bookmarkRows(db::Database& profile) {
    return rowsOf(profile, QStringLiteral("select UID, ID, KODEX, CESTA, NAZEV from ZALOZKY "
                                          "order by UID, ID"));
}

// Unlike the readers above, this does not call start(); the fresh transaction is handed straight
// to executeImmediate.
void execute(db::Database& database, const QString& sql) {
    db::Transaction tr(database);
    db::executeImmediate(tr, sql, true);
}

}  // namespace kodex::userdata::testing
