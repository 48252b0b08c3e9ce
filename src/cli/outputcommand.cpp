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
#include <memory>
#include <optional>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "cli/viewercommands.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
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

struct toutputoptions {
    QStringList startup;
    QStringList act;
    std::optional<QString> date, version, part, output, pdf;
};

bool parse(const QStringList& arguments, const QStringList& allowed, toutputoptions& o,
           QTextStream& err) {
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            o.startup << arg;
            continue;
        }
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(QLatin1Char('=')) &&
            allowed.contains(name)) {
            const QString value = arg.section(QLatin1Char('='), 1);
            if (name == QStringLiteral("--date")) o.date = value;
            if (name == QStringLiteral("--version")) o.version = value;
            if (name == QStringLiteral("--part")) o.part = value;
            if (name == QStringLiteral("--output")) o.output = value;
            if (name == QStringLiteral("--pdf")) o.pdf = value;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else {
            o.act << arg;
        }
    }
    return true;
}

// The data module and the act version of one command.
class toutputsession {
  public:
    explicit toutputsession(QTextStream& err)
        : interaction_(err, tstreaminteraction::tanswer::defaultButton), scope_(interaction_) {}

    int open(const toutputoptions& o, QTextStream& err) {
        if (o.act.isEmpty()) {
            err << "Chyba: chybí předpis (číslo/rok nebo #identifikátor)\n";
            return 2;
        }
        if (o.date && o.version) {
            err << "Chyba: volby --date a --version nelze použít zároveň\n";
            return 2;
        }
        int day = 0;
        if (o.date && (day = parseDay(*o.date, err)) == 0) return 2;
        int idn = 0;
        if (o.version && !parseInteger(*o.version, idn)) {
            err << "Chyba: neplatné IDN " << *o.version << "\n";
            return 2;
        }
        data_ = openDataModule(o.startup, interaction_, err);
        if (!data_) return 1;
        const list::tregisters& regs = list::registers();
        act_ = findAct(regs, o.act.join(QLatin1Char(' ')), err);
        if (act_ == 0) return 1;
        viewer::tviewercontext context;
        context.data = &data_->tadata;
        context.registers = &regs;
        context.today = data_->today;
        context.workingDate = day != 0 ? day : data_->today;
        loader_ = std::make_unique<viewer::tloader>(context, tabs_);
        try {
            if (o.version) {
                const qint32 index = regs.versions.versionIndex(idn);
                if (index < 0 || regs.acts.at(regs.versions.at(index).act).id != act_) {
                    interaction_.error(viewer::kActNotFound);
                    return 1;
                }
                viewer_ = loader_->openVersion(idn, -1, viewer::kTabAct, 0,
                                               regs.versions.at(index).effectiveFrom);
            } else {
                viewer_ = loader_->openActAtDate(act_, viewer::kTabAct, 0, context.workingDate);
            }
        } catch (const db::Error& e) {
            interaction_.error(e.message());
            return 1;
        }
        return viewer_ != nullptr ? 0 : 1;
    }

    viewer::tviewer& viewer() { return *viewer_; }
    qint32 act() const { return act_; }
    db::Transaction& data() { return data_->tadata; }

  private:
    tstreaminteraction interaction_;
    tinteractionscope scope_;
    std::unique_ptr<list::Tdata> data_;
    viewer::tviewertabs tabs_;
    std::unique_ptr<viewer::tloader> loader_;
    viewer::tviewer* viewer_ = nullptr;
    qint32 act_ = 0;
};

}  // namespace

QString outputCommandsUsage() {
    return QStringLiteral(
        "  export    zapíše soubor exportu celého textu nebo obsahu předpisu\n"
        "            export -d=DIR PŘEDPIS [--date=RRRR-MM-DD | --version=IDN]\n"
        "                   [--part=whole|toc] [--output=SOUBOR]\n"
        "  print     vytiskne celý text předpisu do souboru PDF\n"
        "            print -d=DIR PŘEDPIS [--date=RRRR-MM-DD | --version=IDN] --pdf=SOUBOR\n");
}

int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    toutputoptions o;
    if (!parse(arguments, {"--date", "--version", "--part", "--output"}, o, err)) return 2;
    const QString part = o.part.value_or(QStringLiteral("whole"));
    if (part != QStringLiteral("whole") && part != QStringLiteral("toc")) {
        err << "Chyba: část je whole nebo toc\n";
        return 2;
    }
    toutputsession session(err);
    if (const int code = session.open(o, err); code != 0) return code;
    viewer::txzonerec& zone = session.viewer().zone;
    const output::tpart chosen =
        part == QStringLiteral("toc") ? output::tpart::toc : output::tpart::whole;
    const QByteArray bytes = output::exportBytes(zone, chosen, -1, false, false);
    const QString path =
        o.output ? *o.output
                 : output::customerFileName(QDir::currentPath(), list::registers(), session.act());
    QString error;
    if (!output::writeFileSafely(path, bytes, &error)) {
        err << "Chyba: " << output::exportErrorText(error).replace(QStringLiteral("\r\n"), "\n")
            << "\n";
        return 1;
    }
    out << QDir::toNativeSeparators(path) << "\n";
    return 0;
}

int runPrint(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    toutputoptions o;
    if (!parse(arguments, {"--date", "--version", "--pdf"}, o, err)) return 2;
    if (!o.pdf || o.pdf->isEmpty()) {
        err << "Chyba: chybí volba --pdf=SOUBOR\n";
        return 2;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "Chyba: tisk potřebuje grafickou aplikaci\n";
        return 1;
    }
    toutputsession session(err);
    if (const int code = session.open(o, err); code != 0) return code;
    viewer::txzonerec& zone = session.viewer().zone;

    // The PDF goes to a temporary file beside the target and is renamed when complete.
    const QString target = QFileInfo(*o.pdf).absoluteFilePath();
    const QString partial = target + QStringLiteral(".part");
    int pages = 0;
    {
        QPdfWriter writer(partial);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Kodex - Tisk"));
        writer.setCreator(QStringLiteral("Kodex"));
        QPainter painter;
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
        pages = job.pageCount();
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        err << "Chyba: soubor " << QDir::toNativeSeparators(target) << " nelze zapsat\n";
        return 1;
    }
    out << "stran: " << pages << "\n";
    return 0;
}

}  // namespace kodex::cli
