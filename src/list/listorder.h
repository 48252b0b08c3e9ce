// The choices of the order dialog: eight criteria, each with an ascending and a descending
// index of SEZNAM, and the way from an index name to the choice that shows it and back.
#pragma once

#include <QString>
#include <vector>

namespace kodex::list {

struct tordercriterion {
    QString caption;     // "Podle názvu"
    QString ascending;   // "INAZEV"
    QString descending;  // "INAZEVD"
};

// The criteria in dialog order; the last, "Původní redakční pořadí", orders by an area of law.
const std::vector<tordercriterion>& orderCriteria();
// The index of the area criterion in orderCriteria().
constexpr int kAreaOrderCriterion = 7;

struct torderchoice {
    int criterion = -1;  // index into orderCriteria(); -1 when the index is none of them
    bool descending = false;
};

// The criterion and direction that show the index name (upper case, as the list keeps it).
torderchoice orderChoice(const QString& indexName);
// The index name of a choice: the criterion's ascending name ("ICISLO" when no criterion is
// chosen) followed by "D" when descending.
QString orderIndexName(const torderchoice& choice);

}  // namespace kodex::list
