// kodex-datagen: writes data databases as the publisher would, for development, tests and
// benchmarks. "synth" makes a synthetic collection of any size from a seed, "demo" the small
// hand-written demo collection, "build" a collection from a corpus folder (data/demo holds
// ours). Messages are Czech, like everything the user sees.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <exception>
#include <optional>

#include "core/helpers.h"
#include "datagen/corpusbuild.h"
#include "datagen/demo.h"
#include "datagen/package.h"
#include "datagen/pendingdatabase.h"
#include "datagen/synthetic.h"
#include "datagen/wordtables.h"
#include "db/firebird.h"
#include "search/searchindex.h"
#include "update/archive.h"

namespace {

// Usage text in Czech, kept as a UTF-8 literal and decoded with QString::fromUtf8. main prints it
// to stdout for --help, and to stderr after the message of a UsageError.
const char kUsage[] =
    "Použití:\n"
    "  kodex-datagen synth SLOŽKA [--acts=N] [--seed=S]\n"
    "      Vytvoří ve složce SLOŽKA syntetickou databázi PREDPISY.FDB s N předpisy\n"
    "      (výchozí 25000) ze semínka S (výchozí 1). Existující soubor nahradí, až je\n"
    "      nová databáze hotová.\n"
    "  kodex-datagen demo SLOŽKA\n"
    "      Vytvoří ve složce SLOŽKA ukázkovou databázi PREDPISY.FDB. Existující soubor\n"
    "      nahradí, až je nová databáze hotová.\n"
    "  kodex-datagen build KORPUS SLOŽKA\n"
    "      Sestaví ve složce SLOŽKA databázi PREDPISY.FDB z korpusu ve složce KORPUS\n"
    "      (popis formátu v docs/corpus-format.md). Existující soubor nahradí, až je\n"
    "      nová databáze hotová; chyba v korpusu se vypíše jako soubor:řádek: zpráva.\n"
    "  kodex-datagen package STARÝ NOVÝ SLOŽKA [--parts=N] [--program=SLOŽKA\n"
    "        --key=KLÍČ.pem --program-version=A.B.C.D]\n"
    "      Porovná dva stavy korpusu a zapíše do složky SLOŽKA aktualizační balíček\n"
    "      o N částech (výchozí 1): a00.ini, a00_NNN.ini, a00_NNN.FDB, a00_NNN.zip\n"
    "      a celý balíček a00.zip. S --program přidá archiv programu a00_program.zip\n"
    "      se souborem ze SLOŽKY, podepsaný soukromým klíčem Ed25519 (a00_program.zip.sig).\n"
    "  kodex-datagen --help\n"
    "      Vypíše tuto nápovědu.\n";

// Wrong arguments: the message is followed by the usage.
struct UsageError {
    // Printed on its own line, then a blank line and the usage; main then exits with code 2.
    QString message;
};

// The function-local static gives one stream over stderr for the whole run. Every write through it
// ends in Qt::flush, so progress and errors show at once.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Writes here are not flushed by hand. They leave the buffer when the stream flushes itself or is
// destroyed at exit.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Filled by parse. Options are taken with any command, and those a command does not use are
// ignored (--acts with build, for example). The defaults match the usage text.
struct Options {
    QString command;
    QString corpus;     // build: the corpus folder; package: the old state
    QString newCorpus;  // package: the new state
    int parts = 1;
    kodex::datagen::ProgramOptions program;
    QString folder;
    int acts = 25000;
    quint32 seed = 1;
};

// Reads the number after "name=": for "--acts=300" and name "--acts", mid(7) gives "300". An empty
// value, a non-number or a value outside [low, high] raises a UsageError that quotes the whole
// argument.
qint64 numberOption(const QString& argument, const QString& name, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = argument.mid(name.size() + 1).toLongLong(&ok);
    if (!ok || value < low || value > high)
        throw UsageError{QStringLiteral("Neplatná hodnota volby %1: %2").arg(name, argument)};
    return value;
}

// Positional arguments are taken in order: the command first. build then takes the corpus, and
// package takes the old and then the new corpus. The next positional argument is the target
// folder, and any after it is an error. For "package A B OUT" that gives corpus A, newCorpus B and
// folder OUT; synth and demo send their second argument straight to the folder.
Options parse(const QStringList& arguments) {
    Options options;
    for (const QString& argument : arguments) {
        // --help or -h wins as soon as it is reached, and the arguments after it are not checked.
        // An unknown option before it has already thrown.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.command = QStringLiteral("help");
            return options;
        }
        if (argument.startsWith(QLatin1String("--acts="))) {
            options.acts =
                static_cast<int>(numberOption(argument, QStringLiteral("--acts"), 1, 1000000));
        } else if (argument.startsWith(QLatin1String("--seed="))) {
            options.seed = static_cast<quint32>(
                numberOption(argument, QStringLiteral("--seed"), 0, 0xFFFFFFFFLL));
        } else if (argument.startsWith(QLatin1String("--program="))) {
            // Strips the 10 characters of "--program=". The '=' in the test keeps
            // "--program-version=…" out of this branch, because its tenth character is '-'.
            options.program.folder = argument.mid(10);
        } else if (argument.startsWith(QLatin1String("--key="))) {
            options.program.key = argument.mid(6);
        } else if (argument.startsWith(QLatin1String("--program-version="))) {
            // Strips the 18 characters of "--program-version=".
            options.program.version = argument.mid(18);
        } else if (argument.startsWith(QLatin1String("--parts="))) {
            options.parts =
                static_cast<int>(numberOption(argument, QStringLiteral("--parts"), 1, 999));
        } else if (argument.startsWith(QLatin1String("-"))) {
            throw UsageError{QStringLiteral("Neznámá volba: %1").arg(argument)};
        } else if (options.command.isEmpty()) {
            options.command = argument;
        } else if (options.command == QLatin1String("build") && options.corpus.isEmpty()) {
            options.corpus = argument;
        } else if (options.command == QLatin1String("package") && options.corpus.isEmpty()) {
            options.corpus = argument;
        } else if (options.command == QLatin1String("package") && options.newCorpus.isEmpty()) {
            options.newCorpus = argument;
        } else if (options.folder.isEmpty()) {
            options.folder = argument;
        } else {
            throw UsageError{QStringLiteral("Nadbytečný argument: %1").arg(argument)};
        }
    }
    // The checks run after the loop, so "synth" alone fails on the missing folder. "build X" fails
    // the same way, because X became the corpus.
    if (options.command.isEmpty()) throw UsageError{QStringLiteral("Chybí příkaz.")};
    if (options.command != QLatin1String("synth") && options.command != QLatin1String("demo") &&
        options.command != QLatin1String("build") && options.command != QLatin1String("package"))
        throw UsageError{QStringLiteral("Neznámý příkaz: %1").arg(options.command)};
    if (options.folder.isEmpty()) throw UsageError{QStringLiteral("Chybí cílová složka.")};
    // Only --program is checked for its companions. --key or --program-version given alone is
    // simply ignored by the package build.
    if (!options.program.folder.isEmpty() &&
        (options.program.key.isEmpty() || options.program.version.isEmpty()))
        throw UsageError{QStringLiteral("Volba --program potřebuje --key a --program-version.")};
    return options;
}

// Kodex's own search index beside the new database, as the program would build it when missing.
void writeSearchIndex(const QString& database) {
    // Attaching leaves the user lock file beside the database; the folder is shipped without.
    const QString lock = database + QStringLiteral(".lock");
    // Remembers whether a lock file was there before the index build. Only a lock file that this
    // step created is removed afterwards.
    const bool locked = QFileInfo::exists(lock);
    kodex::search::tindexbuildsummary index;
    try {
        // Only db::Error is turned into a failure message here. Any other exception goes up to
        // main.
        index = kodex::search::buildSearchIndexOf(database, kodex::today());
    } catch (const kodex::db::Error& e) {
        // The database is whole without it: the program reads the publisher's lists.
        index.failure = QStringLiteral("Vyhledávací index nevytvořen: %1").arg(e.message());
    }
    if (!locked) QFile::remove(lock);
    // A failed index is reported on stderr, and the callers still return 0, so the exit code does
    // not change.
    if (!index.written) {
        err() << index.failure << "\n" << Qt::flush;
        return;
    }
    // Seconds and megabytes are shown with one decimal; the size is bytes / 1048576.
    out() << QStringLiteral(
                 "Vyhledávací index zapsán (%1 s): %2 znění, %3 slov s %4 výskyty, %5 MB\n")
                 .arg(index.seconds, 0, 'f', 1)
                 .arg(index.versions)
                 .arg(index.words)
                 .arg(index.entries)
                 .arg(index.bytes / 1048576.0, 0, 'f', 1);
}

// Builds from a corpus; the database replaces the old one only once it is complete.
int runBuild(const Options& options) {
    // The time shown covers the corpus build only. It is read before writeSearchIndex runs.
    QElapsedTimer timer;
    timer.start();
    kodex::datagen::BuildOptions build;
    // A hook for buildCorpus that fills the word tables through the builder it is handed.
    build.wordIndex = [](kodex::datagen::DataBuilder& builder) {
        kodex::datagen::buildWordTables(builder);
    };
    // Errors in the corpus come up as CorpusError, which main prints as file:line: message.
    const auto summary = kodex::datagen::buildCorpus(options.corpus, options.folder, build);
    // The two-argument arg fills %1 and %2 at once; each following single arg fills the next
    // placeholder, %3 to %9.
    out() << QStringLiteral(
                 "Databáze z korpusu %1 zapsána do %2 (%3 s): %4 předpisů, %5 změn, %6 znění, "
                 "%7 hladin, %8 textů ustanovení, %9 odkazů\n")
                 .arg(options.corpus,
                      QDir(options.folder).absoluteFilePath(QStringLiteral("PREDPISY.FDB")))
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                 .arg(summary.acts)
                 .arg(summary.events)
                 .arg(summary.versions)
                 .arg(summary.levels)
                 .arg(summary.texts)
                 .arg(summary.links);
    // The index goes beside the final PREDPISY.FDB, after buildCorpus has put it in place.
    writeSearchIndex(QDir(options.folder).absoluteFilePath(QStringLiteral("PREDPISY.FDB")));
    return 0;
}

// An update package between two states of a corpus.
int runPackage(const Options& options) {
    QElapsedTimer timer;
    timer.start();
    kodex::datagen::ProgramOptions program = options.program;
    // The program's date is today, formatted day.month.year without leading zeros. It ends up in
    // the package description.
    program.date = QDate::currentDate().toString(QStringLiteral("d.M.yyyy"));
    // buildPackage builds both corpora in a temporary folder and compares the two databases.
    const auto summary = kodex::datagen::buildPackage(options.corpus, options.newCorpus,
                                                      options.folder, options.parts, program);
    out() << QStringLiteral(
                 "Aktualizační balíček pro KATNUM %1 zapsán do %2 (%3 s): částí %4, změněných "
                 "řádků %5, slov %6\n")
                 .arg(summary.katnum)
                 .arg(QDir(options.folder).absolutePath())
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                 .arg(summary.parts)
                 .arg(summary.rows)
                 .arg(summary.words);
    return 0;
}

// Synthetic and demo collections: written under a temporary name and renamed when complete,
// so that an interrupted run never leaves a database that looks whole.
int run(const Options& options) {
    // build and package handle the replacement of their output themselves, so only synth and demo
    // go through PendingDatabase below.
    if (options.command == QLatin1String("build")) return runBuild(options);
    if (options.command == QLatin1String("package")) return runPackage(options);
    kodex::datagen::PendingDatabase pending(options.folder);
    const QString path = pending.finalPath();
    QElapsedTimer timer;
    timer.start();
    if (options.command == QLatin1String("demo")) {
        kodex::datagen::generateDemo(pending.temporaryPath());
        // Committing before the message and the index means both refer to the final path, not the
        // temporary one.
        pending.commit();
        out() << QStringLiteral("Ukázková databáze zapsána do %1 (%2 s)\n")
                     .arg(path)
                     .arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        writeSearchIndex(path);
        return 0;
    }
    const auto summary = kodex::datagen::generateSynthetic(
        pending.temporaryPath(), options.seed, options.acts, [](int done, int total) {
            if (done % 5000 == 0 || done == total)
                err() << QStringLiteral("%1 / %2 předpisů\n").arg(done).arg(total) << Qt::flush;
        });
    pending.commit();
    // The word-form count is appended as a separate string with its own %1.
    out() << QStringLiteral(
                 "Syntetická databáze zapsána do %1 (%2 s): %3 předpisů, %4 změn, %5 "
                 "znění, %6 hladin, %7 textů ustanovení, %8 slov s %9 výskyty, ")
                 .arg(path)
                 .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                 .arg(summary.acts)
                 .arg(summary.events)
                 .arg(summary.versions)
                 .arg(summary.levels)
                 .arg(summary.texts)
                 .arg(summary.words)
                 .arg(summary.occurrences)
          << QStringLiteral("%1 tvarů ve slovníku\n").arg(summary.wordForms);
    writeSearchIndex(path);
    return 0;
}

}  // namespace

// Exit codes: 0 on success, 2 for wrong arguments, 1 for any other reported error. Handlers are
// tried in order, so the specific error types are matched before the generic std::exception.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    try {
        // mid(1) drops the program's own name.
        const Options options = parse(app.arguments().mid(1));
        if (options.command == QLatin1String("help")) {
            out() << QString::fromUtf8(kUsage);
            return 0;
        }
        return run(options);
    } catch (const UsageError& e) {
        err() << e.message << "\n\n" << QString::fromUtf8(kUsage) << Qt::flush;
        return 2;
    } catch (const kodex::datagen::PendingDatabaseError& e) {
        err() << e.message() << "\n" << Qt::flush;
        return 1;
    } catch (const kodex::datagen::CorpusError& e) {
        // The corpus error carries its own file:line: message text.
        err() << e.text() << "\n" << Qt::flush;
        return 1;
    } catch (const kodex::db::Error& e) {
        err() << QStringLiteral("Chyba databáze: %1\n").arg(e.message()) << Qt::flush;
        return 1;
    } catch (const kodex::update::ArchiveError& e) {
        err() << e.message() << "\n" << Qt::flush;
        return 1;
    } catch (const std::exception& e) {
        err() << QStringLiteral("Chyba: %1\n").arg(QString::fromLocal8Bit(e.what())) << Qt::flush;
        return 1;
    }
}
