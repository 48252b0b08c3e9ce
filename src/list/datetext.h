// How an effective date is shown: as a short date for real days, as the publisher's label for
// symbolic days (1 January 2100 and later stand for rules such as "not yet fixed").
//
// The labels come from the data database, which the list engine does not open itself, so the
// process keeps one table of (date, label) pairs here; the data module fills it at start-up
// and every subsystem that shows an effective date asks dateText(). Keeping the table in this
// engine, rather than passing a text function around, lets the registers and the filter show
// dates without knowing who owns the connection.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace kodex::list {

// One symbolic date and its label, as read from the publisher's table of special dates.
using tspecialdate = std::pair<int, QString>;

// Replaces the process-wide table; the data module passes the pairs in ascending date order.
// Only pairs on or after the open-end date with a non-empty label are ever looked up, but the
// table keeps whatever it is given.
void setSpecialDates(std::vector<tspecialdate> pairs);
// The table as last set (empty before the first call).
const std::vector<tspecialdate>& specialDates();

// The display text of a day number: empty for 0 and below; for a day on or after the open-end
// date the label of the pair with exactly that date, empty when there is none; otherwise the
// short date "d.M.yyyy".
QString dateText(int day);

}  // namespace kodex::list
