// The process-wide table of symbolic effective dates and the date display built on it.
#include "list/datetext.h"

#include <algorithm>

#include "core/helpers.h"

namespace kodex::list {

namespace {

std::vector<tspecialdate>& table() {
    static std::vector<tspecialdate> pairs;
    return pairs;
}

}  // namespace

void setSpecialDates(std::vector<tspecialdate> pairs) { table() = std::move(pairs); }

const std::vector<tspecialdate>& specialDates() { return table(); }

QString dateText(int day) {
    if (day <= 0) return {};
    if (day < kOpenEndDate) return shortDate(day);
    const auto& pairs = table();
    // A handful of pairs: a plain scan finds the first pair with the date in any order.
    const auto it = std::find_if(pairs.begin(), pairs.end(),
                                 [day](const tspecialdate& pair) { return pair.first == day; });
    return it != pairs.end() && it->first == day ? it->second : QString();
}

}  // namespace kodex::list
