// Cell texts, cell colours and status values of the act list.
#include "list/listcells.h"

#include "core/config.h"
#include "core/helpers.h"
#include "list/actlist.h"
#include "list/datetext.h"
#include "list/registers.h"

namespace kodex::list {
namespace {

// Column indices in the order of listColumns(); listCellText and listCellStyle both switch on the
// same index, so the two must keep the same order.
enum tcolumn { kNazev, kCislo, kRok, kPeriodikum, kCastka, kUcinnostOd, kUcinnostDo };

// A null value gives an empty cell rather than "0".
QString number(const std::optional<qint32>& value) {
    return value ? QString::number(*value) : QString();
}

}  // namespace

const std::vector<tlistcolumn>& listColumns() {
    // Built once, on the first call; listCellStyle compares each entry's name, prefixed with "I",
    // against the current order to find the sorted column.
    static const std::vector<tlistcolumn> columns{
        {QStringLiteral("NAZEV"), QStringLiteral("Název"), 456},
        {QStringLiteral("CISLO"), QStringLiteral("Číslo"), 32},
        {QStringLiteral("ROK"), QStringLiteral("Rok"), 32},
        {QStringLiteral("PERIODIKUMZKRATKA"), QStringLiteral("Period."), 40},
        {QStringLiteral("CASTKA"), QStringLiteral("Částka"), 40},
        {QStringLiteral("UCINNOSTOD"), QStringLiteral("Účinnost od"), 80},
        {QStringLiteral("UCINNOSTDO"), QStringLiteral("Účinnost do"), 80},
    };
    return columns;
}

// A column outside 0..6 gives an empty text. The end date is optional and shows empty when null,
// but the start date is always formatted.
QString listCellText(const tlistrow& row, int column) {
    switch (column) {
        case kNazev:
            return row.nazev;
        case kCislo:
            return number(row.cislo);
        case kRok:
            return number(row.rok);
        case kPeriodikum:
            return row.periodikumzkratka;
        case kCastka:
            return number(row.castka);
        case kUcinnostOd:
            return dateText(row.ucinnostod);
        case kUcinnostDo:
            return row.ucinnostdo ? dateText(*row.ucinnostdo) : QString();
        default:
            return QString();
    }
}

tlistcellstyle listCellStyle(const tlistrow& row, int column, const QString& order,
                             qint32 workingDay, bool marked, const toptions& options) {
    tlistcellstyle style;
    style.red = marked;
    style.alignRight = column != kNazev;
    // The range check guards the index into listColumns(). Example: order "ICISLOD" and column
    // kCislo give sorted "ICISLO", which matches with the "D" suffix, so the cell turns cream.
    if (column >= 0 && column < int(listColumns().size())) {
        const QString sorted = QLatin1Char('I') + listColumns()[size_t(column)].name;
        if (order == sorted || order == sorted + QLatin1Char('D'))
            style.background = kSortedColumnColour;
    }
    // A null end date becomes 0, and valid(false, ...) never counts 0 as repealed on an ordinary
    // day. The row colours are assigned after the sorted-column colour, so they override it.
    const qint32 until = row.ucinnostdo.value_or(0);
    if (tregisters::valid(false, workingDay, row.ucinnostod, until))
        style.background = options.backgroundColor1z;
    else if (tregisters::valid(true, workingDay, 0, dayBefore(row.ucinnostod)))
        style.background = options.backgroundColor1b;
    return style;
}

std::vector<tstatuspanel> statusPanels(int listed, int shown, int markedShown, int found,
                                       const QString& area) {
    return {
        {QStringLiteral(" Počet celkem: "), QString::number(listed), 136},
        {QStringLiteral(" Odfiltrovaných: "), QString::number(shown), 144},
        {QStringLiteral(" Označených: "), QString::number(markedShown), 128},
        {QStringLiteral(" Nalezených: "), found == 0 ? QStringLiteral("-") : QString::number(found),
         128},
        {QStringLiteral(" Oblast práva: "), area, 50},
    };
}

std::vector<tstatuspanel> statusPanels(const tregisters& registers, int found,
                                       const QString& area) {
    // The copy of shown, intersected with marked, leaves out marked acts that the filter hides.
    tsetofinteger markedShown(registers.shown);
    markedShown.intersectWith(registers.marked);
    return statusPanels(registers.listed.count(), registers.shown.count(), markedShown.count(),
                        found, area);
}

}  // namespace kodex::list
