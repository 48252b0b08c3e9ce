// kodex-update: the updater started by Kodex after an update that brings a new program.
//
//   kodex-update --pid=PID --from=FOLDER --to=PROGRAMFOLDER -- PROGRAM [ARGUMENTS...]
//
// Waits for the process PID (Kodex) to end, replaces the files of PROGRAMFOLDER with those of
// FOLDER (replace.h) and starts PROGRAM with ARGUMENTS again, as an argument list, never
// through a shell. A failure leaves the old program in place and starts it all the same.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTextStream>

#include "replace.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    qint64 pid = 0;
    QString from, to;
    QStringList restart;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            restart = arguments.mid(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--pid=")))
            pid = a.mid(6).toLongLong();
        else if (a.startsWith(QLatin1String("--from=")))
            from = a.mid(7);
        else if (a.startsWith(QLatin1String("--to=")))
            to = a.mid(5);
        else {
            err << "Chyba: neznámý argument " << a << "\n";
            return 2;
        }
    }
    if (from.isEmpty() || to.isEmpty()) {
        err << "Použití: kodex-update --pid=PID --from=SLOŽKA --to=SLOŽKA_PROGRAMU -- PROGRAM "
               "[ARGUMENTY...]\n";
        return 2;
    }
    int status = 0;
    if (pid > 0 && !kodex::updater::waitForExit(pid, 60000)) {
        err << "Chyba: program Kodex neskončil, aktualizace programu se neprovede\n";
        status = 1;
    } else if (const QString failure = kodex::updater::replaceProgramFiles(from, to);
               !failure.isEmpty()) {
        err << "Chyba: " << failure << "\n";
        status = 1;
    } else {
        QDir(from).removeRecursively();
    }
    if (!restart.isEmpty()) QProcess::startDetached(restart.first(), restart.mid(1));
    return status;
}
