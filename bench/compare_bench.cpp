// Comparison benchmark: (a) the largest act of a synthetic collection between its first and
// last version, from the request to the first screen of the comparison window (reading both
// versions, pairing, comparing the changed provisions, building the rows, painting), with the
// peak memory it adds; (b) one provision of 2,000 lines with about a tenth of its words changed
// here and there. Beside each, on the same two texts and in the same run: Python's difflib
// (SequenceMatcher on the lines, then on the words of each changed pair of lines) and
// `git diff --no-index --word-diff=porcelain`.
//
//   bench_compare [--acts=3000] [--seed=1] [--data=FOLDER] [--runs=5]
//
// The collection is generated once into FOLDER (default bench-data/compare-synth-<acts> under
// the current folder) and reused. Times are medians of the processor time of the runs, so that
// a busy machine does not blur them: Kodex's in this process (the embedded engine's too),
// difflib's inside the interpreter (its start-up not counted), git's as a whole process (its
// start-up counted: it has no other way to be run). (a) has a second line with the comparison
// alone over the same two texts in memory that the peers get.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <random>

#include "benchsupport.h"
#include "db/firebird.h"
#include "history/compareview.h"
#include "history/textcompare.h"
#include "history/ui/tfcompare.h"
#include "list/registers.h"
#include "viewerbench.h"

using namespace kodex;

namespace {

// The difflib peer: lines first, then the words of every replaced pair of lines.
const char* const kDifflib = R"(import difflib, sys, time
a = open(sys.argv[1], encoding='utf-8').read().split('\n')
b = open(sys.argv[2], encoding='utf-8').read().split('\n')
runs = int(sys.argv[3])
times = []
for _ in range(runs):
    t = time.process_time()
    changed = 0
    sm = difflib.SequenceMatcher(None, a, b, autojunk=False)
    for tag, i1, i2, j1, j2 in sm.get_opcodes():
        if tag == 'equal':
            continue
        changed += 1
        if tag == 'replace':
            for x, y in zip(a[i1:i2], b[j1:j2]):
                w = difflib.SequenceMatcher(None, x.split(), y.split(), autojunk=False)
                changed += sum(1 for op in w.get_opcodes() if op[0] != 'equal')
    times.append((time.process_time() - t) * 1000)
times.sort()
print('%.3f %d' % (times[len(times) // 2], changed))
)";

struct tpeers {
    double difflibMs = -1;
    double gitMs = -1;
};

bool writeText(const QString& path, QStringView text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QString plain = text.toString();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    file.write(plain.toUtf8());
    return true;
}

// Processor time of the children waited for so far: git's own time, without the waiting of a
// busy machine.
double childrenCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

tpeers runPeers(QStringView a, QStringView b, int runs) {
    tpeers peers;
    QTemporaryDir dir;
    const QString fa = dir.filePath(QStringLiteral("old.txt"));
    const QString fb = dir.filePath(QStringLiteral("new.txt"));
    const QString script = dir.filePath(QStringLiteral("peer.py"));
    if (!writeText(fa, a) || !writeText(fb, b)) return peers;
    QFile s(script);
    if (s.open(QIODevice::WriteOnly)) s.write(kDifflib);
    s.close();
    QProcess python;
    python.start(QStringLiteral("python3"), {script, fa, fb, QString::number(runs)});
    if (python.waitForFinished(600000) && python.exitCode() == 0)
        peers.difflibMs = python.readAllStandardOutput().split(' ').value(0).toDouble();
    std::vector<double> git;
    for (int r = 0; r < runs; ++r) {
        QProcess p;
        const double before = childrenCpuMilliseconds();
        p.start(QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"),
                                        QStringLiteral("--word-diff=porcelain"), fa, fb});
        if (!p.waitForFinished(600000)) break;
        p.readAllStandardOutput();
        git.push_back(childrenCpuMilliseconds() - before);
    }
    if (!git.empty()) peers.gitMs = bench::median(git);
    return peers;
}

void printRow(const char* what, double kodexMs, const tpeers& peers, long kb) {
    std::printf("%-42s %10.2f %10.2f %10.2f", what, kodexMs, peers.difflibMs, peers.gitMs);
    if (kb >= 0) std::printf(" %10ld", kb);
    std::printf("\n");
    bench::figure((QByteArray("compare: ") + what).constData(), kodexMs, "ms cpu",
                  {{"difflib", peers.difflibMs}, {"git", peers.gitMs}});
}

// (a) The act of the collection with the most levels in its last version, among acts with
// two versions or more: its first and its last version.
struct tactpair {
    qint32 first = 0, last = 0, levels = 0;
};

tactpair largestActPair(db::Transaction& tr) {
    db::Statement st(tr);
    st.execute(
        QStringLiteral("select KODEX, ID, HZACATEK, HKONEC from NOVELY where HZACATEK>0 "
                       "order by KODEX, ID"));
    tactpair best;
    qint32 act = -1, first = 0;
    while (st.next()) {
        const auto a = qint32(st.getInt(0));
        const auto id = qint32(st.getInt(1));
        const auto levels = qint32(st.getInt(3) - st.getInt(2) + 1);
        if (a != act) {
            act = a;
            first = id;
            continue;
        }
        if (levels > best.levels) best = {first, id, levels};
    }
    return best;
}

// Runs of the comparison of the two texts in memory, which takes a fraction of a millisecond.
constexpr int kManyRuns = 101;

// (b) 2,000 lines of 6 to 22 words from a small vocabulary, and the same with about every
// tenth word replaced.
void provisionTexts(QString& a, QString& b, quint32 seed) {
    static const char* const kWords[] = {"zákon",
                                         "předpis",
                                         "ustanovení",
                                         "odstavec",
                                         "písmeno",
                                         "osoba",
                                         "povinnost",
                                         "právo",
                                         "orgán",
                                         "řízení",
                                         "lhůta",
                                         "den",
                                         "rozhodnutí",
                                         "podle",
                                         "který",
                                         "nebo",
                                         "a",
                                         "se",
                                         "v",
                                         "na",
                                         "do",
                                         "ministerstvo",
                                         "správní",
                                         "úřad",
                                         "žádost",
                                         "evidence",
                                         "obec",
                                         "kraj",
                                         "stavba",
                                         "zařízení",
                                         "provozovatel",
                                         "vlastník",
                                         "smlouva",
                                         "náklad",
                                         "částka"};
    const int vocabulary = int(sizeof(kWords) / sizeof(kWords[0]));
    std::mt19937 random(seed);
    for (int line = 0; line < 2000; ++line) {
        const int words = 6 + int(random() % 17);
        QString la = QStringLiteral("(%1) ").arg(line + 1), lb = la;
        for (int w = 0; w < words; ++w) {
            const QString word = QString::fromUtf8(kWords[random() % vocabulary]);
            la += word;
            lb += random() % 10 == 0
                      ? QString::fromUtf8(kWords[random() % vocabulary]) + QStringLiteral("x")
                      : word;
            const QString sep = w + 1 == words ? QStringLiteral(".") : QStringLiteral(" ");
            la += sep;
            lb += sep;
        }
        a += la + QStringLiteral("\r\n");
        b += lb + QStringLiteral("\r\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(app.arguments().mid(1), QStringLiteral("acts"),
                                                  3000, 5, {}, QStringLiteral("compare-synth-%1"));
    std::printf("%-42s %10s %10s %10s %10s\n", "", "Kodex ms", "difflib ms", "git ms", "peak kB");

    // (b) first: it needs no database.
    QString a, b;
    provisionTexts(a, b, o.seed);
    std::vector<double> times;
    history::tsrovmapa map;
    int entries = 0;
    for (int r = 0; r < o.runs; ++r) {
        const double t = bench::cpuMilliseconds();
        entries = history::compareTexts(reinterpret_cast<const char16_t*>(a.utf16()), 0,
                                        int(a.size()), reinterpret_cast<const char16_t*>(b.utf16()),
                                        0, int(b.size()), map);
        times.push_back(bench::cpuMilliseconds() - t);
    }
    int changed = 0;
    for (const history::tsrovmapentry& e : map) changed += e.kind != history::kPairEqual;
    printRow("(b) 2,000 lines, ~10 % words changed", bench::median(times), runPeers(a, b, o.runs),
             -1);
    std::printf("    map entries %d, changed %d\n", entries, changed);

    // (a) the largest synthetic act.
    bench::syntheticCollection(o.folder, o.count, o.seed);
    bench::tviewerdata viewerData(o.folder);
    if (!viewerData.create()) return 1;
    list::Tdata& data = viewerData.data();
    const tactpair pair = largestActPair(data.tadata);
    if (pair.levels == 0) {
        std::fprintf(stderr, "no act with two versions\n");
        return 1;
    }
    history::ui::tcomparecontext context;
    context.data = &data.tadata;
    context.registers = &list::registers();
    history::ui::setCompareContext(context);
    std::vector<double> open, read;
    long peak = 0;
    int differences = 0, rows = 0;
    QString oldText, newText;
    for (int r = 0; r < o.runs; ++r) {
        const long base = bench::resetPeak();
        const double t = bench::cpuMilliseconds();
        auto comparison = std::make_unique<history::tcomparison>();
        history::tcompareparams p;
        p.oldIdn = pair.first;
        p.newIdn = pair.last;
        comparison->open(data.tadata, list::registers(), p);
        read.push_back(bench::cpuMilliseconds() - t);
        differences = comparison->differences();
        rows = int(comparison->rows().size());
        if (r == 0) {
            oldText = comparison->oldText().toString();
            newText = comparison->newText().toString();
        }
        history::ui::Tfcompare window(nullptr, std::move(comparison), &data.tadata,
                                      &list::registers());
        window.show();
        window.grab();
        open.push_back(bench::cpuMilliseconds() - t);
        peak = std::max(peak, bench::peakKilobytes() - base);
    }
    const tpeers peers = runPeers(oldText, newText, o.runs);
    printRow("(a) largest act, first to last version", bench::median(open), peers, peak);
    std::printf("    act versions %d -> %d, %d levels, %d rows, %d differences\n", pair.first,
                pair.last, pair.levels, rows, differences);
    std::printf("    of which reading, pairing, comparing, rows: %.2f ms\n", bench::median(read));
    // The peers get the two whole texts in memory; so does this line: the word comparison of
    // the same two texts, without the database, the pairing of provisions and the window.
    // Each run takes a fraction of a millisecond, in which the first few runs, still warming
    // the processor's caches and guesses, would weigh as much as the rest: this line and its
    // peers take many runs.
    const int manyRuns = std::max(o.runs, kManyRuns);
    const tpeers peersAlone = runPeers(oldText, newText, manyRuns);
    std::vector<double> alone;
    for (int r = 0; r < manyRuns; ++r) {
        const double t = bench::cpuMilliseconds();
        history::compareTexts(
            reinterpret_cast<const char16_t*>(oldText.utf16()), 0, int(oldText.size()),
            reinterpret_cast<const char16_t*>(newText.utf16()), 0, int(newText.size()), map);
        alone.push_back(bench::cpuMilliseconds() - t);
    }
    printRow("(a) the same two texts in memory", bench::median(alone), peersAlone, -1);
    std::printf("    over %d runs each\n", manyRuns);
    // git's figures hold its start-up; this is how much of them it is.
    const tpeers startup = runPeers(QStringLiteral("a\r\n"), QStringLiteral("b\r\n"), o.runs);
    std::printf("    git's start-up (two files of one line): %.2f ms\n", startup.gitMs);
    return 0;
}
