// The criteria of the order dialog and their index names.
#include "list/listorder.h"

namespace kodex::list {

// Built once. A criterion's number is its position here, and each descending name is the ascending
// name plus "D", which orderIndexName relies on.
const std::vector<tordercriterion>& orderCriteria() {
    static const std::vector<tordercriterion> criteria{
        {QStringLiteral("Podle názvu"), QStringLiteral("INAZEV"), QStringLiteral("INAZEVD")},
        {QStringLiteral("Podle čísla a roku"), QStringLiteral("ICISLO"), QStringLiteral("ICISLOD")},
        {QStringLiteral("Podle roku a čísla"), QStringLiteral("IROK"), QStringLiteral("IROKD")},
        {QStringLiteral("Podle periodika"), QStringLiteral("IPERIODIKUM"),
         QStringLiteral("IPERIODIKUMD")},
        {QStringLiteral("Podle částky"), QStringLiteral("ICASTKA"), QStringLiteral("ICASTKAD")},
        {QStringLiteral("Podle účinnosti od"), QStringLiteral("IUCINNOSTOD"),
         QStringLiteral("IUCINNOSTODD")},
        {QStringLiteral("Podle účinnosti do"), QStringLiteral("IUCINNOSTDO"),
         QStringLiteral("IUCINNOSTDOD")},
        {QStringLiteral("Původní redakční pořadí"), QStringLiteral("IPORADI"),
         QStringLiteral("IPORADID")},
    };
    return criteria;
}

torderchoice orderChoice(const QString& indexName) {
    const std::vector<tordercriterion>& criteria = orderCriteria();
    // A linear scan that returns the first match. The comparison is case-sensitive, so a name in
    // lower case matches nothing.
    for (size_t i = 0; i < criteria.size(); ++i) {
        if (indexName == criteria[i].ascending) return {static_cast<int>(i), false};
        if (indexName == criteria[i].descending) return {static_cast<int>(i), true};
    }
    // No criterion matched, which gives the default choice {-1, false}.
    return {};
}

QString orderIndexName(const torderchoice& choice) {
    const std::vector<tordercriterion>& criteria = orderCriteria();
    // Any criterion out of range, -1 included, falls back to "ICISLO". Example: {1, true} gives
    // "ICISLOD", and {-1, true} also gives "ICISLOD".
    const QString ascending =
        choice.criterion >= 0 && choice.criterion < static_cast<int>(criteria.size())
            ? criteria[static_cast<size_t>(choice.criterion)].ascending
            : QStringLiteral("ICISLO");
    return choice.descending ? ascending + QLatin1Char('D') : ascending;
}

}  // namespace kodex::list
