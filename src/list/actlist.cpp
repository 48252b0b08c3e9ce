// The ordered, filtered rows of SEZNAM, the column-title orders, marking and the text export.
#include "list/actlist.h"

#include <algorithm>
#include <array>

#include "core/helpers.h"
#include "core/tsetofinteger.h"
#include "db/firebird.h"
#include "list/registers.h"

namespace kodex::list {

namespace {

// One index name and the ORDER BY clause that walks it.
struct torderdefinition {
    const char* name;
    const char* orderBy;
};

// The indexes of SEZNAM and the ORDER BY that walks each. IPERIODIKUMD has the columns and
// direction of IPERIODIKUM, as the index is defined, so both give the same order.
constexpr std::array<torderdefinition, 17> kOrders{{
    {"INAZEV", "NAZEV"},
    {"INAZEVD", "NAZEV desc"},
    {"ICISLO", "CISLO, ROK"},
    {"ICISLOD", "CISLOD, ROKD"},
    {"IROK", "ROK, CISLO"},
    {"IROKD", "ROKD, CISLOD"},
    {"IPERIODIKUM", "PERIODIKUMZKRATKA, ROK, CISLO"},
    {"IPERIODIKUMD", "PERIODIKUMZKRATKA, ROK, CISLO"},
    {"ICASTKA", "CASTKA, ROK, CISLO"},
    {"ICASTKAD", "CASTKAD, ROKD, CISLOD"},
    {"IUCINNOSTOD", "UCINNOSTOD"},
    {"IUCINNOSTODD", "UCINNOSTOD desc"},
    {"IUCINNOSTDO", "UCINNOSTDO"},
    {"IUCINNOSTDOD", "UCINNOSTDO desc"},
    {"IPORADI", "PORADI"},
    {"IPORADID", "PORADI desc"},
    {"IPORADIX", "PORADIX"},
}};

// Column title clicks: the first click sorts by the first index, a click while it is current
// by the second.
struct tcolumnorder {
    const char* column;
    const char* first;
    const char* second;
};

// ROK, UCINNOSTOD and UCINNOSTDO sort descending on the first click. Example: clicking ROK gives
// IROKD; clicking it again while IROKD is current gives IROK, and a third click returns to IROKD.
constexpr std::array<tcolumnorder, 7> kColumnOrders{{
    {"NAZEV", "INAZEV", "INAZEVD"},
    {"CISLO", "ICISLO", "ICISLOD"},
    {"ROK", "IROKD", "IROK"},
    {"PERIODIKUMZKRATKA", "IPERIODIKUM", "IPERIODIKUMD"},
    {"CASTKA", "ICASTKA", "ICASTKAD"},
    {"UCINNOSTOD", "IUCINNOSTODD", "IUCINNOSTOD"},
    {"UCINNOSTDO", "IUCINNOSTDOD", "IUCINNOSTDO"},
}};

// Ends in "order by " so that the caller appends the order. load appends ID, and its column
// indexes 0..15 follow this select list.
const QString kRowsSql = QStringLiteral(
    "select ID, NAZEV, CISLO, CISLOD, ROK, ROKD, PERIODIKUM, PERIODIKUMZKRATKA, CASTKA, CASTKAD, "
    "NOVELA, PROVADECKA, UCINNOSTOD, UCINNOSTDO, PORADI, PORADIX from SEZNAM order by ");

std::optional<qint32> optionalInteger(const db::Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return static_cast<qint32>(st.getInt(column));
}

}  // namespace

// The order used at construction and whenever setOrder gets an unknown name.
const QString tactlist::kDefaultOrder = QStringLiteral("IROKD");

tactlist::tactlist(db::Transaction& transaction, tregisters& registers, db::Transaction* writer)
    : transaction_(transaction),
      writer_(writer ? *writer : transaction),
      registers_(registers),
      order_(kDefaultOrder) {}

QStringList tactlist::orderNames() {
    QStringList names;
    for (const auto& order : kOrders) names << QLatin1String(order.name);
    return names;
}

// Exact, case-sensitive match on the index name; an unknown name gives an empty clause.
QString tactlist::orderByClause(const QString& name) {
    for (const auto& order : kOrders) {
        if (name == QLatin1String(order.name)) return QLatin1String(order.orderBy);
    }
    return {};
}

// Upper-cases first, so "irok" sets "IROK" and returns true. An unknown name still resets the
// order to IROKD.
bool tactlist::setOrder(const QString& name) {
    const QString upper = name.toUpper();
    if (orderByClause(upper).isEmpty()) {
        order_ = kDefaultOrder;
        return false;
    }
    order_ = upper;
    return true;
}

// An empty result means the column has no click order.
QString tactlist::nextOrderForColumn(const QString& column, const QString& current) {
    for (const auto& entry : kColumnOrders) {
        if (column != QLatin1String(entry.column)) continue;
        return current == QLatin1String(entry.first) ? QLatin1String(entry.second)
                                                     : QLatin1String(entry.first);
    }
    return {};
}

void tactlist::load() {
    // Only a transaction started here is committed or rolled back here; a caller's active
    // transaction is left to the caller.
    const bool own = !transaction_.isActive();
    if (own) transaction_.start();
    std::vector<tlistrow> rows;
    int titleSize = titleSize_;
    try {
        db::Statement select(transaction_);
        // Rows come in ID order. sequence and setPoradix depend on this, because both find rows by
        // binary search on ID.
        select.execute(kRowsSql + QStringLiteral("ID"));
        // The declared character length of NAZEV, later used as the title width in the text
        // export.
        titleSize = select.columnCharLength(1);
        rows.reserve(size_t(registers_.listed.count()));
        while (select.next()) {
            tlistrow row;
            row.id = static_cast<qint32>(select.getInt(0));
            row.nazev = select.getString(1);
            row.cislo = optionalInteger(select, 2);
            row.cislod = optionalInteger(select, 3);
            row.rok = optionalInteger(select, 4);
            row.rokd = optionalInteger(select, 5);
            row.periodikum = optionalInteger(select, 6);
            row.periodikumzkratka = select.getString(7);
            row.castka = optionalInteger(select, 8);
            row.castkad = optionalInteger(select, 9);
            row.novela = static_cast<qint32>(select.getInt(10));
            row.provadecka = static_cast<qint32>(select.getInt(11));
            row.ucinnostod = select.getDate(12);
            if (!select.isNull(13)) row.ucinnostdo = select.getDate(13);
            row.poradi = optionalInteger(select, 14);
            row.poradix = optionalInteger(select, 15);
            rows.push_back(std::move(row));
        }
    } catch (...) {
        // The members are assigned only after the read succeeds, so a failed load leaves the
        // earlier list, widths and caches as they were.
        if (own && transaction_.isActive()) transaction_.rollback();
        throw;
    }
    if (own) transaction_.commit();
    all_ = std::move(rows);
    stored_.clear();
    stored_.reserve(all_.size());
    // A snapshot of PORADI as read. writeOrder and unwrittenOrders compare the current values with
    // it.
    for (const tlistrow& row : all_) stored_.push_back(row.poradi);
    titleSize_ = titleSize;
    // The cached sequences hold positions into all_, which has just been replaced.
    sequences_.clear();
    loaded_ = true;
}

namespace {

// A number column of SEZNAM as a sort key; empty for null (UCINNOSTOD keeps 0 for null, which
// sorts where null does because real dates are positive).
std::optional<qint32> numberKey(const tlistrow& row, const QString& column) {
    if (column == QLatin1String("CISLO")) return row.cislo;
    if (column == QLatin1String("CISLOD")) return row.cislod;
    if (column == QLatin1String("ROK")) return row.rok;
    if (column == QLatin1String("ROKD")) return row.rokd;
    if (column == QLatin1String("CASTKA")) return row.castka;
    if (column == QLatin1String("CASTKAD")) return row.castkad;
    if (column == QLatin1String("UCINNOSTOD")) return row.ucinnostod;
    if (column == QLatin1String("UCINNOSTDO")) return row.ucinnostdo;
    if (column == QLatin1String("PORADI")) return row.poradi;
    // Any column not named above, including PORADIX, gives the PORADIX key.
    return row.poradix;
}

struct tsortkey {
    QString column;
    bool descending = false;
};

}  // namespace

// The clause is split into keys, and a trailing word such as "desc" marks a key descending. Only
// IORADI-free orders built here are cached. For IROKD the keys are ROKD and CISLOD, both
// ascending, because the D columns carry the direction themselves.
const std::vector<int>& tactlist::sequence(const QString& order) {
    const auto found = sequences_.find(order);
    if (found != sequences_.end()) return found->second;
    std::vector<tsortkey> keys;
    bool textual = false;
    for (const QString& part : orderByClause(order).split(QStringLiteral(", "))) {
        const QStringList words = part.split(QLatin1Char(' '));
        keys.push_back({words.first(), words.size() > 1});
        textual = textual || words.first() == QLatin1String("NAZEV") ||
                  words.first() == QLatin1String("PERIODIKUMZKRATKA");
    }
    std::vector<int> positions;
    positions.reserve(all_.size());
    if (!textual) {
        // Numbers sort as the index walks them: nulls first going up and last going down, equal
        // keys in the order the rows were written (by ID).
        // The keys are taken out of the rows once: the order by area is sorted again after
        // every change of area, over every row of the list.
        std::vector<std::vector<std::optional<qint32>>> columns(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            columns[k].reserve(all_.size());
            for (const tlistrow& row : all_) columns[k].push_back(numberKey(row, keys[k].column));
        }
        for (size_t i = 0; i < all_.size(); ++i) positions.push_back(int(i));
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const std::optional<qint32>& ka = columns[k][size_t(a)];
                const std::optional<qint32>& kb = columns[k][size_t(b)];
                if (ka == kb) continue;
                const bool descending = keys[k].descending;
                // Exactly one key is null here. Going up, a null a gives kb.has_value() = true, so
                // the null comes first. Going down, the non-null comes first.
                if (ka.has_value() != kb.has_value())
                    return descending ? ka.has_value() : kb.has_value();
                return descending ? *ka > *kb : *ka < *kb;
            }
            return false;
        });
        // PORADI and PORADIX change with every filter and area, so their orders are not kept.
        if (order.startsWith(QLatin1String("IPORADI"))) {
            changing_ = std::move(positions);
            return changing_;
        }
        return sequences_[order] = std::move(positions);
    }
    // Titles and abbreviations sort by the database's collation.
    const bool own = !transaction_.isActive();
    if (own) transaction_.start();
    try {
        db::Statement select(transaction_);
        select.execute(QStringLiteral("select ID from SEZNAM order by ") + orderByClause(order));
        while (select.next()) {
            const auto id = static_cast<qint32>(select.getInt(0));
            // Positions are found by binary search on ID; an ID in the table but not in the loaded
            // rows is skipped.
            const auto at =
                std::lower_bound(all_.begin(), all_.end(), id,
                                 [](const tlistrow& row, qint32 v) { return row.id < v; });
            if (at != all_.end() && at->id == id) positions.push_back(int(at - all_.begin()));
        }
    } catch (...) {
        if (own && transaction_.isActive()) transaction_.rollback();
        throw;
    }
    if (own) transaction_.commit();
    return sequences_[order] = std::move(positions);
}

void tactlist::refresh() {
    // Loads on first use. The result keeps the sequence's order and only the acts in
    // registers_.shown, copied.
    if (!loaded_) load();
    const std::vector<int>& positions = sequence(order_);
    const tsetofinteger& shown = registers_.shown;
    std::vector<tlistrow> rows;
    rows.reserve(size_t(shown.count()));
    for (const int position : positions) {
        const tlistrow& row = all_[size_t(position)];
        if (shown.contains(row.id)) rows.push_back(row);
    }
    rows_ = std::move(rows);
}

// Returns the loaded rows for change. A changed poradi is found and written by writeOrder; ID must
// not change, because the searches need all_ sorted by ID.
std::vector<tlistrow>& tactlist::seznam() {
    if (!loaded_) load();
    return all_;
}

// An ID not in the list is ignored. No cached order becomes stale, because the PORADIX order is
// rebuilt on each call.
void tactlist::setPoradix(qint32 id, qint32 value) {
    const auto at = std::lower_bound(all_.begin(), all_.end(), id,
                                     [](const tlistrow& row, qint32 v) { return row.id < v; });
    if (at != all_.end() && at->id == id) at->poradix = value;
}

void tactlist::writeOrder() {
    if (!loaded_) return;
    std::vector<size_t> changed;
    for (size_t i = 0; i < all_.size(); ++i) {
        if (all_[i].poradi != stored_[i]) changed.push_back(i);
    }
    if (changed.empty()) return;
    // A transaction started here is committed. A caller's transaction is committed with
    // commitRetaining, so it stays active for the caller.
    const bool own = !writer_.isActive();
    try {
        if (own) writer_.start();
        {
            db::Statement update(writer_);
            update.prepare(QStringLiteral("update SEZNAM set PORADI=:PORADI where ID=:ID"));
            for (const size_t i : changed) {
                const std::optional<qint32>& poradi = all_[i].poradi;
                if (poradi) {
                    update.setInt(QStringLiteral("PORADI"), *poradi);
                } else {
                    update.setNull(QStringLiteral("PORADI"));
                }
                update.setInt(QStringLiteral("ID"), all_[i].id);
                update.execute();
            }
        }
        if (own) {
            writer_.commit();
        } else {
            writer_.commitRetaining();
        }
    } catch (...) {
        // A failing rollback is swallowed so that the original exception is the one rethrown.
        try {
            if (writer_.isActive()) writer_.rollback();
        } catch (const db::Error&) {
            // The failure that matters is the one passing on.
        }
        throw;
    }
    // The snapshot is updated only after success, so after a failure the same rows still count as
    // unwritten and are tried again.
    for (const size_t i : changed) stored_[i] = all_[i].poradi;
}

int tactlist::unwrittenOrders() const {
    int count = 0;
    for (size_t i = 0; i < stored_.size(); ++i) {
        if (all_[i].poradi != stored_[i]) ++count;
    }
    return count;
}

void tactlist::reload() {
    // The orders are written before anything is dropped. If writing throws, nothing is cleared and
    // the list stays loaded.
    writeOrder();
    loaded_ = false;
    all_.clear();
    stored_.clear();
    sequences_.clear();
    changing_.clear();
}

// The index in the shown rows of the last refresh, or -1.
int tactlist::rowOfAct(qint32 id) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void tactlist::toggleMark(qint32 id) { registers_.marked.toggle(id); }

void tactlist::markAllShown() { registers_.marked.unionWith(registers_.shown); }

void tactlist::unmarkAllShown() { registers_.marked.subtract(registers_.shown); }

// Flips the marks of shown acts only. Example: shown {1,2,3}, marked {2,5}: wasMarked is {2}, the
// union is {1,2,3,5}, and the result is {1,3,5}.
void tactlist::invertShown() {
    tsetofinteger wasMarked = registers_.shown;
    wasMarked.intersectWith(registers_.marked);
    registers_.marked.unionWith(registers_.shown);
    registers_.marked.subtract(wasMarked);
}

QString tactlist::listAsText() const { return listAsText(QStringLiteral("\r\n")); }

QString tactlist::listAsTextLf() const { return listAsText(QStringLiteral("\n")); }

QString tactlist::listAsText(const QString& lineEnd) const {
    QString text;
    for (const tlistrow& row : rows_) {
        text += pad(row.nazev, titleSize_, 0);
        // Number and year are right-aligned in four places each, with 0 for null. Cislo 5 and rok
        // 2001 give "   5/2001".
        text += QStringLiteral("%1/%2").arg(row.cislo.value_or(0), 4).arg(row.rok.value_or(0), 4);
        text += lineEnd;
    }
    return text;
}

}  // namespace kodex::list
