// A print job on a QPrinter: the job titled "Kodex - <title>", its painter begun on the
// printer, and the engine's tprintjob over it with the viewer's text font and amended-places
// rule. The history dialogs print through it as the main window's print action does, e.g.
//
//     output::ui::tprinterjob job(printer, caption);
//     if (job.active()) job.job().printAmendedSections(viewer.zone);
//     job.end();
#pragma once

#include <QPainter>
#include <QString>
#include <memory>

#include "output/printjob.h"

class QPrinter;

namespace kodex::output::ui {

class tprinterjob {
  public:
    // Starts the job on printer (set up by the caller, e.g. from Tfprint): a full page, the
    // document name "Kodex - " + title. active() tells whether the printer took the job. A
    // PDF file is written under a temporary name beside it and gets its name only when the
    // job ends well, so that nothing half-written stands under the name asked for.
    tprinterjob(QPrinter& printer, const QString& title);
    // Ends the job when end() or abort() has not.
    ~tprinterjob();
    tprinterjob(const tprinterjob&) = delete;
    tprinterjob& operator=(const tprinterjob&) = delete;

    bool active() const { return job_ != nullptr; }
    // The engine's job; only while active.
    tprintjob& job() { return *job_; }
    // Ends the job: the pages go to the printer or the file. False when the PDF file could not
    // be given its name (error() says why; nothing is left under the temporary name).
    bool end();
    QString error() const { return error_; }
    // Ends the job without printing: the printer drops it, a PDF file is removed.
    void abort();

  private:
    void restoreName();

    QPrinter* printer_;
    QString target_;     // the PDF file asked for; empty when printing on a printer
    QString temporary_;  // where the PDF is written meanwhile
    QString error_;
    QPainter painter_;
    std::unique_ptr<tprintjob> job_;
};

}  // namespace kodex::output::ui
