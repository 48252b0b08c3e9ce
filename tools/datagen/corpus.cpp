// Reading the corpus files. Each file is read line by line: "#" starts a comment line, "@"
// starts a directive, blank lines only separate, and every other line is text of whatever the
// last directive opened. The parser keeps one small state per file and refuses anything that
// does not fit it, always with the line where it stands.
#include "datagen/corpus.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include "datagen/collection.h"

namespace kodex::datagen {

// The message gets a "file:line: " prefix when the line is known (above 0), otherwise "file: ".
// For example, {"a.txt", 12} with "x" gives "a.txt:12: x". The place and the bare message are also
// kept apart for callers.
CorpusError::CorpusError(const SourcePlace& place, const QString& message)
    : std::runtime_error(
          (place.line > 0 ? QStringLiteral("%1:%2: %3").arg(place.file).arg(place.line).arg(message)
                          : QStringLiteral("%1: %2").arg(place.file, message))
              .toStdString()),
      place_(place),
      message_(message) {}

// Returns the full prefixed message, converted back from the std::string that std::runtime_error
// holds.
QString CorpusError::text() const { return QString::fromStdString(what()); }

// Formats a citation as "number/year abbreviation", for example "12/1998 Sb.". A periodical code
// that no listed periodical has shows as "?".
QString Corpus::citationText(const Citation& citation) const {
    QString abbreviation = QStringLiteral("?");
    for (const Periodical& p : collection.periodicals)
        if (p.code == citation.periodical) abbreviation = p.abbreviation;
    return QStringLiteral("%1/%2 %3").arg(citation.number).arg(citation.year).arg(abbreviation);
}

// Returns 0 for an unknown abbreviation. Periodical codes are parsed from 1 up, so 0 never
// collides with a real code.
int Corpus::periodicalCode(const QString& abbreviation) const {
    for (const Periodical& p : collection.periodicals)
        if (p.abbreviation == abbreviation) return p.code;
    return 0;
}

// Accepts only the exact form YYYY-MM-DD. QDate rejects impossible days such as 2023-02-30, and
// years before 1900 are refused as well. A valid date such as 2100-01-01 yields 73051.
int parseCorpusDate(const QString& text, const SourcePlace& place) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const QDate date =
        match.hasMatch()
            ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            : QDate();
    if (!date.isValid() || date.year() < 1900)
        throw CorpusError(place,
                          QStringLiteral("Neplatné datum „%1“ (očekává se RRRR-MM-DD)").arg(text));
    return dayNumber(date.year(), date.month(), date.day());
}

// The inverse of parseCorpusDate, counted from the same 30 December 1899 origin: 73051 gives
// "2100-01-01".
QString corpusDateText(int day) {
    return QDate(1899, 12, 30).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
}

// Parses "number/year" plus a periodical abbreviation into a citation. For example, "12/1998" with
// "Sb." yields number 12, year 1998 and the code of the periodical abbreviated "Sb.". The
// abbreviation is resolved against the periodicals read so far.
Citation parseCitation(const Corpus& corpus, const QString& numberYear, const QString& abbreviation,
                       const SourcePlace& place) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})/(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(numberYear);
    // The act number must lie in 1 to 32767, so "0/1998" and "40000/1998" both fail here. The year
    // is only required to have four digits.
    if (!match.hasMatch() || match.captured(1).toInt() < 1 || match.captured(1).toInt() > 32767)
        throw CorpusError(place, QStringLiteral("Neplatné číslo předpisu „%1“ (očekává se "
                                                "číslo/rok, například 12/1998)")
                                     .arg(numberYear));
    if (abbreviation.isEmpty())
        throw CorpusError(
            place, QStringLiteral("Za číslem předpisu %1 chybí zkratka periodika").arg(numberYear));
    const int code = corpus.periodicalCode(abbreviation);
    if (code == 0)
        throw CorpusError(place, QStringLiteral("Neznámé periodikum „%1“").arg(abbreviation));
    return {match.captured(1).toInt(), match.captured(2).toInt(), code};
}

namespace {

struct Line {
    int number = 0;
    QString text;
};

// Lists plain files only, sorted by name, so the act files are read in file-name order.
QStringList sortedNames(const QDir& dir, const QString& pattern) {
    return dir.entryList({pattern}, QDir::Files, QDir::Name);
}

// The lines of a UTF-8 file, without line ends and trailing blanks.
std::vector<Line> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CorpusError({path, 0}, QStringLiteral("Soubor nelze otevřít"));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CorpusError({path, 0}, QStringLiteral("Soubor není v kódování UTF-8"));
    std::vector<Line> lines;
    int number = 0;
    // Line numbers count every physical line, blank ones included, so error places match the file
    // as an editor shows it. Chopping the '\r' makes CRLF files read like LF files.
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r')) line.chop(1);
        // A byte-order mark left at the start of the first line is dropped, so it cannot hide a
        // leading "@" or "#".
        if (number == 1 && line.startsWith(QChar(0xFEFF))) line = line.mid(1);
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        lines.push_back({number, line.toString()});
    }
    return lines;
}

// A directive line split into its name (one of the names the caller knows, the longest that
// fits) and the rest of the line.
struct Directive {
    SourcePlace place;
    QString name;
    QString rest;
};

// A line starting "@@" is text, not a directive; onText later drops one of its two '@'.
bool isDirective(const QString& line) {
    return line.startsWith(u'@') && !line.startsWith(QStringLiteral("@@"));
}

// The name must be followed by whitespace or the end of the line, and the longest fitting name
// wins. So "@§ 5" is directive "§" with rest "5", while "@§5" matches no name and is reported as
// the unknown command "@§5".
Directive directive(const Line& line, const QString& file, const QStringList& names) {
    const QString body = line.text.mid(1);
    QString best;
    for (const QString& name : names) {
        if (body.startsWith(name) && (body.size() == name.size() || body[name.size()].isSpace()) &&
            name.size() > best.size())
            best = name;
    }
    const SourcePlace place{file, line.number};
    if (best.isEmpty()) {
        // Only the first space-separated word goes into the message, to name the unknown command.
        const QString word = body.section(u' ', 0, 0);
        throw CorpusError(place, QStringLiteral("Neznámý příkaz @%1").arg(word));
    }
    return {place, best, body.mid(best.size()).trimmed()};
}

// Arguments of a directive: words separated by blanks, "..." keeping blanks inside a word,
// and name=value pairs.
struct Arguments {
    QStringList words;
    QList<std::pair<QString, QString>> named;
};

// Splits the rest of a directive into plain words and name=value pairs. Quotes toggle quoting and
// are dropped, so blanks inside them stay in the word. Only the first unquoted '=' splits a word,
// and later '=' stay in the value. For example, název="Část první" novel yields the pair ("název",
// "Část první") and the word "novel". A quoted "a=b" stays a plain word. A bare "" yields an empty
// word, because a quote alone marks a word as started.
Arguments splitArguments(const QString& rest, const SourcePlace& place) {
    Arguments result;
    QString word;
    bool inWord = false, quoted = false, equalsSeen = false;
    qsizetype equalsAt = -1;
    const auto finish = [&] {
        if (!inWord) return;
        if (equalsSeen)
            result.named.append({word.left(equalsAt), word.mid(equalsAt + 1)});
        else
            result.words << word;
        word.clear();
        inWord = equalsSeen = false;
    };
    for (const QChar c : rest) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            finish();
        } else {
            if (c == u'=' && !quoted && !equalsSeen) {
                equalsSeen = true;
                equalsAt = word.size();
            }
            word += c;
            inWord = true;
        }
    }
    // An odd number of quotes leaves quoting open at the end of the line, which is refused rather
    // than guessed.
    if (quoted) throw CorpusError(place, QStringLiteral("Neuzavřené uvozovky"));
    finish();
    return result;
}

// The first count words of rest and the remaining text.
std::pair<QStringList, QString> splitHead(const QString& rest, int count) {
    QStringList words;
    QString remaining = rest.trimmed();
    for (int i = 0; i < count && !remaining.isEmpty(); ++i) {
        const qsizetype space = remaining.indexOf(u' ');
        words << (space < 0 ? remaining : remaining.left(space));
        remaining = space < 0 ? QString() : remaining.mid(space + 1).trimmed();
    }
    return {words, remaining};
}

// Both bounds are inclusive. Text that is not a number, or that overflows int, fails toInt and
// gets the same message.
int parseNumber(const QString& text, const SourcePlace& place, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw CorpusError(
            place,
            QStringLiteral("Neplatné číslo „%1“ (povoleno %2 až %3)").arg(text).arg(low).arg(high));
    return value;
}

[[noreturn]] void expectation(const Directive& d, const QString& expected) {
    throw CorpusError(d.place, QStringLiteral("@%1: očekává se %2").arg(d.name, expected));
}

// Refuses a word count outside low..high, both inclusive. Calling it with 0, 0 demands that no
// words follow the directive.
void requireWords(const Directive& d, const QStringList& words, int low, int high,
                  const QString& expected) {
    if (words.size() < low || words.size() > high) expectation(d, expected);
}

// ---------------------------------------------------------------- collection.txt

const QStringList kCollectionDirectives = {QStringLiteral("periodikum"), QStringLiteral("datum"),
                                           QStringLiteral("vydání"), QStringLiteral("oblast"),
                                           QStringLiteral("tip")};

// Tip files are named relative to the corpus folder. An .rtf file is taken byte for byte once it
// starts with "{\rtf". A .txt file is decoded as UTF-8, has CRLF made into '\n', is trimmed, and
// is wrapped by rtfDocument with the tip title as its bold first line. Any other extension is
// refused.
QByteArray tipDocument(const QString& folder, const QString& name, const QString& title,
                       const SourcePlace& place) {
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw CorpusError(place, QStringLiteral("Soubor tipu %1 nelze otevřít").arg(name));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive)) {
        if (!bytes.startsWith("{\\rtf"))
            throw CorpusError(place, QStringLiteral("Soubor %1 není dokument RTF").arg(name));
        return bytes;
    }
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString body = decoder.decode(bytes);
        if (decoder.hasError())
            throw CorpusError(place, QStringLiteral("Soubor %1 není v kódování UTF-8").arg(name));
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return rtfDocument(title, body.trimmed());
    }
    throw CorpusError(place, QStringLiteral("Tip musí být soubor .rtf nebo .txt, ne %1").arg(name));
}

// Reads collection.txt as a small state machine. Each directive closes any open area or tip. After
// @oblast, every text line is one act citation of that area. After @tip, text lines form the tip's
// description. Citations are resolved against the periodicals read so far, so @periodikum lines
// must come before the areas that cite them.
void readCollection(Corpus& corpus) {
    const QString path = QDir(corpus.folder).filePath(QStringLiteral("collection.txt"));
    if (!QFileInfo::exists(path))
        throw CorpusError({path, 0}, QStringLiteral("Ve složce korpusu chybí collection.txt"));
    CorpusCollection& c = corpus.collection;
    CorpusArea* area = nullptr;
    CorpusTip* tip = nullptr;
    QStringList tipLines;
    QString tipFile;
    // Completes the open tip: its description lines are joined with single spaces, and its file is
    // read into RTF. Because this runs only when the tip closes, file errors are reported at the
    // @tip line.
    const auto finishTip = [&] {
        if (!tip) return;
        tip->tip.description = tipLines.join(u' ');
        tip->tip.rtf = tipDocument(corpus.folder, tipFile, tip->tip.title, tip->place);
        tip = nullptr;
        tipLines.clear();
    };
    for (const Line& line : readLines(path)) {
        // Only a '#' in the first column starts a comment; an indented '#' line counts as text.
        if (line.text.trimmed().isEmpty() || line.text.startsWith(u'#')) continue;
        const SourcePlace place{path, line.number};
        if (!isDirective(line.text)) {
            const QString text = line.text.trimmed();
            if (area) {
                const auto [words, remaining] = splitHead(text, 2);
                if (words.size() != 2 || !remaining.isEmpty())
                    throw CorpusError(place, QStringLiteral("V oblasti práva se očekává jeden "
                                                            "předpis na řádku (číslo/rok "
                                                            "zkratka)"));
                // Areas keep their acts in file order, which becomes the position order that
                // DataBuilder::addArea expects.
                area->acts.push_back({parseCitation(corpus, words[0], words[1], place), place});
            } else if (tip) {
                tipLines << text;
            } else {
                throw CorpusError(place, QStringLiteral("Text mimo oblast práva nebo tip"));
            }
            continue;
        }
        const Directive d = directive(line, path, kCollectionDirectives);
        // Both pointers are cleared before any new element is pushed into c.areas or c.tips, since
        // push_back may reallocate and leave an older pointer dangling.
        finishTip();
        area = nullptr;
        if (d.name == QLatin1String("periodikum")) {
            // The expected form is "@periodikum code abbreviation date name", for example
            // "@periodikum 1 Sb. 1945-01-01 Sbírka zákonů". The name is everything after the third
            // word.
            const auto [words, name] = splitHead(d.rest, 3);
            if (words.size() != 3 || name.isEmpty())
                expectation(d, QStringLiteral("kód, zkratku, datum a název"));
            Periodical p{parseNumber(words[0], d.place, 1, 32767), name, words[1],
                         parseCorpusDate(words[2], d.place)};
            // This repeats the five-character limit of DataBuilder::addPeriodical here, so the
            // error can point at the corpus line.
            if (p.abbreviation.size() > 5)
                throw CorpusError(d.place, QStringLiteral("Zkratka periodika má nejvýše 5 znaků"));
            for (const Periodical& other : c.periodicals)
                if (other.code == p.code || other.abbreviation == p.abbreviation)
                    throw CorpusError(d.place, QStringLiteral("Periodikum %1 (%2) je uvedeno "
                                                              "dvakrát")
                                                   .arg(p.code)
                                                   .arg(p.abbreviation));
            c.periodicals.push_back(p);
        } else if (d.name == QLatin1String("datum")) {
            // The expected form is "@datum 2100-01-02 text". The date must be 2100-01-01 (day
            // 73051, kOpenEndDate) or later, because only such dates are symbolic.
            const auto [words, text] = splitHead(d.rest, 1);
            if (words.size() != 1 || text.isEmpty())
                expectation(d, QStringLiteral("datum a jeho text"));
            const int date = parseCorpusDate(words[0], d.place);
            if (date < kOpenEndDate)
                throw CorpusError(d.place, QStringLiteral("Symbolické datum musí být 2100-01-01 "
                                                          "nebo pozdější"));
            for (const SpecialDate& other : c.specialDates)
                if (other.date == date)
                    throw CorpusError(d.place, QStringLiteral("Symbolické datum %1 je uvedeno "
                                                              "dvakrát")
                                                   .arg(words[0]));
            c.specialDates.push_back({date, text});
        } else if (d.name == QStringLiteral("vydání")) {
            // The expected form is "@vydání release date issue/year categoryNumber category". The
            // issue number and year stay text, as Release holds them.
            const auto [words, category] = splitHead(d.rest, 4);
            if (words.size() != 4 || category.isEmpty())
                expectation(d, QStringLiteral("číslo vydání, datum, poslední částku (číslo/rok), "
                                              "číslo kategorie a kategorii"));
            const QStringList issue = words[2].split(u'/');
            if (issue.size() != 2)
                throw CorpusError(d.place, QStringLiteral("Poslední částka se píše číslo/rok"));
            c.releases.push_back({parseNumber(words[0], d.place, 1, 1000000),
                                  parseCorpusDate(words[1], d.place), issue[0], issue[1], category,
                                  parseNumber(words[3], d.place, 0, 1000)});
        } else if (d.name == QLatin1String("oblast")) {
            // The name is the whole rest of the line, spaces included, from 1 to 30 characters.
            if (d.rest.isEmpty() || d.rest.size() > 30)
                throw CorpusError(d.place, QStringLiteral("Název oblasti práva má 1 až 30 znaků"));
            for (const CorpusArea& other : c.areas)
                if (other.name == d.rest)
                    throw CorpusError(d.place, QStringLiteral("Oblast práva „%1“ je uvedena "
                                                              "dvakrát")
                                                   .arg(d.rest));
            c.areas.push_back({d.place, d.rest, {}});
            area = &c.areas.back();
        } else {  // tip
            // The expected form is "@tip id file title". The title is the remainder, so it may
            // contain spaces.
            const auto [words, title] = splitHead(d.rest, 2);
            if (words.size() != 2 || title.isEmpty())
                expectation(d, QStringLiteral("číslo tipu, soubor a název"));
            CorpusTip next;
            next.place = d.place;
            next.tip.id = parseNumber(words[0], d.place, 1, 1000000);
            next.tip.title = title;
            for (const CorpusTip& other : c.tips)
                if (other.tip.id == next.tip.id)
                    throw CorpusError(
                        d.place, QStringLiteral("Tip číslo %1 je uveden dvakrát").arg(next.tip.id));
            // The tip is stored at once with an empty description and no RTF; finishTip fills both
            // when the next directive or the end of the file closes it.
            c.tips.push_back(next);
            tip = &c.tips.back();
            tipFile = words[1];
        }
    }
    finishTip();
    // A corpus needs at least one periodical, since every act citation must resolve to one.
    if (c.periodicals.empty())
        throw CorpusError({path, 0}, QStringLiteral("Korpus neuvádí žádné periodikum"));
}

// ---------------------------------------------------------------- acts/*.txt

const QStringList kHeaderDirectives = {QStringLiteral("předpis"),      QStringLiteral("částka"),
                                       QStringLiteral("vydáno"),       QStringLiteral("strany"),
                                       QStringLiteral("název"),        QStringLiteral("plný název"),
                                       QStringLiteral("novelizující"), QStringLiteral("provádí")};
// Each event directive maps to a ChangeEvent kind in onEvent: znění to A, novela to N, oprava to
// O, úplné znění to P and zrušení to Z.
const QStringList kEventDirectives = {QStringLiteral("znění"), QStringLiteral("novela"),
                                      QStringLiteral("oprava"), QStringLiteral("úplné znění"),
                                      QStringLiteral("zrušení")};
const QStringList kOperationDirectives = {
    QStringLiteral("změnit"),      QStringLiteral("nahradit"),        QStringLiteral("vložit za"),
    QStringLiteral("vložit před"), QStringLiteral("vložit na konec"), QStringLiteral("zrušit")};
// Every unit directive except "nadpis" requires a label as its first word (see unitHeader).
const QStringList kUnitDirectives = {
    QStringLiteral("nadpis"),   QStringLiteral("část"),     QStringLiteral("hlava"),
    QStringLiteral("díl"),      QStringLiteral("oddíl"),    QStringLiteral("příloha"),
    QStringLiteral("§"),        QStringLiteral("čl."),      QStringLiteral("odst."),
    QStringLiteral("písm."),    QStringLiteral("bod"),      QStringLiteral("text"),
    QStringLiteral("poznámka"), QStringLiteral("redakční"), QStringLiteral("jednotka")};

// Reads the attributes a unit header or a change may carry into unit.
void readUnitAttributes(UnitSource& unit, const Arguments& args, int firstWord, bool allowPath) {
    // The only bare word allowed after the label is "novel", which sets the novel flag.
    for (int i = firstWord; i < args.words.size(); ++i) {
        if (args.words[i] == QLatin1String("novel"))
            unit.novel = true;
        else
            throw CorpusError(unit.place, QStringLiteral("Neznámý údaj „%1“").arg(args.words[i]));
    }
    // cesta is accepted only when allowPath is set. For @změnit it is not, because there the
    // operation's own path already names the provision being changed.
    for (const auto& [name, value] : args.named) {
        if (name == QStringLiteral("název")) {
            unit.name = value;
        } else if (name == QLatin1String("cesta") && allowPath) {
            unit.path = value;
        } else if (name == QLatin1String("hierarchie")) {
            // Hierarchy depth is limited to 0 through 9.
            unit.hierarchy = parseNumber(value, unit.place, 0, 9);
        } else if (name == QLatin1String("druh")) {
            // The text kind must be exactly one of the letters T, O, P, Z or R.
            if (value.size() != 1 || !QStringLiteral("TOPZR").contains(value))
                throw CorpusError(
                    unit.place,
                    QStringLiteral("Druh textu je T, O, P, Z nebo R, ne „%1“").arg(value));
            unit.kind = value[0];
        } else {
            throw CorpusError(unit.place, QStringLiteral("Neznámý údaj „%1=“").arg(name));
        }
    }
}

// Builds a unit from its header line, for example "@§ 5 cesta=p5 hierarchie=3". The first word
// becomes the label, except for @nadpis, which has none. A first word of "novel" is refused as a
// label so that the flag is never taken for one.
UnitSource unitHeader(const Directive& d) {
    UnitSource unit;
    unit.place = d.place;
    unit.keyword = d.name;
    const Arguments args = splitArguments(d.rest, d.place);
    int first = 0;
    if (d.name != QLatin1String("nadpis")) {
        if (args.words.isEmpty() || args.words[0] == QLatin1String("novel"))
            throw CorpusError(d.place, QStringLiteral("@%1: chybí označení").arg(d.name));
        unit.key = args.words[0];
        first = 1;
    }
    readUnitAttributes(unit, args, first, true);
    return unit;
}

// Reads one act file. Header directives come first; then @znění opens the original text and moves
// the state to Original; each later event moves it to Amendment (for @novela) or Other. Units
// collect text lines until the next directive. In an amendment, operations collect units or, for
// @změnit, text directly.
class ActReader {
  public:
    ActReader(const Corpus& corpus, const QString& path) : corpus_(corpus) { act_.file = path; }

    // After the last line, the header must have yielded @předpis, @název and @vydáno, and the
    // first event must be the @znění. A missing full title falls back to the short title.
    ActSource read() {
        for (const Line& line : readLines(act_.file)) {
            if (line.text.trimmed().isEmpty() || line.text.startsWith(u'#')) continue;
            if (isDirective(line.text))
                onDirective(line);
            else
                onText(line);
        }
        if (act_.place.line == 0)
            throw CorpusError({act_.file, 0}, QStringLiteral("Chybí @předpis"));
        if (act_.shortTitle.isEmpty())
            throw CorpusError(act_.place, QStringLiteral("Předpis nemá @název"));
        if (act_.published == 0)
            throw CorpusError(act_.place, QStringLiteral("Předpis nemá datum @vydáno"));
        if (act_.fullTitle.isEmpty()) act_.fullTitle = act_.shortTitle;
        if (act_.events.empty() || act_.events.front().kind != u'A')
            throw CorpusError(act_.place, QStringLiteral("Předpis nemá @znění"));
        return std::move(act_);
    }

  private:
    enum class State { Header, Original, Amendment, Other };

    // QStringList::value returns an empty string past the end, so a missing abbreviation reaches
    // parseCitation's own error message instead of an out-of-range access.
    Citation citation(const QStringList& words, int at, const SourcePlace& place) const {
        return parseCitation(corpus_, words.value(at), words.value(at + 1), place);
    }

    // The directive name is matched against all four groups together, so the longest-name rule
    // applies across them.
    void onDirective(const Line& line) {
        static const QStringList all =
            kHeaderDirectives + kEventDirectives + kOperationDirectives + kUnitDirectives;
        const Directive d = directive(line, act_.file, all);
        if (act_.place.line == 0 && d.name != QStringLiteral("předpis"))
            throw CorpusError(d.place, QStringLiteral("Soubor předpisu musí začínat @předpis"));
        // Any directive ends the current unit. Text after it needs a new unit header, or an open
        // @změnit to go to.
        unit_ = nullptr;
        if (kHeaderDirectives.contains(d.name)) {
            if (state_ != State::Header)
                throw CorpusError(d.place,
                                  QStringLiteral("Údaj @%1 patří před první znění").arg(d.name));
            onHeader(d);
        } else if (kEventDirectives.contains(d.name)) {
            onEvent(d);
        } else if (kOperationDirectives.contains(d.name)) {
            if (state_ != State::Amendment)
                throw CorpusError(d.place, QStringLiteral("@%1 smí stát jen v novele").arg(d.name));
            onOperation(d);
        } else {
            onUnit(d);
        }
    }

    void onHeader(const Directive& d) {
        const Arguments args = splitArguments(d.rest, d.place);
        if (d.name == QStringLiteral("předpis")) {
            if (act_.place.line != 0)
                throw CorpusError(d.place, QStringLiteral("@předpis je uveden dvakrát"));
            requireWords(d, args.words, 2, 2, QStringLiteral("číslo/rok a zkratku periodika"));
            act_.place = d.place;
            act_.citation = citation(args.words, 0, d.place);
        } else if (d.name == QStringLiteral("částka")) {
            requireWords(d, args.words, 1, 1, QStringLiteral("číslo částky"));
            act_.issue = parseNumber(args.words[0], d.place, 0, 1000000);
        } else if (d.name == QStringLiteral("vydáno")) {
            requireWords(d, args.words, 1, 1, QStringLiteral("datum"));
            act_.published = parseCorpusDate(args.words[0], d.place);
        } else if (d.name == QLatin1String("strany")) {
            // Accepts "12-15", "12 15" or a single "12". A single page fills both first and last
            // page, and the last page may not be below the first.
            const QStringList pages =
                d.rest.split(QRegularExpression(QStringLiteral("[-\\s]+")), Qt::SkipEmptyParts);
            requireWords(d, pages, 1, 2, QStringLiteral("první a poslední stranu (od-do)"));
            act_.firstPage = parseNumber(pages[0], d.place, 0, 1000000);
            act_.lastPage = parseNumber(pages.back(), d.place, act_.firstPage, 1000000);
        } else if (d.name == QStringLiteral("název")) {
            // This matches the 80-character limit of Act::shortTitle.
            if (d.rest.isEmpty() || d.rest.size() > 80)
                throw CorpusError(d.place, QStringLiteral("Krátký název má 1 až 80 znaků"));
            act_.shortTitle = d.rest;
        } else if (d.name == QStringLiteral("plný název")) {
            if (d.rest.isEmpty() || d.rest.size() > 1000)
                throw CorpusError(d.place, QStringLiteral("Plný název má 1 až 1000 znaků"));
            act_.fullTitle = d.rest;
        } else if (d.name == QStringLiteral("novelizující")) {
            requireWords(d, args.words, 0, 0, QStringLiteral("nic dalšího"));
            act_.amending = true;
        } else {  // provádí
            requireWords(d, args.words, 2, 2, QStringLiteral("číslo/rok a zkratku periodika"));
            // @provádí may appear several times. Each one adds a cited act to implements.
            act_.implements.push_back({citation(args.words, 0, d.place), d.place});
        }
    }

    // @znění is allowed only while the state is still Header, and every other event only after it.
    // The one comparison rejects both a second @znění and an amendment that comes before the
    // original text.
    void onEvent(const Directive& d) {
        const Arguments args = splitArguments(d.rest, d.place);
        EventSource event;
        event.place = d.place;
        const bool original = d.name == QStringLiteral("znění");
        if (original != (state_ == State::Header))
            throw CorpusError(d.place,
                              original ? QStringLiteral("@znění je uvedeno dvakrát")
                                       : QStringLiteral("Před @%1 musí stát @znění").arg(d.name));
        if (original) {
            event.kind = u'A';
            requireWords(d, args.words, 1, 1, QStringLiteral("datum účinnosti"));
        } else {
            event.kind = d.name == QLatin1String("novela")         ? u'N'
                         : d.name == QLatin1String("oprava")       ? u'O'
                         : d.name == QStringLiteral("úplné znění") ? u'P'
                                                                   : u'Z';
            // A correction (oprava) takes its date alone or with the citation of the correcting
            // act. The other amending kinds need exactly the date and a citation.
            if (event.kind == u'O')
                requireWords(d, args.words, 1, 3,
                             QStringLiteral("datum účinnosti a případně opravující předpis"));
            else
                requireWords(d, args.words, 3, 3,
                             QStringLiteral("datum účinnosti a předpis (číslo/rok zkratka)"));
            // Two words means a number/year with no abbreviation, so the error names that case
            // directly.
            if (args.words.size() == 2)
                throw CorpusError(d.place, QStringLiteral("Za číslem předpisu chybí zkratka "
                                                          "periodika"));
            if (args.words.size() == 3)
                event.cause = CitationAt{citation(args.words, 1, d.place), d.place};
        }
        // The count checks above guarantee words[0] exists before the date is parsed.
        event.effective = parseCorpusDate(args.words[0], d.place);
        for (const auto& [name, value] : args.named) {
            // fáze is accepted only for @novela; pořadí is accepted for any event.
            if (name == QStringLiteral("fáze") && event.kind == u'N')
                event.phase = parseNumber(value, d.place, 1, 99);
            else if (name == QStringLiteral("pořadí"))
                event.order = parseNumber(value, d.place, 1, 1000000);
            else
                throw CorpusError(d.place, QStringLiteral("Neznámý údaj „%1=“").arg(name));
        }
        act_.events.push_back(std::move(event));
        // Only @novela enters Amendment, where operations are allowed. @oprava, @úplné znění and
        // @zrušení enter Other, where neither operations nor units are accepted.
        state_ = original ? State::Original
                          : (act_.events.back().kind == u'N' ? State::Amendment : State::Other);
        // Clearing the operation keeps text under a new event from landing in the previous event's
        // @změnit.
        operation_ = nullptr;
    }

    // Reads one operation, for example "@nahradit p5" followed by unit headers, "@změnit p5
    // název=…" followed by text, or "@vložit na konec" with no path.
    void onOperation(const Directive& d) {
        OperationSource op;
        op.place = d.place;
        const Arguments args = splitArguments(d.rest, d.place);
        op.kind = d.name == QStringLiteral("změnit")            ? OperationKind::Change
                  : d.name == QLatin1String("nahradit")         ? OperationKind::Replace
                  : d.name == QStringLiteral("vložit za")       ? OperationKind::InsertAfter
                  : d.name == QStringLiteral("vložit před")     ? OperationKind::InsertBefore
                  : d.name == QStringLiteral("vložit na konec") ? OperationKind::Append
                                                                : OperationKind::Delete;
        if (op.kind == OperationKind::Append) {
            requireWords(d, args.words, 0, 0, QStringLiteral("nic dalšího"));
        } else {
            if (args.words.isEmpty())
                throw CorpusError(d.place,
                                  QStringLiteral("@%1: chybí cesta ustanovení").arg(d.name));
            op.path = args.words[0];
        }
        // Only @změnit takes attributes after the path. Every other operation allows the path
        // alone, or nothing at all for @vložit na konec.
        if (op.kind == OperationKind::Change) {
            op.change.place = d.place;
            readUnitAttributes(op.change, args, 1, false);
        } else if (args.words.size() > (op.kind == OperationKind::Append ? 0 : 1) ||
                   !args.named.isEmpty()) {
            throw CorpusError(d.place, QStringLiteral("@%1: nadbytečný údaj").arg(d.name));
        }
        // The Amendment state implies the last event is the @novela that this operation belongs
        // to.
        EventSource& event = act_.events.back();
        event.operations.push_back(std::move(op));
        // The pointer stays valid until the next push into this event's operations, which
        // reassigns it.
        operation_ = &event.operations.back();
    }

    // Units are allowed in two places: in the original text, or in an amendment under @nahradit or
    // one of the @vložit forms. @změnit and @zrušit take no units.
    void onUnit(const Directive& d) {
        EventSource* event = act_.events.empty() ? nullptr : &act_.events.back();
        // State Original is reached only after @znění has been pushed, so event is not null here.
        if (state_ == State::Original) {
            event->units.push_back(unitHeader(d));
            unit_ = &event->units.back();
            return;
        }
        if (state_ == State::Amendment && operation_ && operation_->kind != OperationKind::Change &&
            operation_->kind != OperationKind::Delete) {
            operation_->units.push_back(unitHeader(d));
            unit_ = &operation_->units.back();
            return;
        }
        throw CorpusError(d.place, QStringLiteral("Ustanovení @%1 smí stát jen v @znění nebo za "
                                                  "@nahradit a @vložit")
                                       .arg(d.name));
    }

    // Text goes to the current unit. Failing that, inside an amendment it goes to the open
    // @změnit, whose own text is being replaced.
    void onText(const Line& line) {
        UnitSource* target = unit_;
        if (!target && state_ == State::Amendment && operation_ &&
            operation_->kind == OperationKind::Change)
            target = &operation_->change;
        if (!target)
            throw CorpusError({act_.file, line.number},
                              QStringLiteral("Text mimo ustanovení (chybí hlavička jako @§ 1)"));
        if (line.text.contains(u'\t'))
            throw CorpusError({act_.file, line.number},
                              QStringLiteral("Tabulátor v textu není povolen; zarážku zapište "
                                             "značkou {tab N}"));
        // A line starting "@@" loses one '@', so "@@ x" is stored as "@ x".
        target->lines << (line.text.startsWith(QStringLiteral("@@")) ? line.text.mid(1)
                                                                     : line.text);
        // The line numbers run parallel to lines, entry for entry, so later checks can point at
        // the exact source line of any text line.
        target->lineNumbers.push_back(line.number);
    }

    const Corpus& corpus_;
    ActSource act_;
    State state_ = State::Header;
    OperationSource* operation_ = nullptr;
    UnitSource* unit_ = nullptr;
};

}  // namespace

// The collection is read first, because the act files' citations resolve against its periodicals.
// Acts are then read from the "acts" subfolder in file-name order. A missing or empty acts folder
// ends in the "no act" error.
Corpus readCorpus(const QString& folder) {
    Corpus corpus;
    corpus.folder = folder;
    const QDir dir(folder);
    if (!dir.exists()) throw CorpusError({folder, 0}, QStringLiteral("Složka korpusu neexistuje"));
    readCollection(corpus);
    const QDir acts(dir.filePath(QStringLiteral("acts")));
    for (const QString& name : sortedNames(acts, QStringLiteral("*.txt")))
        corpus.acts.push_back(ActReader(corpus, acts.filePath(name)).read());
    if (corpus.acts.empty())
        throw CorpusError({acts.path(), 0}, QStringLiteral("Korpus neobsahuje žádný předpis"));
    return corpus;
}

}  // namespace kodex::datagen
