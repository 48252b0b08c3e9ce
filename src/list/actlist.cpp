// The ordered, filtered rows of SEZNAM, the column-title orders, marking and the text export.
#include "list/actlist.h"

#include <array>

#include "core/helpers.h"
#include "core/tsetofinteger.h"
#include "db/firebird.h"
#include "list/registers.h"

namespace kodex::list {

namespace {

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

constexpr std::array<tcolumnorder, 7> kColumnOrders{{
    {"NAZEV", "INAZEV", "INAZEVD"},
    {"CISLO", "ICISLO", "ICISLOD"},
    {"ROK", "IROKD", "IROK"},
    {"PERIODIKUMZKRATKA", "IPERIODIKUM", "IPERIODIKUMD"},
    {"CASTKA", "ICASTKA", "ICASTKAD"},
    {"UCINNOSTOD", "IUCINNOSTODD", "IUCINNOSTOD"},
    {"UCINNOSTDO", "IUCINNOSTDOD", "IUCINNOSTDO"},
}};

const QString kRowsSql = QStringLiteral(
    "select ID, NAZEV, CISLO, CISLOD, ROK, ROKD, PERIODIKUM, PERIODIKUMZKRATKA, CASTKA, CASTKAD, "
    "NOVELA, PROVADECKA, UCINNOSTOD, UCINNOSTDO, PORADI, PORADIX from SEZNAM order by ");

std::optional<qint32> optionalInteger(const db::Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return static_cast<qint32>(st.getInt(column));
}

}  // namespace

const QString tactlist::kDefaultOrder = QStringLiteral("IROKD");

tactlist::tactlist(db::Transaction& transaction, tregisters& registers)
    : transaction_(transaction), registers_(registers), order_(kDefaultOrder) {}

QStringList tactlist::orderNames() {
    QStringList names;
    for (const auto& order : kOrders) names << QLatin1String(order.name);
    return names;
}

QString tactlist::orderByClause(const QString& name) {
    for (const auto& order : kOrders) {
        if (name == QLatin1String(order.name)) return QLatin1String(order.orderBy);
    }
    return {};
}

bool tactlist::setOrder(const QString& name) {
    const QString upper = name.toUpper();
    if (orderByClause(upper).isEmpty()) {
        order_ = kDefaultOrder;
        return false;
    }
    order_ = upper;
    return true;
}

QString tactlist::nextOrderForColumn(const QString& column, const QString& current) {
    for (const auto& entry : kColumnOrders) {
        if (column != QLatin1String(entry.column)) continue;
        return current == QLatin1String(entry.first) ? QLatin1String(entry.second)
                                                     : QLatin1String(entry.first);
    }
    return {};
}

void tactlist::refresh() {
    const bool own = !transaction_.isActive();
    if (own) transaction_.start();
    std::vector<tlistrow> rows;
    int titleSize = titleSize_;
    {
        db::Statement select(transaction_);
        select.execute(kRowsSql + orderByClause(order_));
        titleSize = select.columnCharLength(1);
        const tsetofinteger& shown = registers_.shown;
        rows.reserve(size_t(shown.count()));
        while (select.next()) {
            const auto id = static_cast<qint32>(select.getInt(0));
            if (!shown.contains(id)) continue;
            tlistrow row;
            row.id = id;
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
    }
    if (own) transaction_.commit();
    rows_ = std::move(rows);
    titleSize_ = titleSize;
}

int tactlist::rowOfAct(qint32 id) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

void tactlist::toggleMark(qint32 id) { registers_.marked.toggle(id); }

void tactlist::markAllShown() { registers_.marked.unionWith(registers_.shown); }

void tactlist::unmarkAllShown() { registers_.marked.subtract(registers_.shown); }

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
        text += QStringLiteral("%1/%2").arg(row.cislo.value_or(0), 4).arg(row.rok.value_or(0), 4);
        text += lineEnd;
    }
    return text;
}

}  // namespace kodex::list
