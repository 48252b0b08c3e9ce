// The commands of kodex-cli, callable from tests without a process.
//
// Each command creates the data module exactly as the program does (switches -d= and -s=, so
// the profile database and the user's row are made when missing), works, and lets the data
// module go without saving anything of the user's state.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kodex::cli {

// Runs kodex-cli with the arguments after the program name. Normal output goes to out, errors
// (in Czech) to err. Returns the process exit code: 0 on success, 1 for an error of the work,
// 2 for a usage error.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace kodex::cli
