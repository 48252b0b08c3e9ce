// kodex-cli changes, news and history: the history engine without windows. What changed in an
// act between two versions (the rows the comparison writes to HNOVINKY), what is new over a
// period of effective dates, and the versions that changed one provision, each printed as the
// program's windows list them.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the three commands.
QString historyCommandsUsage();

// changes -d=DIR ACT --from=IDN --to=IDN: one line per row of HNOVINKY in ID order,
// "ZMENA<TAB>IDH<TAB>IDHX<TAB>PATH" with the path label of IDH as the viewer shows it (without
// act and title). Both versions must be versions of ACT. Returns 0, 1 for an error of the work
// ("Novela nebyla nalezena" among them), 2 for a usage error.
int runChanges(const QStringList& arguments, QTextStream& out, QTextStream& err);

// news -d=DIR --from=YYYY-MM-DD --to=YYYY-MM-DD [--filtered]: the rows of the what's-new list
// in its default order (effective date), one a line: date, description, number, year, title,
// separated by tabs. --filtered lists only the acts the default filter shows on today's date.
int runNews(const QStringList& arguments, QTextStream& out, QTextStream& err);

// history -d=DIR ACT PATH [--date=YYYY-MM-DD]: the history of the provision whose path label
// (without act and title, "§ 1, odst. 1") is PATH in the version of ACT valid on the date
// (today by default). One line per version that changed it, in effective-date order:
// description, number, year, part (only when some version belongs to a part above 1), title
// and effective date; after each, its changes as lines starting with a tab: path label and
// kind of change.
int runHistory(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
