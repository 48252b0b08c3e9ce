// One user's side of the server-mode test: the data module opened on a database server (switch
// "-s"), and the user-data operations of the program done through its engines.
//
//   kodex-serverpeer -s=SERVER write TAG      a note, a bookmark, a saved filter and an area of
//                                             law named TAG for the user running it; then prints
//                                             what the user owns (as "show" does)
//   kodex-serverpeer -s=SERVER show           prints "uid N" and one line per owned note,
//                                             bookmark, filter and area: "note NAME" and so on
//   kodex-serverpeer -s=SERVER read SECONDS   reads the data database in fresh transactions for
//                                             SECONDS and prints "releases A,B,..." (the GENEZE
//                                             releases seen, in order) and "reads N"
// Exit status 0, or 1 with the failure on standard error.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "core/helpers.h"
#include "list/areas.h"
#include "list/filter.h"
#include "list/tdata.h"
#include "userdata/bookmarks.h"
#include "userdata/notes.h"

using namespace kodex;

namespace {

qint32 firstAct(db::Transaction& data) {
    db::Statement st(data);
    st.execute(QStringLiteral("select min(ID) from KODEXY"));
    st.next();
    return static_cast<qint32>(st.getInt(0));
}

void write(list::Tdata& data, const QString& tag) {
    const qint32 act = firstAct(data.tadata);
    userdata::tnotes notes(data.dprofile, data.uid);
    const userdata::tnotekey key{act, QStringLiteral("par1")};
    notes.openOrCreate(key, tag);
    notes.save(key, "{\\rtf1\\ansi " + tag.toLatin1() + "\\par}");
    userdata::tbookmarks bookmarks(data.dprofile, data.uid);
    bookmarks.set(2, act, tag, QStringLiteral("par1"));

    db::Transaction& profile = data.taprofile;
    if (!profile.isActive()) profile.start();
    list::tfilterrec filter = data.defaultFilterRec;
    filter.nazev = tag;
    list::saveFilter(profile, data.uid, tag, filter, dateTimeNumber(now()));
    db::Statement area(profile);
    area.prepare(
        QStringLiteral("insert into SADY (UID, ID, NAZEV, POCET, SADA) values "
                       "(:UID, GEN_ID(GEN_SADA, 1), :NAZEV, 1, :SADA)"));
    area.setInt(QStringLiteral("UID"), data.uid);
    area.setString(QStringLiteral("NAZEV"), tag);
    area.setBlob(QStringLiteral("SADA"), list::encodeArea({act}));
    area.execute();
    profile.commit();
}

void show(list::Tdata& data, QTextStream& out) {
    out << "uid " << data.uid << "\n";
    userdata::tnotes notes(data.dprofile, data.uid);
    notes.reload();
    for (const auto& [act, path] : notes.index())
        if (const auto note = notes.load({act, path})) out << "note " << note->name << "\n";
    userdata::tbookmarks bookmarks(data.dprofile, data.uid);
    bookmarks.reload();
    for (int i = 0; i < 10; ++i)
        if (bookmarks.assigned(i)) out << "bookmark " << i << " " << bookmarks.slot(i).name << "\n";
    db::Transaction& profile = data.taprofile;
    if (!profile.isActive()) profile.start();
    for (const char* table : {"FILTR", "SADY"}) {
        db::Statement st(profile);
        st.prepare(
            QStringLiteral("select NAZEV from %1 where UID=:UID and NAZEV<>'' order by NAZEV")
                .arg(QLatin1String(table)));
        st.setInt(QStringLiteral("UID"), data.uid);
        st.execute();
        while (st.next())
            out << (table[0] == 'F' ? "filter " : "area ") << st.getString(0).trimmed() << "\n";
    }
    profile.commit();
}

void read(list::Tdata& data, int seconds, QTextStream& out) {
    QStringList releases;
    int reads = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        db::Transaction tr(data.ddata);
        tr.start();
        db::Statement st(tr);
        st.execute(QStringLiteral("select max(ID) from GENEZE"));
        st.next();
        const QString release = st.getString(0);
        st.close();
        st.execute(QStringLiteral("select count(*) from KODEXY"));
        st.next();
        if (st.getInt(0) <= 0) throw db::Error(QStringLiteral("KODEXY is empty"));
        st.close();
        tr.commit();
        if (releases.isEmpty() || releases.last() != release) releases << release;
        ++reads;
        QThread::msleep(50);
    }
    out << "releases " << releases.join(QLatin1Char(',')) << "\nreads " << reads << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    if (args.size() < 2 || !cli::isStartupArgument(args.first())) {
        err << "usage: kodex-serverpeer -s=SERVER write TAG | show | read SECONDS\n";
        return 2;
    }
    const QString server = args.takeFirst();
    const QString command = args.takeFirst();
    cli::tstreaminteraction interaction(err, cli::tstreaminteraction::tanswer::no);
    tinteractionscope scope(interaction);
    const std::unique_ptr<list::Tdata> data = cli::openDataModule({server}, interaction, err);
    if (!data) return 1;
    try {
        if (command == QStringLiteral("write") && args.size() == 1) {
            write(*data, args.first());
            show(*data, out);
        } else if (command == QStringLiteral("show")) {
            show(*data, out);
        } else if (command == QStringLiteral("read") && args.size() == 1) {
            read(*data, args.first().toInt(), out);
        } else {
            err << "unknown command " << command << "\n";
            return 2;
        }
    } catch (const db::Error& e) {
        err << "Chyba: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
