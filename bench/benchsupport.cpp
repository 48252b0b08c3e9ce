// What the benchmarks share; see benchsupport.h.
#include "benchsupport.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "datagen/synthetic.h"
#include "db/firebird.h"

namespace kodex::bench {

namespace {

// Columns are read by index in fetchVersionRows, from 0 (IDH) to 11 (PREDCESTA), so reordering
// this select list changes what each index there reads. HZACATEK and HKONEC are bound by name, and
// the join on P keeps only provisions whose PREDCHUDCE matches an existing USTANOVENI row.
const char* kVersionQuery =
    "select H.ID as IDH, U.ID, U.PREDCHUDCE, U.KODEX, U.NOVELA, U.NAZEV, U.CESTA, U.HIERARCHIE, "
    "U.DRUHTEXTU, U.TEXT, U.FORMAT, P.CESTA as PREDCESTA from HLADINY H, USTANOVENI U, "
    "USTANOVENI P where H.USTANOVENI=U.ID and H.ID>=:HZACATEK and H.ID<=:HKONEC and "
    "P.ID=U.PREDCHUDCE order by H.ID";

// A seeded std::mt19937, so the same seed rebuilds the same large act, sentence for sentence.
class tgenerator {
  public:
    explicit tgenerator(quint32 seed) : engine_(seed) {}
    // Inclusive on both ends and needs high >= low: between(1, 4) takes the engine's value modulo
    // 4, giving 0..3, then adds 1, giving 1..4.
    int between(int low, int high) { return low + int(engine_() % quint32(high - low + 1)); }
    // Each bound passed to between is the last index of its table (5, 4, 3), so adding or removing
    // a phrase means changing the bound too. The three draws happen in argument order, which fixes
    // the random sequence for a seed.
    QString sentence() {
        static const char16_t* const subjects[] = {
            u"Správce daně",  u"Poplatník",    u"Obecní úřad obce s rozšířenou působností",
            u"Zaměstnavatel", u"Krajský úřad", u"Ministerstvo životního prostředí"};
        static const char16_t* const actions[] = {
            u"vydá rozhodnutí o žádosti",
            u"vede evidenci údajů podle tohoto zákona a prováděcích předpisů",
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

// Every body provision has kind 'T'. Its text goes through datagen::storedText, and the format
// bytes are passed through unchanged.
datagen::Provision unit(const QString& path, int depth, const QString& name, const QString& text,
                        const QByteArray& format) {
    return {path, depth, u'T', name, datagen::storedText(text), format};
}

// The result holds exactly `levels` provisions: a 'Z' heading, then parts (depth 2), chapters (3),
// sections (6), paragraphs (7) and letters (8). Headings are pushed without checking the limit, so
// the loop can overshoot, and the final resize trims the excess. With levels 0 only the heading is
// built, and then it is dropped.
std::vector<datagen::Provision> largeAct(tgenerator& g, int levels) {
    using datagen::FormatStream;
    std::vector<datagen::Provision> units;
    units.reserve(size_t(levels));
    units.push_back({QStringLiteral("nadpis"), 1, u'Z', QString(),
                     datagen::storedText(QStringLiteral("ZÁKON\nze dne 1. ledna 2020\no velmi "
                                                        "rozsáhlé úpravě")),
                     FormatStream().at(0).align(1).bold().bytes()});
    int part = 0, chapter = 0, section = 0;
    while (int(units.size()) < levels) {
        // section counts the sections already made, so its first value, 0, opens part 1 and
        // chapter 1 before § 1. Later, § 31 gets chapter 2 and § 301 gets part 2.
        if (section % 300 == 0) {
            ++part;
            units.push_back(unit(QStringLiteral("c%1").arg(part), 2,
                                 QStringLiteral("ČÁST %1").arg(part),
                                 QStringLiteral("ČÁST %1\nOBECNÁ USTANOVENÍ").arg(part),
                                 FormatStream().at(0).align(1).bold().bytes()));
        }
        if (section % 30 == 0) {
            ++chapter;
            units.push_back(unit(QStringLiteral("h%1").arg(chapter), 3,
                                 QStringLiteral("HLAVA %1").arg(chapter),
                                 QStringLiteral("HLAVA %1\nZÁKLADNÍ POJMY").arg(chapter),
                                 FormatStream().at(0).align(1).bytes()));
        }
        ++section;
        const QString sectionPath = QStringLiteral("p%1").arg(section);
        units.push_back(unit(sectionPath, 6, QStringLiteral("§ %1").arg(section),
                             QStringLiteral("§ %1\nPředmět úpravy").arg(section),
                             FormatStream().at(0).align(1).bold().bytes()));
        // Each section gets 1 to 4 paragraphs, and each paragraph 0 to 3 letters, drawn from the
        // seeded generator.
        const int paragraphs = g.between(1, 4);
        for (int p = 1; p <= paragraphs && int(units.size()) < levels; ++p) {
            const QString path = sectionPath + QStringLiteral("/%1").arg(p);
            QString text = QStringLiteral("(%1) %2 %3 %4")
                               .arg(p)
                               .arg(g.sentence(), g.sentence(), g.sentence());
            FormatStream f;
            f.at(0).align(3).op16(0xA2, 284);
            // The first test that matches wins: § 35 gets the amended span at 4..40, § 55 gets the
            // link at 4..24 rather than the superscript, and § 22 gets the superscript at 10..11.
            if (section % 7 == 0) {
                f.at(4).op(datagen::fmt::kNovel);
                f.at(40).op(datagen::fmt::kNovelOff);
            } else if (section % 5 == 0) {
                f.at(4).href(1);
                f.at(24).hrefEnd();
            } else if (section % 11 == 0) {
                f.at(10).op(datagen::fmt::kSuperscript);  // a superscript character
                f.at(11).op(datagen::fmt::kScriptOff);
            }
            // Only the first paragraph of § 30, § 60 and so on gets the table. cells is the
            // decoded length before the table text is appended, so every offset below counts from
            // the table's start and must follow the appended string if it changes.
            if (section % 30 == 0 && p == 1) {
                const int cells = datagen::decodedLength(text);
                text += QStringLiteral("\nSazba\nČástka\nSplatnost\n1 %\n100 Kč\nročně");
                f.at(cells)
                    .op(datagen::fmt::kTable)
                    .op16(datagen::fmt::kTableIndent, 284)
                    .op16(datagen::fmt::kCell, 2400);
                f.at(cells + 7).op16(datagen::fmt::kCell, 2400);
                f.at(cells + 15).op16(datagen::fmt::kCell, 2400);
                f.at(cells + 26).op(datagen::fmt::kRow).op16(datagen::fmt::kCell, 2400);
                f.at(cells + 31).op16(datagen::fmt::kCell, 2400);
                f.at(cells + 39).op16(datagen::fmt::kCell, 2400);
                // The table closes at the paragraph's full decoded length, after the last cell
                // "ročně".
                f.at(datagen::decodedLength(text)).op(datagen::fmt::kTableEnd);
            }
            units.push_back(unit(path, 7, QStringLiteral("(%1)").arg(p), text, f.bytes()));
            const int letters = g.between(0, 3);
            for (int l = 0; l < letters && int(units.size()) < levels; ++l) {
                // l is at most 2, so the letters are a), b) and c).
                const QChar letter(u'a' + l);
                units.push_back(unit(path + QLatin1Char('/') + letter, 8,
                                     QStringLiteral("%1)").arg(letter),
                                     QStringLiteral("%1) %2").arg(letter).arg(g.sentence()),
                                     FormatStream().at(0).align(3).op16(0xA2, 567).bytes()));
            }
        }
    }
    // Drops whatever the unconditional heading pushes added beyond `levels`.
    units.resize(size_t(levels));
    return units;
}

// Builds five small acts, each with one version of ten sections, and then the large act. small
// keeps the first level of the last small act's version, and it is the target of every link.
void generate(const QString& path, quint32 seed, int levels) {
    tgenerator g(seed);
    datagen::DataBuilder b(path);
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addRelease({1, datagen::dayNumber(2026, 6, 30), QStringLiteral("62"), QStringLiteral("2026"),
                  QStringLiteral("Plná verze"), 1});
    int small = 0;
    for (int i = 1; i <= 5; ++i) {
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
    // Every 97th text of the large version links to the small act: with 1,000 texts that is
    // indices 0, 97, …, 970, so 11 links.
    for (size_t i = 0; i < version.texts.size(); i += 97)
        b.addLink({version.texts[i], 1, small, 0, 1});
    b.finish();
}

// ---- Measurements ----

}  // namespace

// Arguments are read in order, so a later repeat overrides an earlier one, and unknown words are
// ignored. Count and runs are clamped to at least 1, so "--runs=x" gives 1, while a non-numeric
// seed becomes 0. mid(7) skips the seven characters of "--seed=", "--data=" or "--runs=".
toptions parseOptions(const QStringList& arguments, const QString& countName, int count, int runs,
                      const QStringList& modes, const QString& defaultFolder) {
    toptions o;
    o.count = count;
    o.runs = runs;
    const QString countOption = QStringLiteral("--%1=").arg(countName);
    for (const QString& arg : arguments) {
        if (arg.startsWith(countOption))
            o.count = std::max(1, arg.mid(countOption.size()).toInt());
        else if (arg.startsWith(QStringLiteral("--seed=")))
            o.seed = arg.mid(7).toUInt();
        else if (arg.startsWith(QStringLiteral("--data=")))
            o.folder = arg.mid(7);
        else if (arg.startsWith(QStringLiteral("--runs=")))
            o.runs = std::max(1, arg.mid(7).toInt());
        else if (modes.contains(arg))
            o.mode = arg;
    }
    // The default is copied before replace so that defaultFolder is left unchanged:
    // "compare-synth-%1" with count 3000 gives bench-data/compare-synth-3000.
    if (o.folder.isEmpty())
        o.folder = QDir::current().filePath(
            QStringLiteral("bench-data/") +
            QString(defaultFolder).replace(QLatin1String("%1"), QString::number(o.count)));
    // Made absolute so that a child started by runChild gets the same folder through --data.
    o.folder = QFileInfo(o.folder).absoluteFilePath();
    return o;
}

// For a line "VmRSS:     1234 kB", the part after the key is trimmed to "1234 kB", and its first
// word gives 1234. A missing file or key gives 0.
long statusKilobytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ')[0].toLong();
    }
    return 0;
}

// Writing "5" to clear_refs makes the kernel reset VmHWM to the current resident size. The write
// is skipped silently when the file cannot be opened.
long resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return statusKilobytes("VmRSS:");
}

// On Linux, ru_maxrss is in kilobytes.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Adds user and system time: seconds times 1e3 and microseconds divided by 1e3 both give
// milliseconds.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// 0.1234 prints as 0.123 and 12.34 as 12.3, and a peer left at -1 prints as -1.000. Each line is
// flushed, so it appears in order with the benchmark's other output.
void figure(const char* what, double ours, const char* unit,
            const std::vector<tpeerfigure>& peers) {
    // Figures below 1 keep three decimals, so that their ratios to a peer still mean something.
    auto decimals = [](double v) { return v < 1 ? 3 : 1; };
    std::printf("FIGURE\t%s\t%.*f\t%s", what, decimals(ours), ours, unit);
    for (const tpeerfigure& p : peers)
        std::printf("\t%s=%.*f", p.peer, decimals(p.value), p.value);
    std::printf("\n");
    std::fflush(stdout);
}

// Taken by value so that sorting leaves the caller's vector alone. For an even count the upper
// middle is taken: {1, 2, 3, 4} gives 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Waits without a timeout. The output "152340 20480 x" gives ms 152.34, kb 20480 and rest {"x"}. A
// nonzero exit or fewer than two words ends this process with exit code 1.
tchildfigures runChild(const QString& mode, const QString& folder) {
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

// An existing file is returned as it is, whatever count or seed built it, so changing --acts needs
// another folder.
QString syntheticCollection(const QString& folder, int acts, quint32 seed) {
    const QString data = folder + QStringLiteral("/PREDPISY.FDB");
    if (QFileInfo::exists(data)) return data;
    QDir().mkpath(folder);
    std::printf("Generating %d acts (seed %u) into %s ...\n", acts, seed, qPrintable(folder));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const auto summary = datagen::generateSynthetic(data, seed, acts);
    std::printf("  %d acts, %d change events, %d versions in %.1f s\n", summary.acts,
                summary.events, summary.versions, timer.elapsed() / 1000.0);
    return data;
}

QString largeActCollection(const QString& folder, int levels, quint32 seed) {
    const QString data = folder + QStringLiteral("/PREDPISY.FDB");
    if (QFileInfo::exists(data)) return data;
    QDir().mkpath(folder);
    std::printf("generating %d levels into %s ...\n", levels, qPrintable(folder));
    std::fflush(stdout);
    generate(data, seed, levels);
    return data;
}

// Takes the first row of NOVELY by widest HKONEC-HZACATEK span, and ties fall in the database's
// order. With no row where HKONEC > 0, every field stays 0.
tlargest largestVersion(db::Transaction& tr) {
    db::Statement st(tr);
    st.execute(
        QStringLiteral("select ID, HZACATEK, HKONEC from NOVELY where HKONEC>0 order by "
                       "HKONEC-HZACATEK desc"));
    tlargest v;
    if (st.next()) v = {qint32(st.getInt(0)), qint32(st.getInt(1)), qint32(st.getInt(2))};
    st.close();
    return v;
}

// Every column is read and added into sum so that each value, blobs included, is really fetched
// and converted by the client.
qint64 fetchVersionRows(db::Transaction& tr, const tlargest& version) {
    db::Statement st(tr);
    st.prepare(QString::fromLatin1(kVersionQuery));
    st.setInt(QStringLiteral("HZACATEK"), version.first);
    st.setInt(QStringLiteral("HKONEC"), version.last);
    st.execute();
    qint64 rows = 0, sum = 0;
    while (st.next()) {
        ++rows;
        sum += st.getInt(0) + st.getInt(1) + st.getInt(2) + st.getInt(3) + st.getInt(4) +
               st.getString(5).size() + st.getString(6).size() + st.getInt(7) +
               st.getString(8).size() + st.getBlob(9).size() + st.getBlob(10).size() +
               st.getString(11).size();
    }
    st.close();
    // Keeps the reads from being optimised away.
    if (sum == 42) std::printf(" ");
    return rows;
}

}  // namespace kodex::bench
