// kodex-cli search: the word search engine over the whole collection, the filtered acts or one
// act, printing the engine's counts and its final array of occurrences.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes the command.
QString searchCommandUsage();

// search -d=DIR [--date=YYYY-MM-DD] [--exact] [--scope=all|filtered|act] [--act=ACT]
// [--all-versions] [--no-footnotes] [--comments] [--with-amendments] [--tsv] WORDS [WORDS2
// [WORDS3]]: the first line "předpisů: A, bloků: B, skupin: G", then with --tsv one line per
// occurrence (IDZ, IDN, IDH, OFFSET, WORDNO, FORM separated by tabs), else per block the act,
// the provision's path and the block's text with every hit in guillemets. The warning of the
// group limit goes to err. Returns 0, 1 for an error of the work, 2 for a usage error and for
// a query without any word.
int runSearch(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
