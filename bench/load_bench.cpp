// Loading benchmark: the time from the version query to the finished document (provision
// records, decoded text, runs, paragraphs, tables, table of contents) for the largest act of a
// synthetic collection, and the peak memory the load adds, beside the floor: the same rows
// with their blobs fetched through the same client library and thrown away.
//
//   bench_load [--levels=40000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection (one act of the given number of levels in a realistic structure of parts,
// chapters, sections, paragraphs and letters, with amended places, links and small tables,
// beside a few small acts) is generated once into FOLDER (default bench-data/load-<levels>
// under the current folder) and reused. Each measurement runs in a child process of its own;
// the peak is taken from the kernel's high-water mark, reset right before the measured work,
// less the resident size at that moment.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <random>

#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/loader.h"

using namespace kodex;

namespace {

const char* kVersionQuery =
    "select H.ID as IDH, U.ID, U.PREDCHUDCE, U.KODEX, U.NOVELA, U.NAZEV, U.CESTA, U.HIERARCHIE, "
    "U.DRUHTEXTU, U.TEXT, U.FORMAT, P.CESTA as PREDCESTA from HLADINY H, USTANOVENI U, "
    "USTANOVENI P where H.USTANOVENI=U.ID and H.ID>=:HZACATEK and H.ID<=:HKONEC and "
    "P.ID=U.PREDCHUDCE order by H.ID";

// ---- Memory figures from the kernel ----

long statusKilobytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ')[0].toLong();
    }
    return 0;
}

// Starts a new high-water mark at the current resident size; returns that size.
long resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return statusKilobytes("VmRSS:");
}

// ---- The collection ----

class tgenerator {
  public:
    explicit tgenerator(quint32 seed) : engine_(seed) {}
    int between(int low, int high) {
        return low + static_cast<int>(engine_() % static_cast<quint32>(high - low + 1));
    }
    QString sentence() {
        static const char16_t* const subjects[] = {u"Správce daně", u"Poplatník",
                                                   u"Obecní úřad",  u"Zaměstnavatel",
                                                   u"Krajský úřad", u"Ministerstvo"};
        static const char16_t* const actions[] = {
            u"vydá rozhodnutí o žádosti", u"vede evidenci údajů podle tohoto zákona",
            u"oznámí změnu bez zbytečného odkladu", u"uhradí poplatek ve stanovené lhůtě",
            u"předloží doklady na výzvu správního orgánu"};
        static const char16_t* const manners[] = {
            u"ve lhůtě 30 dnů ode dne doručení výzvy", u"za podmínek stanovených tímto zákonem",
            u"způsobem umožňujícím dálkový přístup", u"písemně nebo elektronicky"};
        return QStringLiteral("%1 %2 %3.")
            .arg(QString::fromUtf16(subjects[between(0, 5)]),
                 QString::fromUtf16(actions[between(0, 4)]),
                 QString::fromUtf16(manners[between(0, 3)]));
    }

  private:
    std::mt19937 engine_;
};

datagen::Provision unit(const QString& path, int depth, const QString& name, const QString& text,
                        const QByteArray& format) {
    return {path, depth, u'T', name, datagen::storedText(text), format};
}

// The provisions of the large act, in document order.
std::vector<datagen::Provision> largeAct(tgenerator& g, int levels) {
    std::vector<datagen::Provision> units;
    units.reserve(static_cast<size_t>(levels));
    {
        datagen::FormatStream f;
        f.at(0).align(1).bold();
        units.push_back({QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Nadpis"),
                         datagen::storedText(QStringLiteral(
                             "ZÁKON\nze dne 1. ledna 2020\no velmi rozsáhlé úpravě")),
                         f.bytes()});
    }
    int part = 0, chapter = 0, section = 0;
    while (static_cast<int>(units.size()) < levels) {
        if (section % 400 == 0) {
            ++part;
            units.push_back(unit(QStringLiteral("c%1").arg(part), 2,
                                 QStringLiteral("ČÁST %1").arg(part),
                                 QStringLiteral("ČÁST %1\nOBECNÁ USTANOVENÍ").arg(part),
                                 datagen::FormatStream().at(0).align(1).bytes()));
        }
        if (section % 40 == 0) {
            ++chapter;
            units.push_back(unit(QStringLiteral("h%1").arg(chapter), 3,
                                 QStringLiteral("HLAVA %1").arg(chapter),
                                 QStringLiteral("HLAVA %1\nZÁKLADNÍ POJMY").arg(chapter),
                                 datagen::FormatStream().at(0).align(1).bytes()));
        }
        ++section;
        const QString sectionPath = QStringLiteral("p%1").arg(section);
        const QString title = QStringLiteral("§ %1\nPředmět úpravy").arg(section);
        units.push_back(unit(sectionPath, 6, QStringLiteral("§ %1").arg(section), title,
                             datagen::FormatStream().at(0).align(1).bold().bytes()));
        const int paragraphs = g.between(1, 4);
        for (int p = 1; p <= paragraphs; ++p) {
            const QString path = sectionPath + QStringLiteral("/%1").arg(p);
            QString text = QStringLiteral("(%1) %2 %3").arg(p).arg(g.sentence(), g.sentence());
            datagen::FormatStream f;
            f.at(0).align(3);
            if (section % 7 == 0) {  // an amended place
                f.at(4).op(datagen::fmt::kNovel);
                f.at(static_cast<int>(text.size())).op(datagen::fmt::kNovelOff);
            } else if (section % 5 == 0) {  // a link
                f.at(4).href(1);
                f.at(12).hrefEnd();
            }
            if (section % 50 == 0 && p == 1) {  // a small table of two rows after the text
                const int cells = datagen::decodedLength(text);
                text += QStringLiteral("\nSazba\nČástka\n1 %\n100 Kč");
                f.at(cells).op(0x80).op16(0xA5, 3000);
                f.at(cells + 7).op16(0xA5, 3000);
                f.at(cells + 15).op(0x82).op16(0xA5, 3000);
                f.at(cells + 20).op16(0xA5, 3000);
                f.at(datagen::decodedLength(text)).op(0x81);
            }
            units.push_back(unit(path, 7, QStringLiteral("(%1)").arg(p), text, f.bytes()));
            const int letters = g.between(0, 3);
            for (int l = 0; l < letters && static_cast<int>(units.size()) < levels; ++l) {
                const QChar letter(u'a' + l);
                units.push_back(unit(path + QLatin1Char('/') + letter, 8,
                                     QStringLiteral("%1)").arg(letter),
                                     QStringLiteral("%1) %2").arg(letter).arg(g.sentence()),
                                     datagen::FormatStream().at(0).align(3).bytes()));
            }
            if (static_cast<int>(units.size()) >= levels) break;
        }
    }
    units.resize(static_cast<size_t>(levels));
    return units;
}

void generate(const QString& path, quint32 seed, int levels) {
    tgenerator g(seed);
    datagen::DataBuilder b(path);
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addRelease({1, datagen::dayNumber(2026, 6, 30), QStringLiteral("62"), QStringLiteral("2026"),
                  QStringLiteral("Plná verze"), 1});
    int small = 0;
    for (int i = 1; i <= 20; ++i) {
        const int act = b.addAct({0, i, 2010, 1, 1, datagen::dayNumber(2010, 1, 1), 1, 2,
                                  QStringLiteral("Malý zákon %1").arg(i), QString(), false});
        const int event = b.addEvent({0, act, 0, u'A', datagen::dayNumber(2010, 2, 1)});
        std::vector<datagen::Provision> text;
        for (int s = 1; s <= 10; ++s)
            text.push_back(unit(QStringLiteral("p%1").arg(s), 6, QStringLiteral("§ %1").arg(s),
                                QStringLiteral("§ %1\n%2").arg(s).arg(g.sentence()), {}));
        small = b.addVersion(event, text).firstLevel;
    }
    const int act = b.addAct({0, 500, 2020, 1, 1, datagen::dayNumber(2020, 1, 1), 1, 900,
                              QStringLiteral("Zákon o velmi rozsáhlé úpravě"), QString(), false});
    const int event = b.addEvent({0, act, 0, u'A', datagen::dayNumber(2020, 7, 1)});
    const datagen::Version version = b.addVersion(event, largeAct(g, levels));
    // Every linked place of the large act leads to a section of a small act.
    for (size_t i = 0; i < version.texts.size(); i += 97)
        b.addLink({version.texts[i], 1, small, 0, 1});
    b.finish();
}

// ---- Measurements (child processes) ----

struct tlargest {
    int event = 0;
    int first = 0;
    int last = 0;
};

tlargest largestVersion(db::Transaction& tr) {
    db::Statement st(tr);
    st.execute(QStringLiteral(
        "select ID, HZACATEK, HKONEC from NOVELY where HZACATEK > 0 order by HKONEC - HZACATEK "
        "desc"));
    tlargest v;
    if (st.next())
        v = {static_cast<int>(st.getInt(0)), static_cast<int>(st.getInt(1)),
             static_cast<int>(st.getInt(2))};
    return v;
}

// The floor: the version's rows with every column and both blobs, nothing built.
int measureFloor(const QString& folder) {
    db::Database data;
    data.open(folder + QStringLiteral("/PREDPISY.FDB"),
              {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")});
    db::Transaction tr(data);
    tr.start();
    const tlargest v = largestVersion(tr);
    const long base = resetPeak();
    QElapsedTimer timer;
    timer.start();
    db::Statement st(tr);
    st.prepare(QString::fromLatin1(kVersionQuery));
    st.setInt(QStringLiteral("HZACATEK"), v.first);
    st.setInt(QStringLiteral("HKONEC"), v.last);
    st.execute();
    qint64 rows = 0, bytes = 0;
    while (st.next()) {
        ++rows;
        bytes += st.getInt(0) + st.getInt(1) + st.getInt(2) + st.getInt(3) + st.getInt(4) +
                 st.getString(5).size() + st.getString(6).size() + st.getInt(7) +
                 st.getString(8).size() + st.getBlob(9).size() + st.getBlob(10).size() +
                 st.getString(11).size();
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    std::printf("%lld %ld %lld\n", static_cast<long long>(micros), statusKilobytes("VmHWM:") - base,
                static_cast<long long>(rows + bytes % 1));
    return 0;
}

// The load: the data module made as the program makes it (not measured), then the version
// opened in a new tab.
int measureLoad(const QString& folder) {
    tstartup startup = tstartup::compute({QStringLiteral("-d=") + folder});
    tscriptedinteraction interaction(false);
    tinteractionscope scope(interaction);
    list::tdatasettings settings;
    settings.saveAtExit = false;
    settings.countUsage = false;
    list::Tdata data(startup, interaction, nullptr, settings);
    if (!data.create()) {
        std::fprintf(stderr, "%s\n", qPrintable(data.failure()));
        return 1;
    }
    const tlargest v = largestVersion(data.tadata);
    viewer::tviewercontext context;
    context.data = &data.tadata;
    context.registers = &list::registers();
    context.today = data.today;
    context.workingDate = data.today;
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    const long base = resetPeak();
    QElapsedTimer timer;
    timer.start();
    viewer::tviewer* viewer = loader.openVersion(v.event, -1, viewer::kTabAct, 0, data.today);
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (viewer == nullptr) return 1;
    std::printf("%lld %ld %zu %d %d\n", static_cast<long long>(micros),
                statusKilobytes("VmHWM:") - base, viewer->zone.provisions.size(),
                viewer->zone.document.textLength(), viewer->zone.document.paragraphCount());
    return 0;
}

struct tfigures {
    double ms = 0;
    long kb = 0;
    QList<QByteArray> rest;
};

tfigures runChild(const QString& mode, const QString& folder) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {mode, QStringLiteral("--data=") + folder});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() < 2) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(mode),
                     child.readAllStandardError().constData());
        std::exit(1);
    }
    return {parts[0].toDouble() / 1000.0, parts[1].toLong(), parts.mid(2)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int levels = 40000, runs = 3;
    quint32 seed = 1;
    QString folder, mode;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("--levels=")))
            levels = std::max(10, arg.mid(9).toInt());
        else if (arg.startsWith(QStringLiteral("--seed=")))
            seed = arg.mid(7).toUInt();
        else if (arg.startsWith(QStringLiteral("--data=")))
            folder = arg.mid(7);
        else if (arg.startsWith(QStringLiteral("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
        else if (arg == QStringLiteral("--floor") || arg == QStringLiteral("--load"))
            mode = arg;
    }
    if (folder.isEmpty())
        folder = QDir::current().filePath(QStringLiteral("bench-data/load-%1").arg(levels));
    folder = QFileInfo(folder).absoluteFilePath();
    try {
        if (mode == QStringLiteral("--floor")) return measureFloor(folder);
        if (mode == QStringLiteral("--load")) return measureLoad(folder);

        const QString data = folder + QStringLiteral("/PREDPISY.FDB");
        if (!QFileInfo::exists(data)) {
            QDir().mkpath(folder);
            std::printf("Generating an act of %d levels (seed %u) into %s ...\n", levels, seed,
                        qPrintable(folder));
            std::fflush(stdout);
            QElapsedTimer gen;
            gen.start();
            generate(data, seed, levels);
            std::printf("  done in %.1f s\n", gen.elapsed() / 1000.0);
        }
        // Warm the file cache once so that every run reads from memory.
        runChild(QStringLiteral("--floor"), folder);
        std::vector<double> floors, loads;
        long floorKb = 0, loadKb = 0;
        QList<QByteArray> shape;
        for (int i = 0; i < runs; ++i) {
            const tfigures f = runChild(QStringLiteral("--floor"), folder);
            const tfigures l = runChild(QStringLiteral("--load"), folder);
            floors.push_back(f.ms);
            loads.push_back(l.ms);
            floorKb = std::max(floorKb, f.kb);
            loadKb = std::max(loadKb, l.kb);
            shape = l.rest;
        }
        std::sort(floors.begin(), floors.end());
        std::sort(loads.begin(), loads.end());
        const double floor = floors[floors.size() / 2], load = loads[loads.size() / 2];
        std::printf("document: %s provisions, %s characters, %s paragraphs\n",
                    shape.value(0).constData(), shape.value(1).constData(),
                    shape.value(2).constData());
        std::printf("fetch floor:     %8.1f ms  (peak +%ld KiB)\n", floor, floorKb);
        std::printf("load to document:%8.1f ms  (peak +%ld KiB)\n", load, loadKb);
        std::printf("ratio load/floor:%8.2f  (goal < 2)\n", load / floor);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
