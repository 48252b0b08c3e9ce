// Print benchmark on the largest act of a synthetic collection: the whole act printed into a
// PDF file through the viewer's renderer (the program's print path), beside the same text as
// HTML in QTextDocument, laid out and printed into a PDF by QTextDocument::print. Each is
// measured in a child process of its own, from the loaded document on: wall and processor
// time, pages a second (of processor time) and the peak resident memory the printing added. The
// print path is also run over the first quarter of the act, to show that its memory does not grow
// with the number of pages.
//
//   bench_print [--levels=40000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection is the one bench_layout and bench_load use (bench-data/large-act-<levels>),
// generated when missing. PDFs are written at 600 dpi on A4 into a temporary folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "list/tdata.h"
#include "output/printjob.h"
#include "viewer/loader.h"
#include "viewerbench.h"

using namespace kodex;

namespace {

constexpr int kResolution = 600;
const QString kOurs = QStringLiteral("--child-ours");
const QString kOursQuarter = QStringLiteral("--child-ours-quarter");
const QString kDocument = QStringLiteral("--child-document");

void setUp(QPdfWriter& writer, double margin) {
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(margin, margin, margin, margin),
                                     QPageLayout::Millimeter));
}

// The HTML of a loaded document: one <p> per paragraph with its alignment and first-line
// indent, bold and superscript runs, tables as bordered tables.
QString htmlOf(const viewer::txzonerec& zone) {
    const viewer::tdocument& doc = zone.document;
    QString html;
    html.reserve(doc.textLength() * 2);
    html += QStringLiteral("<html><body style=\"font-family:'Times New Roman'; font-size:10pt\">");
    qint16 openTable = -1;
    qint16 openRow = -1;
    qint32 run = 0;
    for (qint32 p = 1; p < doc.paragraphCount(); ++p) {
        const viewer::tparagraph& para = doc.paragraphs[size_t(p)];
        const qint32 end =
            p + 1 < doc.paragraphCount() ? doc.paragraphs[size_t(p) + 1].start : doc.textLength();
        if (para.outerTable != openTable) {
            if (openTable >= 0) html += QStringLiteral("</td></tr></table>");
            openTable = para.outerTable;
            openRow = -1;
            if (openTable >= 0) html += QStringLiteral("<table border=\"1\" cellspacing=\"0\">");
        }
        if (openTable >= 0 && para.outerCell != 255) {
            if (para.outerRow != openRow) {
                if (openRow >= 0) html += QStringLiteral("</td></tr>");
                html += QStringLiteral("<tr><td>");
                openRow = para.outerRow;
            } else {
                html += QStringLiteral("</td><td>");
            }
        }
        static const char* const aligns[] = {"left", "right", "center", "justify"};
        html += QStringLiteral("<p align=\"%1\" style=\"margin:0; text-indent:%2pt\">")
                    .arg(QLatin1String(aligns[para.align & 3]))
                    .arg(para.indentA / 20);
        qint32 at = para.start;
        while (at < end) {
            while (run + 1 < doc.runCount() && doc.runs[size_t(run) + 1].start <= at) ++run;
            const qint32 runEnd =
                run + 1 < doc.runCount() ? std::min(end, doc.runs[size_t(run) + 1].start) : end;
            QString piece = doc.text.mid(at, runEnd - at);
            piece.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            const viewer::trun& r = doc.runs[size_t(run)];
            const bool bold = (r.style & viewer::kStyleBold) || r.amended;
            if (bold) html += QStringLiteral("<b>");
            if (r.script == viewer::kScriptSuper) html += QStringLiteral("<sup>");
            html += piece.toHtmlEscaped();
            if (r.script == viewer::kScriptSuper) html += QStringLiteral("</sup>");
            if (bold) html += QStringLiteral("</b>");
            at = runEnd;
        }
        html += QStringLiteral("</p>");
    }
    if (openTable >= 0) html += QStringLiteral("</td></tr></table>");
    html += QStringLiteral("</body></html>");
    return html;
}

// The number of page objects in a PDF file.
int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

// A child: loads the act, then prints it (or its first quarter) and writes
// "<microseconds> <kB added at the peak> <pages> <processor milliseconds>".
int child(const QString& mode, const QString& folder) {
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) return 1;
    const bench::tlargest v = bench::largestVersion(viewerData.data().tadata);
    const viewer::tviewercontext context = viewerData.context();
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    viewer::tviewer* opened = loader.openVersion(v.event, -1, viewer::kTabAct, 0, context.today);
    if (opened == nullptr) return 1;
    viewer::txzonerec& zone = opened->zone;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    QString html;
    if (mode == kDocument) html = htmlOf(zone);
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::cpuMilliseconds();
    int pages = 0;
    if (mode == kDocument) {
        QPdfWriter writer(pdf);
        setUp(writer, 20);
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 10));
        document.setHtml(html);
        document.print(&writer);
    } else {
        QPdfWriter writer(pdf);
        setUp(writer, 0);
        QPainter painter(&writer);
        output::tprintjob job(writer, painter, QStringLiteral("Times New Roman"), {});
        const qint32 end =
            mode == kOursQuarter ? zone.document.textLength() / 4 : zone.document.textLength() - 1;
        job.printRange(zone, 1, end, true);
        painter.end();
        pages = job.pageCount();
    }
    const double us = double(timer.nsecsElapsed()) / 1e3;
    const double cpu = bench::cpuMilliseconds() - cpuStart;
    // QTextDocument lays a copy out for the printer; the file tells how many pages it made.
    if (mode == kDocument) pages = pdfPages(pdf);
    std::printf("%.0f %ld %d %.1f\n", us, std::max(0L, bench::peakKilobytes() - base), pages, cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::toptions o =
        bench::parseOptions(app.arguments().mid(1), QStringLiteral("levels"), 40000, 3,
                            {kOurs, kOursQuarter, kDocument}, QStringLiteral("large-act-%1"));
    if (!o.mode.isEmpty()) return child(o.mode, o.folder);
    bench::largeActCollection(o.folder, o.count, o.seed);

    struct tbest {
        double ms = 1e99;
        double cpu = 1e99;
        long kb = 0;
        int pages = 0;
    };
    const auto measure = [&](const QString& mode) {
        tbest best;
        for (int r = 0; r < o.runs; ++r) {
            const bench::tchildfigures f = bench::runChild(mode, o.folder);
            best.ms = std::min(best.ms, f.ms);
            if (f.rest.size() >= 2) {
                best.pages = f.rest[0].toInt();
                best.cpu = std::min(best.cpu, f.rest[1].toDouble());
            }
            best.kb = std::max(best.kb, f.kb);
        }
        return best;
    };
    std::printf(
        "act of %d levels printed to PDF (A4, %d dpi), %d runs (best time, highest "
        "memory)\n",
        o.count, kResolution, o.runs);
    std::fflush(stdout);
    const tbest ours = measure(kOurs);
    const tbest quarter = measure(kOursQuarter);
    const tbest document = measure(kDocument);
    const auto line = [](const char* name, const tbest& b) {
        std::printf("%-34s %8.0f ms (processor %8.0f ms)  %5d pages  %6.1f pages/s  peak +%ld kB\n",
                    name, b.ms, b.cpu, b.pages, b.pages / (b.cpu / 1000.0), b.kb);
    };
    line("viewer renderer, whole act", ours);
    line("viewer renderer, first quarter", quarter);
    line("QTextDocument::print, whole act", document);
    // The same text makes a different number of pages in the two layouts: the time for the
    // whole text is what is compared (processor time, steadier than the wall clock on a
    // busy machine).
    std::printf(
        "speed: the whole text %.2f x faster than QTextDocument (goal >= 2), wall "
        "clock %.2f x\n",
        document.cpu / ours.cpu, document.ms / ours.ms);
    std::printf("memory: whole act %ld kB for %d pages, a quarter %ld kB for %d pages\n", ours.kb,
                ours.pages, quarter.kb, quarter.pages);
    bench::figure("print the largest act to PDF", ours.cpu, "ms cpu",
                  {{"QTextDocument::print", document.cpu}});
    bench::figure("print the largest act: peak memory added", ours.kb / 1024.0, "MiB",
                  {{"QTextDocument::print", document.kb / 1024.0}});
    return 0;
}
