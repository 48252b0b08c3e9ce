// The wiring of export and print.
#include "app/outputwiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProgressDialog>
#include <memory>

#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "list/actlist.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"
#include "output/export.h"
#include "output/printjob.h"
#include "output/ui/printerjob.h"
#include "output/ui/tfexport.h"
#include "output/ui/tfprint.h"
#include "viewer/loader.h"
#include "viewer/textview.h"
#include "viewer/toc.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using output::tpart;
using viewer::ui::tviewertabhost;
using viewer::ui::tviewkodex;

// The columns of the act list's printout, millimetres from the left margin.
const std::vector<double> kListColumns{0, 138, 147, 158};

// Callers append a file name straight to the result, so the home fallback ends in a slash; a
// configured folder is returned as it stands.
QString documentsFolder(const list::ui::Tfkodex& window) {
    if (window.data() != nullptr && !window.data()->startup().documentsFolder.isEmpty())
        return window.data()->startup().documentsFolder;
    return QDir::homePath() + QLatin1Char('/');
}

// What the dialogs are told about the active tab.
struct tactive {
    tviewkodex* view = nullptr;  // null on the list tab
    std::vector<qint32> sections;
};

// Fills setup as a side effect and returns the view and section list, which let the dialog's
// answers be mapped back to the zone.
tactive activeTab(tviewertabhost& host, output::ui::texportsetup& setup) {
    tactive a;
    viewer::ui::tviewtabsheet* sheet = host.activeSheet();
    // Setup only records that the list tab is active; all its further fields keep their defaults
    // there.
    setup.listTab = sheet == nullptr;
    if (sheet == nullptr) return a;
    a.view = sheet->viewer();
    viewer::txzonerec& zone = a.view->zone();
    setup.tocShown = a.view->tocShown();
    // A selection counts only when its start is not negative and its end does not lie before its
    // start.
    setup.selection = a.view->hasSelection() && zone.selectionStart >= 0 &&
                      zone.selectionEnd >= zone.selectionStart;
    a.sections = output::sectionProvisions(zone);
    // The names are appended in the order of a.sections, so section i of the dialog is provision
    // a.sections[i] of the zone.
    for (const qint32 s : a.sections) setup.sections << zone.provisions[size_t(s)].name;
    const qint32 caret = a.view->text()->caretPosition();
    setup.preselected = output::preselectedSection(zone, a.sections, caret);
    const qint32 current = zone.provisionAt(caret);
    // The caret counts as deep only inside a provision of depth 6 or more; if there is no
    // provision at the caret, this gives false.
    setup.caretDeep = current >= 0 && zone.provisions[size_t(current)].depth >= 6;
    return a;
}

// The range [a, c] of the units shown on the window: from the top unit to the end of the
// last unit wholly on it (the text's end when that is the document's last unit).
std::pair<qint32, qint32> screenRange(tviewkodex& view) {
    viewer::ttextview& text = view.text()->view();
    viewer::tlayout& layout = text.layout();
    const auto& strips = text.strips();
    // With no strips laid out, the result is {1, 0}, an empty range whose end lies before its
    // start.
    if (strips.empty()) return {1, 0};
    const qint32 a = layout.unitPosition(strips.front().unit);
    // A negative answer from lastFullyVisibleStrip is clamped to the first strip, so strips is
    // never indexed below zero.
    const int last = std::max(0, text.lastFullyVisibleStrip());
    const viewer::tunitref next = layout.nextUnit(strips[size_t(last)].unit);
    // The end is one before the unit that follows the last full strip: a top unit at 120 and a
    // next unit at 480 give [120, 479]; at the document's last unit it is the text's last
    // position.
    const qint32 c = viewer::tlayout::isNone(next) ? view.zone().document.textLength() - 1
                                                   : layout.unitPosition(next) - 1;
    return {a, c};
}

void writeExport(const QString& path, const QByteArray& bytes) {
    QString error;
    if (output::writeFileSafely(path, bytes, &error))
        currentInteraction().information(QStringLiteral("Export proběhl úspěšně"));
    else
        currentInteraction().error(output::exportErrorText(error));
}

void exportActive(list::ui::Tfkodex& window, tviewertabhost& host) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    output::ui::texportsetup setup;
    setup.documentsFolder = documentsFolder(window);
    const tactive active = activeTab(host, setup);
    // On the list tab, the file is always seznam.txt in the documents folder.
    if (active.view == nullptr) {
        setup.fileName = setup.documentsFolder + QStringLiteral("seznam.txt");
    } else {
        const viewer::txzonerec& zone = active.view->zone();
        // The editorial question is asked only in editorial mode while the contents are not shown;
        // otherwise editorial stays as setup has it.
        if (window.editorial() && !setup.tocShown)
            setup.editorial = currentInteraction().question(
                QStringLiteral("Zobrazit export pro redakci?\r\n[Ano] - Export pro redakci\r\n"
                               "[Ne] - Export pro zákazníky"),
                true);
        const list::tregisters& registers = list::registers();
        // An editorial file is named under the export root from the version's index; a zone of
        // several acts gets the list's name, and a single act gets a name built from its act id.
        if (setup.editorial)
            setup.fileName = output::editorialFileName(
                window.exportRoot(), registers, registers.versions.versionIndex(zone.versionId));
        else if (zone.multiAct)
            setup.fileName = setup.documentsFolder + QStringLiteral("seznam.txt");
        else
            setup.fileName = output::customerFileName(setup.documentsFolder, registers, zone.actId);
    }
    output::ui::Tfexport dialog(setup, &window);
    if (dialog.exec() != QDialog::Accepted) return;
    QByteArray bytes;
    if (dialog.part() == tpart::list) {
        if (data->list) bytes = output::ansiBytes(data->list->listAsText());
    } else if (active.view != nullptr) {
        const int section = dialog.section();
        // A section index out of range is passed on as provision -1.
        const qint32 provision = section >= 0 && size_t(section) < active.sections.size()
                                     ? active.sections[size_t(section)]
                                     : -1;
        const viewer::txzonerec& zone = active.view->zone();
        bytes = output::exportBytes(zone, dialog.part(), provision, setup.editorial,
                                    viewer::foundTextOverAllVersions(zone));
    }
    writeExport(dialog.fileName(), bytes);
}

// Progress of a print job that the user can cancel.
class tprintprogress {
  public:
    // A long job shows its window at once, a short one only when it takes half a second.
    tprintprogress(QWidget* parent, bool longJob)
        : dialog_(QStringLiteral("Probíhá tisk ..."), QStringLiteral("Storno"), 0, 1000, parent) {
        dialog_.setObjectName(QStringLiteral("Tfprogress"));
        dialog_.setWindowTitle(QStringLiteral("Tisk"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(longJob ? 0 : 500);
        if (longJob) dialog_.show();
    }
    bool step(qint64 done, qint64 total) {
        // Progress is scaled to tenths of a percent and held below 1000, since reaching the
        // maximum would make the dialog reset itself: 250 of 1000 gives 250, and 1000 of 1000
        // gives 999.
        dialog_.setValue(total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 999)) : 0);
        // Events are processed here so that a click on Storno is seen before wasCanceled is read.
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }
    void finish() { dialog_.reset(); }

  private:
    QProgressDialog dialog_;
};

void printActive(list::ui::Tfkodex& window, tviewertabhost& host) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    output::ui::tprintsetup setup;
    setup.documentsFolder = documentsFolder(window);
    setup.pdfFileName = setup.documentsFolder + QStringLiteral("tisk.pdf");
    const tactive active = activeTab(host, setup);
    // Only an act tab tells the dialog its text length; on the list tab the length keeps its
    // default.
    if (active.view != nullptr) setup.textLength = active.view->zone().document.textLength();
    output::ui::Tfprint dialog(setup, &window);
    if (dialog.exec() != QDialog::Accepted) return;
    std::unique_ptr<QPrinter> printer = dialog.takePrinter();
    if (!printer) return;
    // The range of the text choices, taken before the document is copied for the printer.
    std::pair<qint32, qint32> range{1, 0};
    if (active.view != nullptr) {
        const viewer::txzonerec& zone = active.view->zone();
        switch (dialog.part()) {
            case tpart::section: {
                const int s = dialog.section();
                if (s >= 0 && size_t(s) < active.sections.size()) {
                    const auto [start, end] =
                        output::sectionRange(zone, active.sections[size_t(s)]);
                    // The section's end is exclusive, so the inclusive range stops one before it;
                    // an out-of-range section leaves {1, 0}.
                    range = {start, end - 1};
                }
                break;
            }
            case tpart::selection:
                range = {zone.selectionStart, zone.selectionEnd};
                break;
            case tpart::screen:
                range = screenRange(*active.view);
                break;
            default:
                // Any other part takes the whole text, from position 1 to the last.
                range = {1, zone.document.textLength() - 1};
                break;
        }
    }
    // From here on, the wait cursor must be restored on every way out: after the job, after a
    // cancellation, and in the error branch before its return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    output::ui::tprinterjob job(*printer, dialog.windowTitle());
    // A job counts as long when the range spans at least kLongText positions or the list has more
    // than 2000 rows.
    const bool longJob =
        range.second - range.first >= output::ui::kLongText ||
        (dialog.part() == tpart::list && data->list && data->list->rowCount() > 2000);
    tprintprogress progress(&window, longJob);
    try {
        if (!job.active())
            throw std::runtime_error(
                QStringLiteral("Tiskárnu nelze použít\r\n\r\n%1").arg(job.error()).toStdString());
        output::tprintjob& print = job.job();
        // The job is handed the dialog's answer, which is false once Storno is pressed.
        print.setStep(
            [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
        print.setLayoutHooks(output::tprintjob::pictureHooks(data->tadata));
        if (dialog.part() == tpart::list) {
            if (data->list) {
                for (int row = 0; row < data->list->rowCount(); ++row) {
                    const list::tlistrow& r = data->list->row(row);
                    // Each row prints as four columns at kListColumns, with a missing number or
                    // year left blank.
                    print.printColumns(
                        {r.nazev, r.cislo ? QString::number(*r.cislo) : QString(),
                         r.rok ? QString::number(*r.rok) : QString(), r.periodikumzkratka},
                        kListColumns);
                    // Every 64th row, row 0 included, updates the dialog and checks for Storno; a
                    // cancel throws and is caught below.
                    if (row % 64 == 0 && !progress.step(row, data->list->rowCount()))
                        throw output::tprintcancelled{};
                }
            }
        } else if (active.view != nullptr) {
            // The printer lays the text out for itself; a copy keeps the window's lines.
            viewer::txzonerec copy;
            copy.copyForViewer(active.view->zone());
            if (dialog.part() == tpart::toc)
                print.printToc(copy, viewer::foundTextOverAllVersions(copy));
            else
                print.printRange(copy, range.first, range.second, true);
        }
        // A job that fails to end is reported through the same error branch as the other failures.
        if (!job.end()) throw std::runtime_error(job.error().toStdString());
    } catch (const output::tprintcancelled&) {
        // A cancelled job is aborted without a message and falls through to the common cleanup
        // below.
        job.abort();
    } catch (const std::exception& e) {
        job.abort();
        // The error branch restores the cursor and closes the dialog itself before returning,
        // because it skips the cleanup at the end.
        QApplication::restoreOverrideCursor();
        progress.finish();
        currentInteraction().error(exceptionMessage(e));
        return;
    }
    progress.finish();
    QApplication::restoreOverrideCursor();
}

void bulkExport(list::ui::Tfkodex& window, tviewertabhost& host) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    if (!currentInteraction().question(QStringLiteral("Chcete spustit hromadný export textů?"),
                                       false))
        return;
    QProgressDialog progress(QStringLiteral("Hromadný export textů ..."), QStringLiteral("Storno"),
                             0, 1000, &window);
    progress.setObjectName(QStringLiteral("Tfprogress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The callback scales progress to 1000 and returns false once Storno is pressed; that answer
    // goes to output::bulkExport.
    const output::tbulkresult result =
        output::bulkExport(host.context(), window.exportRoot(), [&progress](int done, int total) {
            progress.setValue(total > 0 ? done * 1000 / total : 0);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    // The report of the result is shown whether the run finished or was cancelled.
    currentInteraction().information(output::bulkReport(result));
}

}  // namespace

void connectOutput(list::ui::Tfkodex& window, tviewertabhost& host) {
    // The host is the context of all three connections, so they end when the host is destroyed;
    // window is captured by reference and must outlive them.
    QObject::connect(window.action(QStringLiteral("aexport")), &QAction::triggered, &host,
                     [&window, &host] { exportActive(window, host); });
    QObject::connect(window.action(QStringLiteral("aprint")), &QAction::triggered, &host,
                     [&window, &host] { printActive(window, host); });
    QObject::connect(window.action(QStringLiteral("aexporthromadny")), &QAction::triggered, &host,
                     [&window, &host] { bulkExport(window, host); });
}

}  // namespace kodex::app
