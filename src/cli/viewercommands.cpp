// kodex-cli show, toc and check: the viewer engine without windows.
#include "cli/viewercommands.h"

#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <optional>

#include "cli/clicommands.h"
#include "cli/streaminteraction.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "core/termination.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/testrun.h"
#include "viewer/loader.h"
#include "viewer/selfcheck.h"
#include "viewer/storedtext.h"
#include "viewer/toc.h"

namespace kodex::cli {

namespace {

using viewer::tviewer;

}  // namespace

// Splits the arguments into startup options, --name=value options whose name is in allowed, and
// positional words that form the act citation, so "12/1998 Sb." may come as two words. Any other
// argument starting with a dash, including an allowed name without "=" such as a bare --date, is
// an unknown option and the call returns false.
bool parseActOptions(const QStringList& arguments, const QStringList& allowed,
                     tactoptions& options, QTextStream& err) {
    for (const QString& arg : arguments) {
        if (isStartupArgument(arg)) {
            options.startup << arg;
            continue;
        }
        // Everything before the first "="; for an argument without "=" the whole argument.
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(QLatin1Char('=')) &&
            allowed.contains(name)) {
            // Everything after the first "=", so further "=" stay in the value; an empty value is
            // still stored.
            const QString value = arg.section(QLatin1Char('='), 1);
            if (name == QStringLiteral("--date")) options.date = value;
            if (name == QStringLiteral("--version")) options.version = value;
            if (name == QStringLiteral("--output")) options.output = value;
            if (name == QStringLiteral("--depth")) options.depth = value;
            if (name == QStringLiteral("--part")) options.part = value;
            if (name == QStringLiteral("--pdf")) options.pdf = value;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            err << "Chyba: neznámá volba " << arg << "\n";
            return false;
        } else {
            options.act << arg;
        }
    }
    return true;
}

// Member order matters: interaction is built before the scope that receives it, and members are
// destroyed in reverse order, so the loader goes before the tabs it was given and before the data
// module whose transaction its context points to. Questions are answered with their default
// button.
struct tactsession::tstate {
    explicit tstate(QTextStream& err)
        : interaction(err, tstreaminteraction::tanswer::defaultButton), scope(interaction) {}
    tstreaminteraction interaction;
    tinteractionscope scope;
    std::unique_ptr<list::Tdata> data;
    viewer::tviewertabs tabs;
    std::unique_ptr<viewer::tloader> loader;
    tviewer* viewer = nullptr;
    qint32 act = 0;
};

// All state lives in tstate, created with the session; nothing is opened until open.
tactsession::tactsession(QTextStream& err) : d_(std::make_unique<tstate>(err)) {}

// Defined here, where tstate is a complete type, as std::unique_ptr needs for its destructor.
tactsession::~tactsession() = default;

// Checks everything that needs no database first, so usage errors return 2 without opening
// anything; later failures return 1, and 0 means viewer() is usable.
int tactsession::open(const tactoptions& options, QTextStream& err) {
    if (options.act.isEmpty()) {
        err << "Chyba: chybí předpis (číslo/rok nebo #identifikátor)\n";
        return 2;
    }
    if (options.date && options.version) {
        err << "Chyba: volby --date a --version nelze použít zároveň\n";
        return 2;
    }
    int day = 0;
    // parseDay returns 0 for an invalid date and has already printed the message.
    if (options.date && (day = parseDay(*options.date, err)) == 0) return 2;
    int idn = 0;
    if (options.version && !parseInteger(*options.version, idn)) {
        err << "Chyba: neplatné IDN " << *options.version << "\n";
        return 2;
    }
    d_->data = openDataModule(options.startup, d_->interaction, err);
    if (!d_->data) return 1;
    const list::tregisters& regs = list::registers();
    // The positional words joined with single spaces form the citation that findAct parses.
    d_->act = findAct(regs, options.act.join(QLatin1Char(' ')), err);
    if (d_->act == 0) return 1;

    viewer::tviewercontext context;
    context.data = &d_->data->tadata;
    context.registers = &regs;
    context.today = d_->data->today;
    context.workingDate = day != 0 ? day : d_->data->today;
    d_->loader = std::make_unique<viewer::tloader>(context, d_->tabs);
    try {
        if (options.version) {
            // The IDN must name a known version of the act found from the citation, else the
            // viewer's not-found error is shown. The version then opens at its own effectiveFrom
            // day, not at the working date.
            const qint32 index = regs.versions.versionIndex(idn);
            if (index < 0 || regs.acts.at(regs.versions.at(index).act).id != d_->act) {
                d_->interaction.error(viewer::kActNotFound);
                return 1;
            }
            d_->viewer = d_->loader->openVersion(idn, -1, viewer::kTabAct, 0,
                                                 regs.versions.at(index).effectiveFrom);
        } else {
            // Without --version the act opens at the working date, which is --date or today.
            d_->viewer =
                d_->loader->openActAtDate(d_->act, viewer::kTabAct, 0, context.workingDate);
        }
    } catch (const db::Error& e) {
        d_->interaction.error(e.message());
        return 1;
    }
    // A null viewer without an exception also ends with 1.
    return d_->viewer != nullptr ? 0 : 1;
}

// Valid only after open returned 0; before that the pointer is null.
tviewer& tactsession::viewer() { return *d_->viewer; }

qint32 tactsession::act() const { return d_->act; }

db::Transaction& tactsession::data() { return d_->data->tadata; }

namespace {

// Truncates an existing file; a short write or a failed flush counts as a failure just like a
// failed open, and the message carries QFile's error string.
bool writeFile(const QString& path, const QByteArray& bytes, QTextStream& err) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        err << "Chyba: soubor " << QDir::toNativeSeparators(path)
            << " nelze zapsat: " << file.errorString() << "\n";
        return false;
    }
    return true;
}

// The progress of the self-check on the error stream: on a terminal one line that is
// rewritten as the step advances, elsewhere a line at the start of each step and one at every
// tenth of it, so that a log stays short.
class terrorprogress : public tprogress {
  public:
    // The mode is fixed once, by whether standard error is a terminal.
    explicit terrorprogress(QTextStream& err) : err_(err), terminal_(::isatty(STDERR_FILENO)) {}

    // A maximum below 1 is raised to 1 so set never divides by zero; shown_ is reset so the 0 % of
    // the new step is always printed.
    void show(int maximum, const QString& text) override {
        maximum_ = std::max(maximum, 1);
        text_ = text;
        shown_ = -1;
        set(0);
    }
    void set(int position) override {
        position_ = position;
        // The position is clamped to 0..maximum_ and multiplied in 64 bits: 7 of 20 gives 35,
        // shown as 35 on a terminal and as 30 elsewhere.
        const int percent = int(qint64(std::clamp(position, 0, maximum_)) * 100 / maximum_);
        const int shown = terminal_ ? percent : percent / 10 * 10;
        // Nothing is printed unless the shown value changes.
        if (shown == shown_) return;
        shown_ = shown;
        if (terminal_)
            err_ << "\r" << text_ << " ... " << shown << " %";
        else
            err_ << text_ << " ... " << shown << " %\n";
        err_.flush();
    }
    // Advances by one; positions beyond the maximum show as 100 %.
    void step() override { set(position_ + 1); }
    // Ends the rewritten terminal line with a newline only if something was printed for the step.
    void hide() override {
        if (terminal_ && shown_ >= 0) err_ << "\n";
        err_.flush();
        shown_ = -1;
    }

  private:
    QTextStream& err_;
    bool terminal_;
    QString text_;
    int maximum_ = 1;
    int position_ = 0;
    int shown_ = -1;
};

}  // namespace

// Resolves "#id" or "number/year [periodical]" to an act id; 0 means not found, malformed or
// ambiguous, with the reason already printed on err.
qint32 findAct(const list::tregisters& regs, const QString& named, QTextStream& err) {
    const QString text = named.trimmed();
    if (text.startsWith(QLatin1Char('#'))) {
        int id = 0;
        // The text after "#" must be an integer that the registers know as an act id.
        if (parseInteger(text.mid(1), id) && regs.acts.find(id) != nullptr) return id;
        err << "Chyba: Předpis nebyl nalezen\n";
        return 0;
    }
    // Example: "12 / 1998 Sb." gives number 12, year 1998 and periodical "Sb."; the periodical
    // part may be empty.
    static const QRegularExpression citation(QStringLiteral(R"(^(\d+)\s*/\s*(\d+)\s*(.*)$)"));
    const QRegularExpressionMatch match = citation.match(text);
    if (!match.hasMatch()) {
        err << "Chyba: předpis se zadává jako číslo/rok (např. 12/1998 Sb.) nebo #identifikátor\n";
        return 0;
    }
    const int number = match.captured(1).toInt();
    const int year = match.captured(2).toInt();
    const QString periodical = match.captured(3).trimmed();
    std::vector<qint32> found;
    for (qint32 i = 0; i < regs.acts.count(); ++i) {
        const list::tregulation& act = regs.acts.at(i);
        // Only acts with text are candidates; an empty periodical accepts every periodical,
        // otherwise the abbreviation must match ignoring case.
        if (act.number != number || act.year != year || !act.hasText) continue;
        if (!periodical.isEmpty() &&
            act.periodicalAbbreviation.compare(periodical, Qt::CaseInsensitive) != 0)
            continue;
        found.push_back(act.id);
    }
    if (found.empty()) {
        err << "Chyba: Předpis nebyl nalezen\n";
        return 0;
    }
    // Several acts share the number and year: their labels are listed so the call can be repeated
    // with the abbreviation.
    if (found.size() > 1) {
        err << "Chyba: číslo " << number << "/" << year
            << " má více předpisů; uveďte zkratku periodika:\n";
        for (const qint32 id : found) err << "  " << regs.acts.actLabel(id, true) << "\n";
        return 0;
    }
    return found.front();
}

// Accepts only the yyyy-MM-dd form; returns the program's day number, or 0 with a message for an
// invalid date.
int parseDay(const QString& text, QTextStream& err) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        err << "Chyba: neplatné datum " << text << " (očekává se RRRR-MM-DD).\n";
        return 0;
    }
    return dayNumber(date);
}

QString viewerCommandsUsage() {
    return QStringLiteral(
        "Předpis (příkazy show a toc):\n"
        "  PŘEDPIS            \"číslo/rok\", případně se zkratkou periodika (\"12/1998 Sb.\"),\n"
        "                     nebo \"#\" a identifikátor předpisu (\"#125\")\n"
        "\n"
        "Volby příkazů show a toc:\n"
        "  -d=SLOŽKA          složka s daty (PREDPISY.FDB); bez ní složka programu\n"
        "  --date=RRRR-MM-DD  znění platné k tomuto dni (pracovní datum); bez něj dnešní den.\n"
        "                     Není-li předpis k tomuto dni účinný, program se ptá, zda jej\n"
        "                     zobrazit k jinému dni; příkaz odpovídá výchozí odpovědí Ano:\n"
        "                     zrušený předpis ukáže k poslednímu dni účinnosti, předpis dosud\n"
        "                     neúčinný ke dni nabytí účinnosti, a pro symbolické datum\n"
        "                     (od 1.1.2100) znění platné dnes. Nemá-li předpis k takovému\n"
        "                     dni žádné znění, skončí chybou „Předpis nebyl nalezen“.\n"
        "  --version=IDN      znění s identifikátorem změny IDN (místo --date)\n"
        "  --output=SOUBOR    (show) zapíše text do souboru v kódování CP1250 s CR LF;\n"
        "                     bez něj text v UTF-8 na standardní výstup\n"
        "  --depth=N          (toc) podrobnost obsahu 1 až 9; výchozí 6\n"
        "\n"
        "Volby příkazu check:\n"
        "  -d=SLOŽKA          složka s daty (PREDPISY.FDB); bez ní složka programu\n"
        "  --output=SOUBOR    zapíše protokol do souboru; bez něj na standardní výstup\n"
        "Průběh kontroly jde na standardní chybový výstup. Signál SIGINT (Ctrl+C) nebo SIGTERM\n"
        "kontrolu ukončí; protokol pak uvede, že byla přerušena.\n"
        "Návratová hodnota příkazu check:\n"
        "  0  data prošla všemi kontrolami\n"
        "  1  kontroly zapsaly do protokolu nálezy (chybějící názvy, nevybavené odkazy,\n"
        "     znění, která nelze otevřít, výjimky); statistika využití nálezem není\n"
        "  2  kontrolu nebylo možné provést (např. chybí databáze) nebo byla přerušena\n");
}

// With --output the text is written as the bytes of viewer::encodeText, keeping CR LF; on standard
// output CR LF becomes LF.
int runShow(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tactoptions options;
    if (!parseActOptions(arguments, {"--date", "--version", "--output"}, options, err)) return 2;
    tactsession session(err);
    if (const int code = session.open(options, err); code != 0) return code;
    const QString text = session.viewer().zone.wholeText();
    if (options.output) return writeFile(*options.output, viewer::encodeText(text), err) ? 0 : 1;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out << plain;
    return 0;
}

// The depth is checked before the session opens; the table of contents is rebuilt at that depth
// and each row is indented two spaces per level below the first, so a provision at depth 3 gets
// four spaces.
int runToc(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    tactoptions options;
    if (!parseActOptions(arguments, {"--date", "--version", "--depth"}, options, err)) return 2;
    int depth = viewer::kDefaultTocDepth;
    if (options.depth && (!parseInteger(*options.depth, depth) || depth < 1 || depth > 9)) {
        err << "Chyba: podrobnost obsahu je číslo 1 až 9\n";
        return 2;
    }
    tactsession session(err);
    if (const int code = session.open(options, err); code != 0) return code;
    viewer::txzonerec& zone = session.viewer().zone;
    zone.tocDepth = depth;
    viewer::rebuildToc(zone);
    // tocRows holds indices into provisions.
    for (qint32 row = 0; row < static_cast<qint32>(zone.tocRows.size()); ++row) {
        const viewer::tprovision& p =
            zone.provisions[static_cast<size_t>(zone.tocRows[static_cast<size_t>(row)])];
        out << QString(2 * std::max(0, p.depth - 1), QLatin1Char(' '))
            << viewer::tocRowText(zone, row, false) << "\n";
    }
    return 0;
}

// Every failure to run, usage errors included, returns the value of tselfcheckstatus::notRun;
// otherwise the check's own status is the exit code.
int runCheck(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const int couldNotRun = int(list::tselfcheckstatus::notRun);
    tactoptions options;
    if (!parseActOptions(arguments, {"--output"}, options, err)) return couldNotRun;
    // check takes no act, so any positional word is refused.
    if (!options.act.isEmpty()) {
        err << "Chyba: neznámý argument " << options.act.first() << "\n";
        return couldNotRun;
    }
    // Requests reach this only when main has blocked the signals; otherwise they end the
    // process as they always do.
    tterminationsignals termination;
    // Without a file the protocol is written to a private temporary file first: the protocol
    // writer flushes every line to a file, and the whole of it then goes to the output.
    std::unique_ptr<QTemporaryFile> temporary;
    // The protocol's file: the --output path, or the temporary file.
    QString path;
    if (options.output) {
        path = *options.output;
    } else {
        temporary = std::make_unique<QTemporaryFile>();
        if (!temporary->open()) {
            err << "Chyba: dočasný soubor nelze vytvořit: " << temporary->errorString() << "\n";
            return couldNotRun;
        }
        path = temporary->fileName();
    }
    list::tselfcheckresult result;
    try {
        // Any exception while creating the protocol, opening the module or checking returns
        // notRun.
        tprotocol protocol(path, now());
        tprotocolinteraction interaction(protocol);
        tinteractionscope scope(interaction);
        std::unique_ptr<list::Tdata> data = openDataModule(options.startup, interaction, err);
        // Without a data module no check runs; if a termination signal is pending, the protocol
        // records the interruption instead.
        if (data) {
            list::tselfcheckcontext context;
            context.data = &data->tadata;
            context.registers = &list::registers();
            context.today = data->today;
            context.protocol = &protocol;
            context.counters = &usageCounters();
            terrorprogress progress(err);
            list::tselfcheckhooks hooks;
            hooks.progress = &progress;
            // Polled by the check, so a termination signal stops it and is recorded in the result.
            hooks.stopRequested = [&termination] { return termination.poll(); };
            result = list::runSelfCheck(viewer::selfCheckSteps(), context, hooks);
        } else if (const int signal = termination.poll(); signal != 0) {
            list::writeInterruption(protocol, signal);
        }
        // Closed before the temporary file is read back below, so its last lines are included.
        protocol.close(now());
    } catch (const std::exception& e) {
        err << "Chyba: " << QString::fromUtf8(e.what()) << "\n";
        return couldNotRun;
    }
    if (temporary) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "Chyba: protokol nelze přečíst: " << file.errorString() << "\n";
            return couldNotRun;
        }
        // The protocol is read back as UTF-8 and copied to the output as a whole.
        out << QString::fromUtf8(file.readAll());
    }
    if (result.signal != 0)
        err << "Kontrola přerušena signálem " << signalName(result.signal) << ".\n";
    // The check's status becomes the exit code; if no module could be opened, result keeps its
    // default-constructed value.
    return int(result.status);
}

}  // namespace kodex::cli
