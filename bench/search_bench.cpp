// Word search benchmark: the time and peak memory of the search engine from the query to the
// final array over every act of a synthetic collection (all grammatical forms, the working date
// of the data), for a very frequent word, a rare word, a two-word group and a three-word group,
// beside two peers over the same decoded provision texts of the same versions: SQLite FTS5
// (the forms our dictionary gives for each word OR-ed, NEAR for groups) and a plain scan of the
// texts with the search's own tokenizer.
//
//   bench_search [--acts=25000] [--seed=1] [--data=FOLDER] [--runs=3]
//
// FOLDER holds PREDPISY.FDB (generated there when missing). The peers' inputs (the FTS5 index
// and the file of decoded texts) are built once beside it in FOLDER/search-peers and reported,
// not counted; so is our own search index (searchindex.h), beside the database. Our engine is
// measured with its own index (the first line of each query) and over the publisher's lists
// alone (the second). Each measurement runs in a child process of its own; the peak is the kernel's
// high-water mark, reset right before the measured work, less the resident size at that moment.
// With KODEX_BENCH_SPLIT set, our engine's children also print the time of building the scope.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>

#include "benchsupport.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "search/engine.h"
#include "search/searchindex.h"
#include "search/wordtokens.h"
#include "viewer/storedtext.h"
#include "viewerbench.h"

using namespace kodex;

namespace {

constexpr int kQueries = 4;
const char* const kQueryNames[kQueries] = {"frequent word", "rare word", "two-word group",
                                           "three-word group"};
// FTS5 counts tokens between the phrases of NEAR; 15 characters hold about two words.
constexpr int kNearTokens = 2;

QString peersFolder(const QString& folder) { return folder + QStringLiteral("/search-peers"); }

// The working date of the data: its release date, else today.
qint32 workingDay(const list::Tdata& data) {
    return data.release.present && data.release.date > 0 ? data.release.date : data.today;
}

// The engine with the benchmark's options: every act, all forms, otherwise as initially.
search::tsearchengine makeEngine(list::Tdata& data) {
    search::tsearchengine engine(data.tadata, list::registers());
    engine.options.scope = search::scopeAll;
    return engine;
}

// The four queries, chosen the same way by every process: the word with the longest list, a
// word with 3 to 6 entries, and the first two and three words of a provision of the last act
// in force that are all indexed and at least four letters long.
QStringList chooseQueries(list::Tdata& data, const std::vector<search::tintervals>& intervals) {
    db::Statement st(data.tadata);
    st.execute(QStringLiteral(
        "select first 1 SLOVO from VYSKYTY where char_length(SLOVO) >= 4 and SLOVO similar to "
        "'[A-Z]+' order by POCET desc"));
    QStringList queries;
    queries << (st.next() ? st.getString(0) : QString());
    st.close();
    st.execute(QStringLiteral(
        "select first 1 SLOVO from VYSKYTY where POCET between 3 and 6 and char_length(SLOVO) "
        "> 5 and SLOVO similar to '[A-Z]+' order by ID"));
    queries << (st.next() ? st.getString(0) : QString());
    st.close();
    QStringList words;
    st.prepare(QStringLiteral(
        "select U.TEXT from HLADINY H, USTANOVENI U where H.ID=:IDH and H.USTANOVENI=U.ID"));
    for (auto in = intervals.rbegin(); in != intervals.rend() && words.size() < 3; ++in) {
        for (qint32 level = in->first; level <= in->last && words.size() < 3; ++level) {
            st.setInt(QStringLiteral("IDH"), level);
            st.execute();
            const QString text = st.next() ? viewer::decodeStoredText(st.getBlob(0)) : QString();
            st.close();
            words.clear();
            search::WordScanner scanner(text);
            while (words.size() < 3 && scanner.next()) {
                const QString word = scanner.word().toString();
                if (word.size() >= 4 &&
                    std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
                    words << word;
                else
                    words.clear();
            }
        }
    }
    queries << words.mid(0, 2).join(u' ') << words.join(u' ');
    return queries;
}

// The indexed forms our dictionary gives for a word (itself when it has none).
QStringList formsOf(list::Tdata& data, const QString& word) {
    db::Statement st(data.tadata);
    st.prepare(QStringLiteral(
        "select distinct V.SLOVO from SLOVNIK S, SLOVNIK T, VYSKYTY V where S.SLOVO=:SLOVO and "
        "S.ZAKLAD=T.ZAKLAD and T.SLOVO=V.SLOVO"));
    st.setString(QStringLiteral("SLOVO"), search::wordKey(word));
    st.execute();
    QStringList forms;
    while (st.next()) forms << st.getString(0);
    if (forms.isEmpty()) forms << search::wordKey(word);
    return forms;
}

// The FTS5 query of a word group: one word as its forms OR-ed, a group as NEAR over every
// combination of forms.
QString ftsQuery(const std::vector<QStringList>& forms) {
    const auto quoted = [](const QString& w) { return u'"' + w + u'"'; };
    if (forms.size() == 1) {
        QStringList terms;
        for (const QString& f : forms[0]) terms << quoted(f);
        return terms.join(QStringLiteral(" OR "));
    }
    QStringList combos{QString()};
    for (const QStringList& word : forms) {
        QStringList next;
        for (const QString& prefix : combos)
            for (const QString& f : word)
                next << (prefix.isEmpty() ? quoted(f) : prefix + u' ' + quoted(f));
        combos = next;
    }
    QStringList nears;
    for (const QString& c : combos) nears << QStringLiteral("NEAR(%1, %2)").arg(c).arg(kNearTokens);
    return nears.join(QStringLiteral(" OR "));
}

// Writes the decoded texts of the searched versions (level and text) for the scan, and the FTS5
// index over them; returns the seconds taken by each and the number of texts.
void buildPeers(const QString& folder) {
    const QString peers = peersFolder(folder);
    if (QFileInfo::exists(peers + QStringLiteral("/done"))) return;
    QDir(peers).removeRecursively();
    QDir().mkpath(peers);
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) std::exit(1);
    list::Tdata& data = viewerData.data();
    search::tsearchengine engine = makeEngine(data);
    search::tscopecontext context;
    context.workingDay = workingDay(data);
    engine.buildScope(context);

    QElapsedTimer timer;
    timer.start();
    QFile file(peers + QStringLiteral("/texts.bin"));
    if (!file.open(QIODevice::WriteOnly)) std::exit(1);
    QDataStream out(&file);
    sqlite3* db = nullptr;
    sqlite3_open(qPrintable(peers + QStringLiteral("/fts.sqlite")), &db);
    sqlite3_exec(db,
                 "pragma journal_mode=off; pragma synchronous=off; create virtual table T using "
                 "fts5(TEXT, tokenize='unicode61 remove_diacritics 0'); begin;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into T(rowid, TEXT) values(?, ?)", -1, &insert, nullptr);
    db::Statement st(data.tadata);
    st.prepare(QStringLiteral(
        "select H.ID, U.TEXT from HLADINY H, USTANOVENI U where H.ID between :F and :L and "
        "H.USTANOVENI=U.ID"));
    qint64 texts = 0;
    double scanSeconds = 0;
    QElapsedTimer fts;
    double ftsSeconds = 0;
    for (const search::tintervals& in : engine.intervals()) {
        st.setInt(QStringLiteral("F"), in.first);
        st.setInt(QStringLiteral("L"), in.last);
        st.execute();
        while (st.next()) {
            const qint32 level = qint32(st.getInt(0));
            const QString text = viewer::decodeStoredText(st.getBlob(1));
            out << level << text;
            fts.start();
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_int(insert, 1, level);
            sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            ftsSeconds += fts.nsecsElapsed() / 1e9;
            ++texts;
        }
    }
    sqlite3_finalize(insert);
    fts.start();
    sqlite3_exec(db, "commit; insert into T(T) values('optimize');", nullptr, nullptr, nullptr);
    ftsSeconds += fts.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    file.close();
    scanSeconds = timer.nsecsElapsed() / 1e9 - ftsSeconds;
    QFile done(peers + QStringLiteral("/done"));
    done.open(QIODevice::WriteOnly);
    std::printf(
        "peers: %lld texts of %zu versions; texts read and written in %.1f s, FTS5 index "
        "built in %.1f s (%.0f MB)\n",
        static_cast<long long>(texts), engine.intervals().size(), scanSeconds, ftsSeconds,
        QFileInfo(peers + QStringLiteral("/fts.sqlite")).size() / 1048576.0);
}

// Builds our own search index beside the database when it has none valid for it, and reports
// its build time and size.
void buildOwnIndex(const QString& folder) {
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) std::exit(1);
    list::Tdata& data = viewerData.data();
    const QString location = data.ddata.location();
    if (search::openSearchIndex(data.tadata, location)) return;
    const search::tindexbuildsummary summary = search::buildSearchIndex(
        data.tadata, list::registers(), workingDay(data),
        search::searchIndexPath(location, search::databaseStamp(data.tadata)));
    if (!summary.written) {
        std::fprintf(stderr, "%s\n", qPrintable(summary.failure));
        std::exit(1);
    }
    std::printf("own index: %d versions, %lld words, %lld entries; built in %.1f s (%.1f MB)\n",
                summary.versions, static_cast<long long>(summary.words),
                static_cast<long long>(summary.entries), summary.seconds,
                summary.bytes / 1048576.0);
}

// Child: our engine, with its own index or (old) over the publisher's lists only. Prints
// "<us> <kB> <groups> <occurrences>".
int measureOurs(const QString& folder, int query, bool ownIndex) {
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) return 1;
    list::Tdata& data = viewerData.data();
    search::tsearchengine engine = makeEngine(data);
    if (ownIndex) {
        engine.index = search::openSearchIndex(data.tadata, data.ddata.location());
        if (!engine.index) {
            std::fprintf(stderr, "no valid own index\n");
            return 1;
        }
    }
    search::tscopecontext context;
    context.workingDay = workingDay(data);
    engine.buildScope(context);
    const QStringList queries = chooseQueries(data, engine.intervals());
    // The measured search is not the first of the process: one search of a word that is not in
    // the index has loaded the tables' metadata and prepared the statements, as any earlier
    // search of a running program would have.
    engine.queries[0] = QStringLiteral("QQQQQQ");
    engine.run();
    engine.queries[0] = queries[query];
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    engine.buildScope(context);
    const qint64 scopeMicros = timer.nsecsElapsed() / 1000;
    engine.run();
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (qEnvironmentVariableIsSet("KODEX_BENCH_SPLIT"))
        std::fprintf(stderr, "scope %lld us\n", static_cast<long long>(scopeMicros));
    std::printf("%lld %ld %d %zu %s\n", static_cast<long long>(micros),
                bench::statusKilobytes("VmHWM:") - base, engine.groupCount(),
                engine.result().size(), qPrintable(QString(queries[query]).replace(u' ', u'_')));
    return 0;
}

// The forms of every word of query number query, as the peers search them: what the
// dictionary gives for each word. False when the data module cannot open folder.
bool queryWordForms(const QString& folder, int query, std::vector<QStringList>& forms) {
    bench::tviewerdata viewerData(folder);
    if (!viewerData.create()) return false;
    list::Tdata& data = viewerData.data();
    search::tsearchengine engine = makeEngine(data);
    search::tscopecontext context;
    context.workingDay = workingDay(data);
    engine.buildScope(context);
    for (const QString& word : search::groupWords(chooseQueries(data, engine.intervals())[query]))
        forms.push_back(formsOf(data, word));
    return true;
}

// Child: FTS5. Prints "<us> <kB> <matching texts>".
int measureFts(const QString& folder, int query) {
    std::vector<QStringList> forms;
    if (!queryWordForms(folder, query, forms)) return 1;
    const QByteArray match = ftsQuery(forms).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(qPrintable(peersFolder(folder) + QStringLiteral("/fts.sqlite")), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    // Likewise one query before the measured one loads the schema.
    sqlite3_exec(db, "select rowid from T where T match '\"QQQQQQ\"'", nullptr, nullptr, nullptr);
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "select rowid from T where T match ?", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_STATIC);
    qint64 rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) ++rows;
    sqlite3_finalize(select);
    const qint64 micros = timer.nsecsElapsed() / 1000;
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "FTS5: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_close(db);
    std::printf("%lld %ld %lld\n", static_cast<long long>(micros),
                bench::statusKilobytes("VmHWM:") - base, static_cast<long long>(rows));
    return 0;
}

// Child: a plain scan of the decoded texts (read into memory first, not counted) with the
// search's tokenizer, keeping occurrences of any form and, for a group, the places where every
// word follows the previous one within 15 characters. Prints "<us> <kB> <hits>".
int measureScan(const QString& folder, int query) {
    std::vector<QSet<QString>> forms;
    {
        std::vector<QStringList> lists;
        if (!queryWordForms(folder, query, lists)) return 1;
        for (const QStringList& list : lists) forms.emplace_back(list.begin(), list.end());
    }
    QFile file(peersFolder(folder) + QStringLiteral("/texts.bin"));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    QDataStream in(&file);
    std::vector<QString> texts;
    while (!in.atEnd()) {
        qint32 level;
        QString text;
        in >> level >> text;
        texts.push_back(std::move(text));
    }
    const long base = bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    qint64 hits = 0;
    const size_t n = forms.size();
    for (const QString& text : texts) {
        search::WordScanner scanner(text);
        size_t matched = 0;
        qsizetype end = 0;
        while (scanner.next()) {
            const QString key = search::wordKey(scanner.word());
            if (matched > 0 && scanner.start() - end > 15) matched = 0;
            if (forms[matched].contains(key)) {
                end = scanner.start() + scanner.length();
                if (++matched == n) {
                    ++hits;
                    matched = 0;
                }
            } else if (matched > 0 && forms[0].contains(key)) {
                end = scanner.start() + scanner.length();
                matched = n == 1 ? 0 : 1;
                if (n == 1) ++hits;
            }
        }
    }
    const qint64 micros = timer.nsecsElapsed() / 1000;
    std::printf("%lld %ld %lld\n", static_cast<long long>(micros),
                bench::statusKilobytes("VmHWM:") - base, static_cast<long long>(hits));
    return 0;
}

QStringList modes() {
    QStringList list;
    for (const char* peer : {"ours", "old", "fts", "scan"})
        for (int q = 0; q < kQueries; ++q)
            list << QStringLiteral("--measure=%1:%2").arg(peer).arg(q);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::toptions o = bench::parseOptions(app.arguments().mid(1), QStringLiteral("acts"),
                                                  25000, 3, modes(), QStringLiteral("%1"));
    try {
        if (!o.mode.isEmpty()) {
            const QString spec = o.mode.section(u'=', 1);
            const QString peer = spec.section(u':', 0, 0);
            const int query = spec.section(u':', 1).toInt();
            if (peer == QStringLiteral("ours")) return measureOurs(o.folder, query, true);
            if (peer == QStringLiteral("old")) return measureOurs(o.folder, query, false);
            if (peer == QStringLiteral("fts")) return measureFts(o.folder, query);
            return measureScan(o.folder, query);
        }
        bench::syntheticCollection(o.folder, o.count, o.seed);
        buildPeers(o.folder);
        buildOwnIndex(o.folder);
        std::printf("%-18s %-28s %12s %10s %12s %10s %12s %10s\n", "query", "words", "ours ms",
                    "ours MB", "FTS5 ms", "FTS5 MB", "scan ms", "scan MB");
        for (int q = 0; q < kQueries; ++q) {
            std::vector<double> times[4];
            long peaks[4] = {0, 0, 0, 0};
            QString words;
            QString counts;
            QString oldCounts;
            for (int run = 0; run < o.runs; ++run) {
                int peer = 0;
                for (const char* name : {"ours", "old", "fts", "scan"}) {
                    const bench::tchildfigures f = bench::runChild(
                        QStringLiteral("--measure=%1:%2").arg(name).arg(q), o.folder);
                    times[peer].push_back(f.ms);
                    peaks[peer] = std::max(peaks[peer], f.kb);
                    if (peer <= 1 && f.rest.size() >= 3) {
                        words = QString::fromUtf8(f.rest[2]).replace(u'_', u' ');
                        (peer == 0 ? counts : oldCounts) =
                            QStringLiteral("groups %1, occurrences %2")
                                .arg(QString::fromUtf8(f.rest[0]), QString::fromUtf8(f.rest[1]));
                    } else if (peer > 1 && !f.rest.isEmpty() && run == 0) {
                        counts += QStringLiteral(", %1 %2").arg(QLatin1String(name),
                                                                QString::fromUtf8(f.rest[0]));
                    }
                    ++peer;
                }
            }
            std::printf("%-18s %-28s %12.2f %10.1f %12.2f %10.1f %12.1f %10.1f\n", kQueryNames[q],
                        qPrintable(words), bench::median(times[0]), peaks[0] / 1024.0,
                        bench::median(times[2]), peaks[2] / 1024.0, bench::median(times[3]),
                        peaks[3] / 1024.0);
            std::printf("%-18s %-28s %12.2f %10.1f   (publisher's lists only; %s)\n", "", "",
                        bench::median(times[1]), peaks[1] / 1024.0, qPrintable(oldCounts));
            std::printf("%-18s %s\n", "", qPrintable(counts));
            const QByteArray what = QByteArray("search: ") + kQueryNames[q];
            bench::figure(what.constData(), bench::median(times[0]), "ms",
                          {{"publisher's lists only", bench::median(times[1])},
                           {"SQLite FTS5", bench::median(times[2])},
                           {"scan", bench::median(times[3])}});
            if (q == 0)
                bench::figure((what + " peak memory").constData(), peaks[0] / 1024.0, "MiB",
                              {{"publisher's lists only", peaks[1] / 1024.0},
                               {"SQLite FTS5", peaks[2] / 1024.0},
                               {"scan", peaks[3] / 1024.0}});
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
