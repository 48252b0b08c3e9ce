// A second process for the sharing tests: attaches to a database, adds one row to T and
// commits, or reports the failure on standard error with exit code 2.
#include <QCoreApplication>
#include <cstdio>

#include "db/firebird.h"

using namespace kodex::db;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kodex-dbpeer DATABASE VALUE\n");
        return 1;
    }
    try {
        Database db;
        db.open(args[1], {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")});
        Transaction tr(db);
        tr.start();
        Statement st(tr);
        st.prepare(QStringLiteral("insert into T (N) values (:N)"));
        st.setInt(QStringLiteral("N"), args[2].toLongLong());
        st.execute();
        tr.commit();
        std::printf("ok\n");
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
