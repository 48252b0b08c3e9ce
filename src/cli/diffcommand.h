// kodex-cli diff: the comparison of two versions of an act, or of one provision with its
// sub-provisions, written as the rows of the comparison view.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>

namespace kodex::cli {

// The part of the usage text that describes the command.
QString diffCommandUsage();

// diff -d=DIR ACT --from=IDN --to=IDN [--level=IDH]: the line "Počet rozdílů: N", then one line
// per row of the view: the old half padded to 60 characters, " | ", the new half; changed runs
// as [-…-] on the old side and {+…+} on the new side; an empty line for the empty row before a
// heading. ACT as for show. --level compares the unit of that level in both versions (the new
// version's level is the one of the same provision there, or the level itself). Returns 0, 1
// for an error of the work (unknown act or version, a version of another act), 2 for a usage
// error.
int runDiff(const QStringList& arguments, QTextStream& out, QTextStream& err);

// One half of a row as diff writes it: the characters with changed runs in markers (open and
// close), padded with spaces to 60 visible characters when pad is set.
QString markedHalf(const QString& text, const std::uint8_t* flags, const QString& open,
                   const QString& close, bool pad);

}  // namespace kodex::cli
