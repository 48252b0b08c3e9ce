// Print benchmark on the largest act of a synthetic collection: the whole act printed into a
// PDF file through the viewer's renderer (the program's print path), beside the same text as
// HTML in QTextDocument, laid out and printed into a PDF by QTextDocument::print. Each is
// measured in a child process of its own, from the loaded document on: time, pages a second
// and the peak resident memory the printing added. The print path is also run over the first
// quarter of the act, to show that its memory does not grow with the number of pages.
//
//   bench_print [--levels=40000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// The collection is the one bench_layout and bench_load use (bench-data/large-act-<levels>),
// generated when missing. PDFs are written at 600 dpi on A4 into a temporary folder.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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

// A child: loads the act, then prints it (or its first quarter) and writes
// "<microseconds> <kB added at the peak> <pages>".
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
    int pages = 0;
    if (mode == kDocument) {
        QPdfWriter writer(pdf);
        setUp(writer, 20);
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 10));
        document.setHtml(html);
        document.print(&writer);
        pages = document.pageCount();
    } else {
        QPdfWriter writer(pdf);
        setUp(writer, 0);
        QPainter painter(&writer);
        output::tprintjob job(writer, painter, QStringLiteral("Times New Roman"), {});
        const qint32 end = mode == kOursQuarter ? zone.document.textLength() / 4
                                                : zone.document.textLength() - 1;
        job.printRange(zone, 1, end, true);
        painter.end();
        pages = job.pageCount();
    }
    const double us = double(timer.nsecsElapsed()) / 1e3;
    std::printf("%.0f %ld %d\n", us, std::max(0L, bench::peakKilobytes() - base), pages);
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
        long kb = 0;
        int pages = 0;
    };
    const auto measure = [&](const QString& mode) {
        tbest best;
        for (int r = 0; r < o.runs; ++r) {
            const bench::tchildfigures f = bench::runChild(mode, o.folder);
            if (f.ms < best.ms) {
                best.ms = f.ms;
                best.pages = f.rest.isEmpty() ? 0 : f.rest[0].toInt();
            }
            best.kb = std::max(best.kb, f.kb);
        }
        return best;
    };
    std::printf("act of %d levels printed to PDF (A4, %d dpi), %d runs (best time, highest "
                "memory)\n",
                o.count, kResolution, o.runs);
    std::fflush(stdout);
    const tbest ours = measure(kOurs);
    const tbest quarter = measure(kOursQuarter);
    const tbest document = measure(kDocument);
    const auto line = [](const char* name, const tbest& b) {
        std::printf("%-34s %9.1f ms  %6d pages  %7.1f pages/s  peak +%ld kB\n", name, b.ms,
                    b.pages, b.pages / (b.ms / 1000.0), b.kb);
    };
    line("viewer renderer, whole act", ours);
    line("viewer renderer, first quarter", quarter);
    line("QTextDocument::print, whole act", document);
    std::printf("speed: %.2f x QTextDocument (goal >= 2)\n",
                (ours.pages / ours.ms) / (document.pages / document.ms));
    std::printf("memory: whole act %ld kB for %d pages, a quarter %ld kB for %d pages\n",
                ours.kb, ours.pages, quarter.kb, quarter.pages);
    return 0;
}
