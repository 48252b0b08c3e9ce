// kodex-cli export and print.
#include "cli/outputcommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cerrno>

#include "cli/clicommands.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "list/registers.h"
#include "output/export.h"
#include "output/printjob.h"
#include "viewer/amended.h"
#include "viewer/loader.h"
#include "viewer/toc.h"
#include "viewer/viewoptions.h"

namespace kodex::cli {

namespace {

// The resolution of the PDF files printed: a fine printer's.
constexpr int kPdfResolution = 600;

}  // namespace

QString outputCommandsUsage() {
    return QStringLiteral(
        "  export    zapíše soubor exportu celého textu nebo obsahu předpisu\n"
        "            export -d=DIR PŘEDPIS [--date=RRRR-MM-DD | --version=IDN]\n"
        "                   [--part=whole|toc] [--output=SOUBOR]\n"
        "  print     vytiskne celý text předpisu do souboru PDF\n"
        "            print -d=DIR PŘEDPIS [--date=RRRR-MM-DD | --version=IDN] --pdf=SOUBOR\n");
}

// The part value is validated before any session is opened, so a bad --part costs no database
// work.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tactoptions o;
    if (!parseActOptions(arguments, {"--date", "--version", "--part", "--output"}, o, err)) return 2;
    const QString part = o.part.value_or(QStringLiteral("whole"));
    if (part != QStringLiteral("whole") && part != QStringLiteral("toc")) {
        err << "Chyba: část je whole nebo toc\n";
        return 2;
    }
    tactsession session(err);
    // open returns 0 on success or the command's exit code, which is passed on unchanged.
    if (const int code = session.open(o, err); code != 0) return code;
    viewer::txzonerec& zone = session.viewer().zone;
    const output::tpart chosen =
        part == QStringLiteral("toc") ? output::tpart::toc : output::tpart::whole;
    const QByteArray bytes = output::exportBytes(zone, chosen, -1, false, false);
    // Without --output the file goes to the current folder under the name customerFileName builds
    // from the act.
    const QString path =
        o.output ? *o.output
                 : output::customerFileName(QDir::currentPath(), list::registers(), session.act());
    QString error;
    // The error text from writeFileSafely is turned into the export dialog's message, with its CR
    // LF line ends replaced for the terminal.
    if (!output::writeFileSafely(path, bytes, &error)) {
        err << "Chyba: " << output::exportErrorText(error).replace(QStringLiteral("\r\n"), "\n")
            << "\n";
        return 1;
    }
    out << QDir::toNativeSeparators(path) << "\n";
    return 0;
}

// Checks in this order: --pdf is given (2 if not), the application is a GUI one (1, since this is
// not a usage error), then the session opens. main creates a GUI application only when the first
// argument is "print".
int runPrint(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tactoptions o;
    if (!parseActOptions(arguments, {"--date", "--version", "--pdf"}, o, err)) return 2;
    if (!o.pdf || o.pdf->isEmpty()) {
        err << "Chyba: chybí volba --pdf=SOUBOR\n";
        return 2;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "Chyba: tisk potřebuje grafickou aplikaci\n";
        return 1;
    }
    tactsession session(err);
    if (const int code = session.open(o, err); code != 0) return code;
    viewer::txzonerec& zone = session.viewer().zone;

    // The PDF goes to a temporary file beside the target and is renamed when complete.
    const QString target = QFileInfo(*o.pdf).absoluteFilePath();
    // The suffix is added to the full name, so /tmp/a.pdf is first written as /tmp/a.pdf.part in
    // the same folder.
    const QString partial = target + QStringLiteral(".part");
    int pages = 0;
    {
        // The writer lives only in this block, so it is destroyed before the file is moved to its
        // target name.
        QPdfWriter writer(partial);
        writer.setResolution(kPdfResolution);
        // The page is A4 portrait with zero margins on the writer itself.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Kodex - Tisk"));
        writer.setCreator(QStringLiteral("Kodex"));
        QPainter painter;
        // Whatever makes begin fail, the message shown is the system text for EACCES.
        if (!painter.begin(&writer)) {
            err << "Chyba: "
                << output::exportErrorText(output::systemErrorText(EACCES))
                       .replace(QStringLiteral("\r\n"), "\n")
                << "\n";
            QFile::remove(partial);
            return 1;
        }
        output::tprintjob job(writer, painter, viewer::tviewlook::current().font,
                              viewer::tnovelsrule::fromOptions());
        job.setLayoutHooks(output::tprintjob::pictureHooks(session.data()));
        job.printRange(zone, 1, zone.document.textLength() - 1, true);
        painter.end();
        // The page count is read after the painter has ended, once the job has laid out every
        // page.
        pages = job.pageCount();
    }
    // The old target is removed first because QFile::rename does not replace an existing file.
    QFile::remove(target);
    // When the rename fails, the partial file is removed as well, so no ".part" file is left
    // behind.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        err << "Chyba: soubor " << QDir::toNativeSeparators(target) << " nelze zapsat\n";
        return 1;
    }
    out << "stran: " << pages << "\n";
    return 0;
}

}  // namespace kodex::cli
