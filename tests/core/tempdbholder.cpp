// One run's temporary database in a process of its own, for the tests of what crashed runs
// leave behind: makes its temporary database in FOLDER as a start does (removing what dead
// runs left there), prints the database's path, and keeps the database until its standard
// input ends; then it closes and deletes it as an exit does. Exit code 2 and the message on
// standard error when the database cannot be made.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "core/databases.h"

using namespace kodex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kodex-tempdbholder FOLDER\n");
        return 1;
    }
    const QString path = temporaryDatabaseName(args[1], ::getpid());
    try {
        db::Database temp;
        createTemporaryDatabase(temp, args[1], ::getpid(),
                                {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")});
        {
            db::Transaction tr(temp);
            tr.start();
            createTemporaryTables(tr);
            tr.commit();
        }
        std::printf("%s\n", QFile::encodeName(path).constData());
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        temp.close();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
    return 0;
}
