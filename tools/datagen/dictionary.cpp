// Building SLOVNIK from Hunspell's Czech dictionary; see dictionary.h for the rules.
#include "datagen/dictionary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "datagen/builder.h"
#include "datagen/wordindex.h"
#include "platform/cp1250.h"
#include "search/wordtokens.h"

namespace kodex::datagen {

namespace {

// Forms carrying a second suffix are expanded again; Czech needs one more run, the bound only
// guards against a dictionary whose flags would chain without end.
constexpr int kMaxExpansionRuns = 4;

// unmunch prints this line unchanged (it has no flags) before the forms of every stem.
constexpr char kMarker[] = "@@";

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toLocal8Bit().toStdString());
}

struct QByteArrayHash {
    size_t operator()(const QByteArray& bytes) const { return qHash(bytes); }
};

// One run of unmunch: what it printed and, per marker number, the stem it belongs to.
struct Expansion {
    QByteArray output;
    std::vector<int> stemOf;
};

// A stem as the dictionary lists it, and the flag that marks forbidden words.
struct Stems {
    std::vector<QByteArray> entries;  // "word/FLAGS" or "word", UTF-8
    QByteArray forbiddenFlag;
};

QByteArray readFile(const QString& path, const QString& package) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Slovník %1 nelze otevřít (balíček %2).").arg(path, package));
    return file.readAll();
}

Stems readStems(const HunspellFiles& files) {
    Stems stems;
    for (const QByteArray& line : readFile(files.aff, QStringLiteral("hunspell-cs")).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "FORBIDDENWORD") stems.forbiddenFlag = fields[1];
    }
    const QList<QByteArray> lines = readFile(files.dic, QStringLiteral("hunspell-cs")).split('\n');
    // The first line is the number of stems; morphological fields after a blank are not ours.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray entry = lines[i].simplified();
        const qsizetype blank = entry.indexOf(' ');
        if (blank >= 0) entry.truncate(blank);
        if (!entry.isEmpty()) stems.entries.push_back(entry);
    }
    return stems;
}

QByteArray wordOf(const QByteArray& entry) {
    const qsizetype slash = entry.indexOf('/');
    return slash < 0 ? entry : entry.left(slash);
}

QByteArray flagsOf(const QByteArray& entry) {
    const qsizetype slash = entry.indexOf('/');
    return slash < 0 ? QByteArray() : entry.mid(slash + 1);
}

// Runs unmunch over the entries, each after a marker line, and returns what it printed. The
// output (some 60 MB for Czech) is kept in memory: writing it to disk and reading it back costs
// more than the expansion itself.
Expansion expand(const QString& unmunch, const QString& aff, const QString& folder, int run,
                 const std::vector<std::pair<int, QByteArray>>& entries) {
    Expansion expansion;
    const QString dic = QDir(folder).filePath(QStringLiteral("pass%1.dic").arg(run));
    QFile file(dic);
    if (!file.open(QIODevice::WriteOnly)) fail(QStringLiteral("Nelze zapsat soubor %1").arg(dic));
    QByteArray text = QByteArray::number(static_cast<qint64>(entries.size()) * 2) + '\n';
    for (size_t i = 0; i < entries.size(); ++i) {
        text += kMarker + QByteArray::number(static_cast<qint64>(i)) + '\n';
        text += entries[i].second + '\n';
        expansion.stemOf.push_back(entries[i].first);
    }
    if (file.write(text) != text.size()) fail(QStringLiteral("Nelze zapsat soubor %1").arg(dic));
    file.close();

    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(unmunch, {dic, aff});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        fail(QStringLiteral("Program %1 selhal: %2").arg(unmunch, process.errorString()));
    expansion.output = process.readAllStandardOutput();
    return expansion;
}

// Calls visit(stem, line) for every line an expansion printed after a marker.
template <typename Visit>
void forEachLine(const Expansion& expansion, Visit&& visit) {
    const QByteArray& text = expansion.output;
    const QByteArrayView marker(kMarker);
    int stem = -1;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        while (line.endsWith('\r')) line.chop(1);
        if (line.startsWith(marker)) {
            const int index = line.sliced(marker.size()).toInt();
            stem = index >= 0 && index < static_cast<int>(expansion.stemOf.size())
                       ? expansion.stemOf[static_cast<size_t>(index)]
                       : -1;
        } else if (stem >= 0 && !line.isEmpty()) {
            visit(stem, line);
        }
    }
}

bool isChained(QByteArrayView line) { return line.endsWith('|') && line.contains('/'); }

// The stored key of a dictionary word (UTF-8) into key: code page 1250, upper case, one word
// of the tokenizer, short enough for the column. False when any of that fails. Runs over
// millions of forms, hence the hand-made UTF-8 decoding.
bool keyOf(QByteArrayView utf8, int longest, std::string& key) {
    key.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size;) {
        char32_t c = bytes[i];
        int more = 0;
        if (c >= 0xF0) return false;  // beyond the code page in any case
        if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0x80) {
            return false;
        }
        if (i + more >= size && more > 0) return false;
        for (int k = 1; k <= more; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
        i += 1 + more;
        const auto unit = static_cast<char16_t>(c);
        const bool c1 = unit >= 0x80 && unit < 0xA0;
        if (c1 || search::isWordSeparator(unit) || (unit >= 0xD800 && unit < 0xE000)) return false;
        const char byte = storedKeyByte(unit);
        if (byte == '?') return false;  // "?" itself is a separator
        key.push_back(byte);
    }
    return !key.empty() && (longest <= 0 || static_cast<int>(key.size()) <= longest);
}

QByteArray bytesOf(const std::string& key) {
    return QByteArray(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

DictionarySummary buildDictionary(DataBuilder& builder, const std::vector<QByteArray>& words,
                                  const HunspellFiles& files) {
    const QString unmunch = files.unmunch.contains(QLatin1Char('/'))
                                ? files.unmunch
                                : QStandardPaths::findExecutable(files.unmunch);
    if (unmunch.isEmpty())
        fail(QStringLiteral("Program %1 nebyl nalezen (balíček hunspell-tools).")
                 .arg(files.unmunch));
    const Stems stems = readStems(files);

    int longest = 0;
    {
        db::Statement columns(builder.transaction());
        columns.prepare(QStringLiteral("select SLOVO, ZAKLAD from SLOVNIK"));
        longest = std::min(columns.columnCharLength(0), columns.columnCharLength(1));
    }

    QTemporaryDir work;
    if (!work.isValid()) fail(QStringLiteral("Nelze vytvořit dočasnou složku"));

    // Stems and their basic forms; forbidden words are neither stems nor forms.
    std::string key;
    std::vector<std::optional<QByteArray>> bases(stems.entries.size());
    std::unordered_set<QByteArray, QByteArrayHash> forbidden;
    std::vector<std::pair<int, QByteArray>> pending;
    for (size_t i = 0; i < stems.entries.size(); ++i) {
        const QByteArray& entry = stems.entries[i];
        if (!keyOf(wordOf(entry), longest, key)) continue;
        if (!stems.forbiddenFlag.isEmpty() && flagsOf(entry).contains(stems.forbiddenFlag)) {
            forbidden.insert(bytesOf(key));
        } else {
            bases[i] = bytesOf(key);
            pending.emplace_back(static_cast<int>(i), entry);
        }
    }

    std::vector<Expansion> expansions;
    for (int run = 1; run <= kMaxExpansionRuns && !pending.empty(); ++run) {
        expansions.push_back(expand(unmunch, files.aff, work.path(), run, pending));
        pending.clear();
        forEachLine(expansions.back(), [&](int stem, QByteArrayView line) {
            if (isChained(line)) pending.emplace_back(stem, line.chopped(1).toByteArray());
        });
    }

    // A stem joins when one of its forms is a word of the collection.
    std::unordered_map<std::string, bool> corpus;
    for (const QByteArray& word : words) corpus.emplace(word.toStdString(), false);
    std::vector<bool> taken(stems.entries.size(), false);
    for (const Expansion& expansion : expansions) {
        forEachLine(expansion, [&](int stem, QByteArrayView line) {
            if (isChained(line) || !keyOf(line, longest, key)) return;
            const auto found = corpus.find(key);
            if (found == corpus.end() || forbidden.count(bytesOf(key))) return;
            found->second = true;
            taken[static_cast<size_t>(stem)] = true;
        });
    }

    std::vector<std::pair<QByteArray, QByteArray>> rows;  // (basic form, form)
    for (const Expansion& expansion : expansions) {
        forEachLine(expansion, [&](int stem, QByteArrayView line) {
            if (!taken[static_cast<size_t>(stem)] || isChained(line)) return;
            if (keyOf(line, longest, key) && !forbidden.count(bytesOf(key)))
                rows.emplace_back(*bases[static_cast<size_t>(stem)], bytesOf(key));
        });
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    DictionarySummary summary;
    summary.stems = static_cast<int>(std::count(taken.begin(), taken.end(), true));
    for (const auto& [base, form] : rows) builder.addWordForm(fromCp1250(form), fromCp1250(base));
    summary.rows = static_cast<int>(rows.size());
    summary.knownWords = static_cast<int>(
        std::count_if(corpus.begin(), corpus.end(), [](const auto& w) { return w.second; }));
    return summary;
}

}  // namespace kodex::datagen
