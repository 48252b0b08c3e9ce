// A print job on a QPrinter.
#include "output/ui/printerjob.h"

#include <stdio.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <cerrno>

#include "output/export.h"
#include "viewer/amended.h"
#include "viewer/viewoptions.h"

namespace kodex::output::ui {

tprinterjob::tprinterjob(QPrinter& printer, const QString& title) : printer_(&printer) {
    // A full page puts the painter's origin at the paper's corner, which is why the job below is
    // given no offset.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("%1 - %2").arg(QStringLiteral("Kodex"), title));
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        target_ = QFileInfo(printer.outputFileName()).absoluteFilePath();
        // The temporary file lies in the target's own folder, so the final rename stays on one
        // file system. The process id keeps two running programs apart.
        temporary_ = QFileInfo(target_).absolutePath() +
                     QStringLiteral("/.kodex-%1.pdf").arg(QCoreApplication::applicationPid());
        printer.setOutputFileName(temporary_);
    }
    // On failure, job_ stays null, so active() is false, and the printer gets its asked-for file
    // name back.
    if (!painter_.begin(&printer)) {
        error_ = systemErrorText(EACCES);
        restoreName();
        return;
    }
    job_ = std::make_unique<tprintjob>(printer, painter_, viewer::tviewlook::current().font,
                                       viewer::tnovelsrule::fromOptions());
}

tprinterjob::~tprinterjob() {
    if (painter_.isActive()) end();
}

void tprinterjob::restoreName() {
    if (target_.isEmpty()) return;
    QFile::remove(temporary_);
    printer_->setOutputFileName(target_);
}

bool tprinterjob::end() {
    // The engine's job goes first, since it paints through painter_.
    job_.reset();
    if (!painter_.isActive()) return error_.isEmpty();
    painter_.end();
    if (target_.isEmpty()) return true;
    // The old file goes only once the new one is complete.
    errno = 0;
    // errno is cleared first, so a stale value is never reported. rename replaces an existing
    // target, so the old file stays until the new one is complete.
    const bool renamed = ::rename(QFile::encodeName(temporary_).constData(),
                                  QFile::encodeName(target_).constData()) == 0;
    if (!renamed) error_ = systemErrorText(errno != 0 ? errno : EACCES);
    restoreName();
    return renamed;
}

void tprinterjob::abort() {
    // Without an active painter there is nothing to drop.
    job_.reset();
    if (!painter_.isActive()) return;
    printer_->abort();
    if (painter_.isActive()) painter_.end();
    restoreName();
}

}  // namespace kodex::output::ui
