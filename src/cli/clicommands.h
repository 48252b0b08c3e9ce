// The commands of kodex-cli, callable from tests without a process.
//
// Each command creates the data module exactly as the program does (switches -d= and -s=, so
// the profile database and the user's row are made when missing), works, and lets the data
// module go without saving anything of the user's state.
#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace kodex {
class tinteraction;
namespace list {
class Tdata;
}
}  // namespace kodex

namespace kodex::cli {

// Runs kodex-cli with the arguments after the program name. Normal output goes to out, errors
// (in Czech) to err. Returns the process exit code: 0 on success, 1 for an error of the work,
// 2 for a usage error; check returns the status of the self-check (runCheck).
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// True for the switches that the data module reads (-d=, -s= and their variants).
bool isStartupArgument(const QString& argument);

// Creates the data module of a command as the program does, from the start-up switches in
// startupArguments, saving nothing of the user's state at exit; interaction receives its
// errors and must outlive it. Returns nullptr when it cannot be created; the reason has then
// been written to err or to interaction.
std::unique_ptr<list::Tdata> openDataModule(const QStringList& startupArguments,
                                            tinteraction& interaction, QTextStream& err);

}  // namespace kodex::cli
