// The two text reports of the usage statistics: how often each function was used, and which
// acts were opened most often.
//
// Test mode writes both to its protocol and the statistics dialog shows, prints and sends them,
// so the texts are built here, once, from the counters alone.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kodex {

class tusagecounters;

// The report "Využití funkcí v programu Kodex": title, the start of counting and today as
// short dates, the column titles, a line of hyphens and one line per listed activity code
// ("(code)" in 6 characters, the name widened to the longest name, " = ", the counter).
// startOfCounting and today are day numbers.
QStringList usageReportLines(const tusagecounters& counters, int startOfCounting, int today);

// The citation of an act with its title ("%d/%d %s %s"), as the act register gives it.
using tactlabeler = std::function<QString(qint32 actId)>;

// The report "Nejčastěji navštívené předpisy": the act counters sorted by count, highest first
// (equal counts keep their order), each act as "(id)" in 8 characters, its label widened to
// the longest label (at least 16), " = " and the count. Sorts counters' act list in place, as
// the statistics dialog does.
QStringList actsReportLines(tusagecounters& counters, const tactlabeler& label, int startOfCounting,
                            int today);

// The lines as one text, each line followed by lineEnd.
QString reportText(const QStringList& lines, const QString& lineEnd);

}  // namespace kodex
