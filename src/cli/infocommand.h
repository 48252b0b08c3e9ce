// kodex-cli info: the act information of one act version as text, the general page and the
// lists the dialog shows.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the command.
QString infoCommandUsage();

// info -d=DIR ACT [--date=YYYY-MM-DD | --version=IDN]: the general page ("label value" lines,
// hidden labels left out) and each list that the dialog would show when opened on its general
// page, headed by the page's caption and its count, its rows as the grid copy writes them.
// ACT as show takes it. Without --version the act's version valid on the date (today without
// --date). Returns 0, 1 for an error of the work, 2 for a usage error.
int runInfo(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
