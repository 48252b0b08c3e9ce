// A print job on a QPrinter.
#include "output/ui/printerjob.h"

#include <QFile>
#include <QPrinter>

#include "viewer/amended.h"
#include "viewer/viewoptions.h"

namespace kodex::output::ui {

tprinterjob::tprinterjob(QPrinter& printer, const QString& title) : printer_(&printer) {
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("%1 - %2").arg(QStringLiteral("Kodex"), title));
    if (!painter_.begin(&printer)) return;
    job_ = std::make_unique<tprintjob>(printer, painter_, viewer::tviewlook::current().font,
                                       viewer::tnovelsrule::fromOptions());
}

tprinterjob::~tprinterjob() { end(); }

void tprinterjob::end() {
    job_.reset();
    if (painter_.isActive()) painter_.end();
}

void tprinterjob::abort() {
    job_.reset();
    if (!painter_.isActive()) return;
    printer_->abort();
    if (painter_.isActive()) painter_.end();
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        QFile::remove(printer_->outputFileName());
}

}  // namespace kodex::output::ui
