// kodex-cli export and print: the export dialog's file of the whole text or the table of
// contents of an act version, and the whole version printed into a PDF file through the
// program's print path (headings and page frame as on paper).
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// The part of the usage text that describes these commands.
QString outputCommandsUsage();

// export -d=DIR ACT [--date=YYYY-MM-DD | --version=IDN] [--part=whole|toc] [--output=FILE]:
// writes the file the export dialog writes for "Celý text" (whole, the default) or "Obsah
// předpisu" (toc), in code page 1250, to FILE or else to the dialog's default name
// (periodical_number_year.txt) in the current folder, and prints the file's name. Returns 0,
// 1 for an error of the work (the Czech message on err), 2 for a usage error.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err);

// print -d=DIR ACT [--date | --version] --pdf=FILE: prints "Celý text" of the version with
// its headings into the PDF file FILE (A4), written under a temporary name and renamed, and
// prints the number of pages. Needs a QGuiApplication (kodex-cli makes one for this command).
// Returns 0, 1 or 2 as export.
int runPrint(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
