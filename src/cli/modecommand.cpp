// kodex-cli mode.
#include "cli/modecommand.h"

#include <QDir>
#include <QFileInfo>

#include "cli/clicommands.h"
#include "core/databases.h"
#include "core/startup.h"
#include "db/readonly.h"

namespace kodex::cli {

QString modeCommandUsage() {
    return QStringLiteral(
        "Volby příkazu mode (režim databáze PREDPISY.FDB):\n"
        "  kodex-cli mode -d=SLOŽKA [-s=SERVER] [read-only|read-write]\n"
        "  bez režimu vypíše „pouze pro čtení“ nebo „čtení a zápis“; read-only přepne\n"
        "  databázi do režimu pouze pro čtení (sbírka sdílená všemi uživateli počítače),\n"
        "  read-write zpět; databázi přitom nesmí mít nikdo otevřenou\n");
}

// Takes at most one mode word. A second mode word, or any other unknown word, is a usage error and
// prints the usage text after the message.
int runMode(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList startupArgs;
    QString mode;
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            startupArgs << arg;
        } else if (mode.isEmpty() &&
                   (arg == QStringLiteral("read-only") || arg == QStringLiteral("read-write"))) {
            mode = arg;
        } else {
            err << "Chyba: neznámá volba " << arg << "\n\n" << modeCommandUsage();
            return 2;
        }
    }
    tstartup startup;
    try {
        // A failure to compute the startup settings is reported as a work error (1), not a usage
        // error.
        startup = tstartup::compute(startupArgs);
    } catch (const std::exception& e) {
        err << "Chyba: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QString server;
    startup.commandLine.value(QStringLiteral("s"), server);
    const tconnectionvalues connection = readConnectionValues(server, startup.programFolder);
    const tdatabaselocations locations = databaseLocations(
        connection.server, startup.dataFolder, startup.documentsFolder, startup.tempFolder);
    const QString shown = QDir::toNativeSeparators(locations.data);
    // The file's existence can be checked only for a local database. For a server location, a
    // missing file shows up as a db::Error from the switch or the open below.
    if (locations.local && !QFileInfo::exists(locations.data)) {
        err << "Chyba: databáze předpisů " << shown << " neexistuje.\n";
        return 1;
    }
    try {
        // The switch happens before the database is opened, so the mode printed afterwards is the
        // state after the change. A failure in either step reaches the same handler.
        if (!mode.isEmpty()) {
            db::setDatabaseReadOnly(locations.data, connection.credentials,
                                    mode == QStringLiteral("read-only"));
        }
        db::Database data;
        data.open(locations.data, connection.credentials);
        out << (db::isReadOnlyDatabase(data) ? "pouze pro čtení" : "čtení a zápis") << "\n";
    } catch (const db::Error& e) {
        // The verb in the message depends on whether a mode was requested, so it tells a failed
        // query apart from a failed switch.
        err << "Chyba: režim databáze " << shown << " nelze "
            << (mode.isEmpty() ? "zjistit" : "změnit") << ": " << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kodex::cli
