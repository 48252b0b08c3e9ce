// What the benchmarks share: their command line, memory and processor figures from the kernel,
// the collections they run on (a synthetic collection of many acts, or one very large act beside
// a few small ones), and the floor of fetching a version's rows through the client library.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace kodex::db {
class Transaction;
}

namespace kodex::bench {

// The usual options: --<count>=N (acts or levels), --seed=S, --data=FOLDER, --runs=N, and one
// of the modes a benchmark gives its child processes. folder is absolute; when not given it is
// bench-data/<defaultFolder> under the current folder, with "%1" in it replaced by the count.
struct toptions {
    int count = 0;
    quint32 seed = 1;
    int runs = 3;
    QString folder;
    QString mode;
};
toptions parseOptions(const QStringList& arguments, const QString& countName, int count, int runs,
                      const QStringList& modes, const QString& defaultFolder);

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when unreadable.
long statusKilobytes(const char* key);
// Starts a new high-water mark at the current resident size; returns that size.
long resetPeak();
// The peak resident size of this process so far, in kB.
long peakKilobytes();
// Processor time of this process (every thread, the embedded engine's too) in milliseconds: on a
// busy machine it varies far less than the wall time.
double cpuMilliseconds();
double median(std::vector<double> values);

// One figure for the summary that bench/run-all collects from every benchmark's output: a line
// "FIGURE<tab>what<tab>ours<tab>unit" followed by "<tab>peer=value" for each peer measured on
// the same input in the same run, printed beside the benchmark's own lines.
struct tpeerfigure {
    const char* peer;
    double value;
};
void figure(const char* what, double ours, const char* unit,
            const std::vector<tpeerfigure>& peers = {});

// What a child process measured: its standard output is "<microseconds> <kB> <more words...>".
struct tchildfigures {
    double ms = 0;
    long kb = 0;
    QList<QByteArray> rest;
};
// Runs this program again with mode and --data=folder and reads its figures; a failing child
// ends the benchmark with its error output.
tchildfigures runChild(const QString& mode, const QString& folder);

// folder/PREDPISY.FDB, generated as a synthetic collection of acts when missing (with a line
// saying so). Returns the database's path.
QString syntheticCollection(const QString& folder, int acts, quint32 seed);

// folder/PREDPISY.FDB, generated when missing: one act of the given number of levels (parts,
// chapters, sections with justified paragraphs and letters, bold headings, amended places,
// links, superscripts and a small table every 30 sections) beside five small acts.
QString largeActCollection(const QString& folder, int levels, quint32 seed);

// The version with the most levels.
struct tlargest {
    qint32 event = 0;
    qint32 first = 0;
    qint32 last = 0;
};
tlargest largestVersion(db::Transaction& tr);

// The floor of loading a version: its rows with their blobs fetched by the viewer's own query
// and thrown away. Returns the number of rows.
qint64 fetchVersionRows(db::Transaction& tr, const tlargest& version);

}  // namespace kodex::bench
