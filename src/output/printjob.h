// Printing a viewer's document on a paged device (a printer, or a PDF file) with the viewer's
// own layout and renderer: the page frame (A4, 20 mm margins, headings 10 mm from the top),
// ranges of text with their two heading lines, the amended sections of a version, the table of
// contents, and lines of columns for the lists that print themselves (the act list).
//
// The job paints on a painter the caller has begun on the device; the caller also ends it.
// Nothing but QtGui is used, so kodex-cli prints into a PDF through the same code as the
// program prints on a printer.
//
// Lines are laid out for the device as they are printed and dropped once their paragraph is
// done: what the job holds does not grow with the number of pages.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/amended.h"
#include "viewer/layout.h"

class QPagedPaintDevice;
class QPainter;

namespace kodex::db {
class Transaction;
}
namespace kodex::viewer {
struct txzonerec;
class trenderer;
}  // namespace kodex::viewer

namespace kodex::output {

// The page in millimetres.
struct tpagesetup {
    double pageWidth = 210;
    double pageHeight = 297;
    double left = 20;
    double right = 20;
    double top = 20;
    double bottom = 20;
    double heading = 10;  // the first heading line's distance from the page's top
};

// The job was cancelled through its step callback.
struct tprintcancelled {};

class tprintjob {
  public:
    // A job on device, painted through painter (begun on device by the caller). offset is the
    // device's physical offset: where the painter's origin lies from the paper's corner, in
    // device pixels (zero for a full page or a PDF); margins are measured from the paper's
    // corner less it, and never fall below 0. textFont is the typeface of font number 0, rule
    // the amended-places rule of the viewer.
    tprintjob(QPagedPaintDevice& device, QPainter& painter, const QString& textFont,
              const viewer::tnovelsrule& rule, QPoint offset = {}, tpagesetup setup = {});
    ~tprintjob();
    tprintjob(const tprintjob&) = delete;
    tprintjob& operator=(const tprintjob&) = delete;

    // Told now and then how far a range has got (positions done of positions in all); returns
    // false to cancel, upon which the printing call throws tprintcancelled.
    void setStep(std::function<bool(qint64 done, qint64 total)> step) { step_ = std::move(step); }
    // What the layout asks of the program (pictures above all); set before the first print
    // call. Without hooks no pictures are printed.
    void setLayoutHooks(viewer::tlayouthooks hooks) { hooks_ = std::move(hooks); }
    // Hooks that read pictures from the data database in data (active while printing); a
    // picture that cannot be read is left out, as on the screen.
    static viewer::tlayouthooks pictureHooks(db::Transaction& data);

    // Positions a..c of zone (inclusive) with headings when asked: the first heading line is
    // the path label with the act's title of the provision at a (the act label with title
    // when actLabel), right-aligned, in bold; the second the version label as printed. Units
    // (lines outside tables, rows of outermost tables) follow from the unit of a until the
    // position passes c, a new page starting when the vertical position reaches the bottom
    // margin. Without headings printing goes on at the current vertical position.
    void printRange(viewer::txzonerec& zone, qint32 a, qint32 c, bool headings,
                    bool actLabel = false);
    // Every section of zone that holds the start of an amended run: the first with headings
    // whose first line is the act label with title, every later one after one empty line and
    // without headings. Returns the number of sections printed.
    int printAmendedSections(viewer::txzonerec& zone);
    // The table of contents in the normal font, one row a line: in the found-text view number,
    // year and periodical of act rows at 0, 9 and 20 mm and the row's text at 35 mm, else the
    // row's text at the margin.
    void printToc(viewer::txzonerec& zone, bool allVersions);
    // One line of texts in the normal font, each starting at its column's start (millimetres
    // from the left margin) and shortened to end before the next column's start (the last at
    // the end of the text width); a new page at the bottom limit.
    void printColumns(const QStringList& texts, const std::vector<double>& columns);
    // One empty line in the normal font.
    void emptyLine();
    // What follows starts on a new page at the top margin (nothing happens to a page that is
    // still empty). Pages are begun when something is drawn on them, so a job never ends
    // with an empty page.
    void newPage();

    // The pages begun so far.
    int pageCount() const { return pages_; }
    // The text width and margins in device pixels.
    int textWidth() const { return textWidth_; }
    int leftMargin() const { return left_; }
    QFont normalFont() const { return normal_; }
    QFont headingFont() const { return heading_; }

    // text shortened until it fits width in font: its character count scaled by width over the
    // measured width, again until it fits.
    static QString shortened(const QString& text, const QFont& font, int width,
                             const QPagedPaintDevice* device);

  private:
    void printHeadings(viewer::txzonerec& zone, qint32 a, bool actLabel);
    void drawText(const QString& text, const QFont& font, int x, int width, bool rightAligned);
    void advance(int height);
    void ensurePage();
    void drawTopBorder(qint16 table, qint16 row);
    int lineHeight(const QFont& font) const;
    int mm(double millimetres, bool vertical) const;
    viewer::tlayout& layoutFor(viewer::txzonerec& zone);

    QPagedPaintDevice* device_;
    QPainter* painter_;
    QString textFont_;
    viewer::tnovelsrule rule_;
    tpagesetup setup_;
    int dpiX_ = 0, dpiY_ = 0;
    int left_ = 0, top_ = 0, headingTop_ = 0, bottomLimit_ = 0, textWidth_ = 0;
    int y_ = 0;
    int pages_ = 1;
    bool pending_ = false;  // the next drawing begins a new page
    bool used_ = false;     // something was drawn on the current page
    QFont normal_;
    QFont heading_;
    std::function<bool(qint64, qint64)> step_;
    viewer::tlayouthooks hooks_;
    viewer::txzonerec* zone_ = nullptr;
    std::unique_ptr<viewer::tlayout> layout_;
    std::unique_ptr<viewer::trenderer> renderer_;
};

}  // namespace kodex::output
