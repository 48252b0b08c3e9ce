// Layout and painting benchmark on the largest act of a synthetic collection:
//
// - open: from the opening of the version to the first screen painted (the rows read and
//   interpreted, the scroll range computed, the first screen laid out and painted), beside the
//   floor of fetching the version's rows and blobs through the same client library;
// - page-through: every screen of the act, top to bottom, laid out and painted by page-down;
// - memory: resident size added by the loaded document, and by the lines of the whole act;
// - the same text as HTML in QTextDocument at the same width: its layout and the painting of
//   every screen, the figure our page-through is compared with.
//
//   bench_layout [--levels=40000] [--seed=1] [--data=FOLDER] [--width=1000] [--height=700]
//                [--runs=3] [--no-document] [--scrambled]
//
// The collection (one act of the given number of levels: parts, chapters, sections with
// justified paragraphs and letters, bold headings, amended places, links, superscripts and a
// small table every 30 sections, beside a few small acts) is generated once into FOLDER
// (default bench-data/large-act-<levels>, shared with bench_load) and reused. Screens are
// QImages at 96 dpi, as a window of the given size at zoom 100 shows them.
//
// --scrambled replaces every letter of the loaded text by a letter chosen by its position, so
// that nearly every word is one of a kind: the worst case for drawing words from their images
// (the figures that matter then are the page-through's, ours and QTextDocument's).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/gutterpictures.h"
#include "viewer/loader.h"
#include "viewer/textview.h"
#include "viewerbench.h"

using namespace kodex;

namespace {

using bench::tlargest;

// The floor: the version's rows with their blobs, fetched and thrown away.
double floorMs(db::Transaction& tr, const tlargest& v) {
    QElapsedTimer timer;
    timer.start();
    bench::fetchVersionRows(tr, v);
    return double(timer.nsecsElapsed()) / 1e6;
}

long residentKilobytes() { return bench::statusKilobytes("VmRSS:"); }

QImage screenOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

viewer::tviewsettings settings() {
    viewer::tviewsettings s;
    s.zoom = 100;
    s.textFont = QStringLiteral("Times New Roman");
    s.gutter = viewer::makeGutterPictures();
    return s;
}

// The HTML of a loaded document: one <p> per paragraph with its alignment and indent, bold and
// italic runs, tables as tables.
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
        html += QStringLiteral("<p align=\"%1\" style=\"margin:0; text-indent:%2px\">")
                    .arg(QLatin1String(aligns[para.align & 3]))
                    .arg(para.indentA * 96 / 1440);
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

// Every letter replaced by one chosen by its position; spaces, digits and punctuation stay.
void scramble(QString& text) {
    static const QString letters = QStringLiteral("abcdeéěfghiíjklmnňoópqrřsštťuúůvxyýzž");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLetter()) continue;
        const quint32 h = quint32(i) * 2654435761u;
        text[i] = letters.at(qsizetype((h >> 16) % quint32(letters.size())));
    }
}

bool scrambled = false;

struct tresult {
    double repaint = 0;  // one screen painted again, laid out already
    double open = 0;
    double pageThrough = 0;
    double layoutOnly = 0;
    double painting = 0;  // of the page-through: in paint(), the rest is scrolling
    int pages = 0;
    long loadKb = 0;
    long linesKb = 0;
};

tresult measureViewer(const viewer::tviewercontext& context, const tlargest& v, int width,
                      int height) {
    tresult result;
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    QImage screen = screenOf(width, height);
    const long before = residentKilobytes();
    QElapsedTimer timer;
    timer.start();
    viewer::tviewer* opened = loader.openVersion(v.event, -1, viewer::kTabAct, 0, context.today);
    if (opened == nullptr) std::exit(1);
    if (scrambled) scramble(opened->zone.document.text);
    viewer::ttextview view(opened->zone, viewer::tlayoutdevice::of(&screen, true), settings());
    view.setClientSize(screen.size());
    view.documentChanged();
    {
        QPainter painter(&screen);
        view.paint(painter);
    }
    result.open = double(timer.nsecsElapsed()) / 1e6;
    result.loadKb = residentKilobytes() - before;

    constexpr int kRepaints = 200;
    timer.restart();
    for (int i = 0; i < kRepaints; ++i) {
        QPainter painter(&screen);
        view.paint(painter);
    }
    result.repaint = double(timer.nsecsElapsed()) / 1e6 / kRepaints;

    timer.restart();
    result.pages = 1;
    qint64 painting = 0;
    QElapsedTimer paintTimer;
    while (true) {
        const viewer::tunitref top = opened->zone.topUnit;
        const int scrolled = opened->zone.scrollY;
        view.scrollVertical(viewer::tvscroll::pageDown);
        if (viewer::tlayout::sameUnit(top, opened->zone.topUnit) &&
            scrolled == opened->zone.scrollY)
            break;
        paintTimer.start();
        QPainter painter(&screen);
        view.paint(painter);
        painting += paintTimer.nsecsElapsed();
        ++result.pages;
    }
    result.pageThrough = double(timer.nsecsElapsed()) / 1e6;
    result.painting = double(painting) / 1e6;
    result.linesKb = residentKilobytes() - before - result.loadKb;

    // The share of layout: every unit laid out again, nothing painted.
    view.layout().forget();
    timer.restart();
    for (viewer::tunitref u = view.layout().firstUnit(); !viewer::tlayout::isNone(u);
         u = view.layout().nextUnit(u))
        view.layout().unitHeight(u);
    result.layoutOnly = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

struct tdocresult {
    double build = 0;
    double layout = 0;
    double paint = 0;
    int pages = 0;
};

tdocresult measureTextDocument(const QString& html, int width, int height) {
    tdocresult result;
    QImage screen = screenOf(width, height);
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 10));
    document.setHtml(html);
    result.build = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    document.setTextWidth(width);
    const qreal total = document.size().height();
    result.layout = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    for (qreal y = 0; y < total; y += height) {
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), Qt::white);
        painter.translate(0, -y);
        document.drawContents(&painter, QRectF(0, y, width, height));
        ++result.pages;
    }
    result.paint = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

QString option(const QStringList& arguments, const QString& name, const QString& fallback) {
    for (const QString& a : arguments)
        if (a.startsWith(name + QLatin1Char('='))) return a.mid(name.size() + 1);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int levels =
        option(arguments, QStringLiteral("--levels"), QStringLiteral("40000")).toInt();
    const quint32 seed = option(arguments, QStringLiteral("--seed"), QStringLiteral("1")).toUInt();
    const int width = option(arguments, QStringLiteral("--width"), QStringLiteral("1000")).toInt();
    const int height = option(arguments, QStringLiteral("--height"), QStringLiteral("700")).toInt();
    scrambled = arguments.contains(QStringLiteral("--scrambled"));
    const int runs =
        std::max(1, option(arguments, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
    const QString folder = QDir(option(arguments, QStringLiteral("--data"),
                                       QStringLiteral("bench-data/large-act-%1").arg(levels)))
                               .absolutePath();
    bench::largeActCollection(folder, levels, seed);

    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) return 1;
    list::Tdata& data = viewerData.data();
    const tlargest v = bench::largestVersion(data.tadata);
    const viewer::tviewercontext context = viewerData.context();

    std::printf("act of %d levels%s, screen %d x %d at 96 dpi, zoom 100, %d runs (best)\n",
                v.last - v.first + 1, scrambled ? " (letters scrambled)" : "", width, height, runs);
    double bestFloor = 1e99;
    tresult best;
    best.open = best.pageThrough = 1e99;
    for (int r = 0; r < runs; ++r) {
        bestFloor = std::min(bestFloor, floorMs(data.tadata, v));
        const tresult result = measureViewer(context, v, width, height);
        if (result.open < best.open) {
            best.open = result.open;
            best.repaint = result.repaint;
        }
        // Later runs reuse the memory the first one gave back: only its growth is the
        // document's and the lines'.
        if (r == 0) {
            best.loadKb = result.loadKb;
            best.linesKb = result.linesKb;
        }
        if (result.pageThrough < best.pageThrough) {
            best.pageThrough = result.pageThrough;
            best.layoutOnly = result.layoutOnly;
            best.painting = result.painting;
            best.pages = result.pages;
        }
    }
    std::printf("floor (rows and blobs fetched)      %9.1f ms\n", bestFloor);
    std::printf("open to first painted screen        %9.1f ms   %.2f x floor (goal < 1.5)\n",
                best.open, best.open / bestFloor);
    std::printf("a screen painted again (laid out)   %9.3f ms\n", best.repaint);
    std::printf("page through (%5d screens)         %9.1f ms   %.3f ms a screen\n", best.pages,
                best.pageThrough, best.pageThrough / best.pages);
    std::printf("  of which in paint() %.1f ms (lines laid out on first painting included)\n",
                best.painting);
    std::printf("  layout alone (every unit again, no painting) %.1f ms\n", best.layoutOnly);
    std::printf("memory: document %ld kB, lines of the whole act %ld kB\n", best.loadKb,
                best.linesKb);
    bench::figure("open the largest act to its first screen", best.open, "ms",
                  {{"fetch floor", bestFloor}});

    if (arguments.contains(QStringLiteral("--no-document"))) return 0;
    // The same text in QTextDocument.
    viewer::tviewertabs tabs;
    viewer::tloader loader(context, tabs);
    viewer::tviewer* opened = loader.openVersion(v.event, -1, viewer::kTabAct, 0, context.today);
    if (scrambled) scramble(opened->zone.document.text);
    const QString html = htmlOf(opened->zone);
    const int textWidth = width - (4 * viewer::kGutterPictureWidth + 3) - viewer::kTextMargin;
    tdocresult doc;
    doc.layout = doc.paint = 1e99;
    for (int r = 0; r < runs; ++r) {
        const tdocresult result = measureTextDocument(html, textWidth, height);
        doc.build = result.build;
        if (result.layout + result.paint < doc.layout + doc.paint) {
            doc.layout = result.layout;
            doc.paint = result.paint;
            doc.pages = result.pages;
        }
    }
    std::printf("QTextDocument: HTML read %.1f ms, layout %.1f ms, %d screens painted %.1f ms\n",
                doc.build, doc.layout, doc.pages, doc.paint);
    std::printf(
        "page through: ours %.1f ms, QTextDocument layout + paint %.1f ms: %.1f x faster "
        "(goal >= 3)\n",
        best.pageThrough, doc.layout + doc.paint, (doc.layout + doc.paint) / best.pageThrough);
    std::printf("  with QTextDocument's reading of the HTML counted too: %.1f x\n",
                (doc.build + doc.layout + doc.paint) / best.pageThrough);
    bench::figure("page through the largest act", best.pageThrough, "ms",
                  {{"QTextDocument layout + paint", doc.layout + doc.paint}});
    return 0;
}
