// Compiling the markup of one unit. Positions count UTF-16 code units of the decoded text, a
// line end counting two (CR LF), because that is what the reader's positions count; the
// stored text escapes characters outside code page 1250 as one code unit each, so the count
// of the QString is the count the reader sees.
#include "datagen/corpusmarkup.h"

#include <QRegularExpression>
#include <map>

#include "datagen/formatstream.h"

namespace kodex::datagen {

namespace {

// Limits the reader's checker enforces.
constexpr int kMaxCellWidth = 20000;
// Upper bound, in the same units as the written value, for the odsazení= option of {tabulka}.
constexpr int kMaxTableIndent = 10000;
// Counted per row in cell(); the count restarts at each {řádek}.
constexpr int kMaxCellsPerRow = 125;
// A tab stop's character position is written as a single byte after the kIndentB command, so it
// cannot pass 255.
constexpr int kMaxTabCharacter = 255;
// finish() writes every position as two little-endian bytes, so no position may pass 0xFFFF.
constexpr int kMaxPosition = 0xFFFF;

// A bare one-byte command of the format stream.
QByteArray command(quint8 c) { return QByteArray(1, static_cast<char>(c)); }

// A command byte followed by value as 16-bit little-endian. For example, value 2000 (0x07D0) gives
// c, 0xD0, 0x07. Callers pass values already bounded by number() so they fit.
QByteArray command16(quint8 c, int value) {
    QByteArray bytes = command(c);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
    return bytes;
}

// Tags that must fill a line of their own. Of these, only the table has a closing form.
const QStringList kBlockTags = {QStringLiteral("tabulka"), QStringLiteral("řádek"),
                                QStringLiteral("buňka"), QStringLiteral("/tabulka")};

// Compiles one unit. An instance keeps its state across compile(), so it serves one call only;
// compileMarkup builds a fresh one each time.
class Compiler {
  public:
    Compiler(const Corpus& corpus, bool novel, const SourcePlace& header)
        : corpus_(corpus), novel_(novel), header_(header), place_(header) {}

    // numbers is indexed in step with lines and must have at least as many entries. Block lines
    // are recognised on the trimmed text, but paragraphs get the line untrimmed, so leading spaces
    // stay in the text.
    CompiledText compile(const QStringList& lines, const std::vector<int>& numbers) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            place_ = {header_.file, numbers[static_cast<size_t>(i)]};
            const QString trimmed = lines[i].trimmed();
            if (isBlockLine(trimmed))
                block(trimmed.mid(1, trimmed.size() - 2).trimmed());
            else
                paragraph(lines[i]);
        }
        // These checks run after the loop, so the error is placed at the unit's last line rather
        // than where the table or tag was opened.
        if (!tables_.empty())
            throw CorpusError(place_, QStringLiteral("Tabulka není uzavřena "
                                                     "značkou {/tabulka}"));
        for (const auto& [name, open] : open_)
            if (open)
                throw CorpusError(place_, QStringLiteral("Značka {%1} není uzavřena").arg(name));
        // A unit with no text lines, or only table lines, still gets one empty paragraph; that
        // paragraph also flushes any pending table commands.
        if (plain_.isEmpty()) paragraph(QString());
        // Block commands after the last paragraph, such as a closing {/tabulka}, land at pos_,
        // just past the final line end.
        emit(pos_, pendingBlock_);
        // The whole text is wrapped in novel on and off. emit appends, so kNovel at position 0
        // follows any commands already placed there.
        if (novel_) {
            emit(0, command(fmt::kNovel));
            emit(pos_, command(fmt::kNovelOff));
        }
        return finish();
    }

  private:
    // Where emitSlot left four bytes for an identifier.
    struct Slot {
        // The text position whose entry holds the slot, the key into entries_.
        int position = 0;
        // Byte offset of the four zero bytes within that entry; finish() adds the entry's start in
        // the stream.
        qsizetype offsetInEntry = 0;
        QString file;
        SourcePlace place;
    };

    // One open table. inCell becomes true once a {buňka} opens in the current row; text and nested
    // tables need it.
    struct Table {
        int rows = 0;
        // Cells so far in the current row.
        int cells = 0;
        bool inCell = false;
    };

    // A line starting with "{{" begins with an escaped brace, so it is text. Brace-only lines with
    // other tags, such as "{b}", are paragraphs too.
    bool isBlockLine(const QString& line) const {
        if (!line.startsWith(u'{') || !line.endsWith(u'}') || line.startsWith(QStringLiteral("{{")))
            return false;
        // The tag name is the first space-separated word inside the braces.
        const QString name = line.mid(1, line.size() - 2).trimmed().section(u' ', 0, 0);
        if (!kBlockTags.contains(name)) return false;
        // A second closing brace means more follows the tag. For example, "{buňka 2000} {b}" ends
        // with '}', but its first '}' is at index 11, so it is refused.
        if (line.indexOf(u'}') != line.size() - 1)
            throw CorpusError(place_,
                              QStringLiteral("Značka {%1} musí stát sama na řádku").arg(name));
        return true;
    }

    // entries_ is ordered by position, so finish() writes commands in text order. Commands at one
    // position keep the order they were emitted in. Empty bytes create no entry.
    void emit(int position, const QByteArray& bytes) {
        if (!bytes.isEmpty()) entries_[position] += bytes;
    }

    // The slot offset is taken after the command byte is appended. If the entry already held 3
    // bytes, the command sits at 3 and the slot at 4. trailing follows the four zero bytes, such
    // as a picture's alignment.
    void emitSlot(int position, quint8 c, const QString& file, std::vector<Slot>& slots,
                  const QByteArray& trailing = {}) {
        QByteArray& entry = entries_[position];
        entry += static_cast<char>(c);
        slots.push_back({position, entry.size(), file, place_});
        entry += QByteArray(4, '\0');
        entry += trailing;
    }

    // ------------------------------------------------------------ tables

    int number(const QString& text, int low, int high, const QString& what) const {
        // Text that toInt cannot parse, including empty text, fails the same way as a value out of
        // range; both bounds are inclusive.
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < low || value > high)
            throw CorpusError(place_, QStringLiteral("%1: neplatná hodnota „%2“ (povoleno %3 až "
                                                     "%4)")
                                          .arg(what, text)
                                          .arg(low)
                                          .arg(high));
        return value;
    }

    // words is never empty here, because isBlockLine already found a name from kBlockTags.
    void block(const QString& tag) {
        const QStringList words = tag.split(u' ', Qt::SkipEmptyParts);
        const QString& name = words[0];
        if (name == QLatin1String("tabulka")) {
            // A nested table may open only inside a cell of the enclosing, innermost table.
            if (!tables_.empty() && !tables_.back().inCell)
                throw CorpusError(place_, QStringLiteral("Vnořená tabulka musí stát v buňce"));
            // Table commands wait in pendingBlock_ until the next paragraph starts, so they attach
            // to the position where the following text begins.
            pendingBlock_ += command(fmt::kTable);
            for (const QString& option : words.mid(1)) {
                if (!option.startsWith(QStringLiteral("odsazení=")))
                    throw CorpusError(place_,
                                      QStringLiteral("Neznámý údaj tabulky „%1“").arg(option));
                pendingBlock_ +=
                    command16(fmt::kTableIndent, number(option.section(u'=', 1), 0, kMaxTableIndent,
                                                        QStringLiteral("Odsazení tabulky")));
            }
            tables_.push_back({});
            return;
        }
        // Row, cell and closing tags all act on the innermost open table.
        if (tables_.empty())
            throw CorpusError(place_, QStringLiteral("Značka {%1} stojí mimo tabulku").arg(name));
        Table& table = tables_.back();
        if (name == QLatin1String("/tabulka")) {
            if (words.size() > 1)
                throw CorpusError(place_, QStringLiteral("{/tabulka} nemá údaje"));
            pendingBlock_ += command(fmt::kTableEnd);
            tables_.pop_back();
        } else if (name == QStringLiteral("řádek")) {
            if (words.size() > 1) throw CorpusError(place_, QStringLiteral("{řádek} nemá údaje"));
            // The post-increment emits kRow before every row but the first, so the command
            // separates rows. The first {řádek} moves rows from 0 to 1 with no output.
            if (table.rows++ > 0) pendingBlock_ += command(fmt::kRow);
            // A new row restarts the cell count and needs a fresh {buňka} before any text.
            table.cells = 0;
            table.inCell = false;
        } else {
            cell(table, words);
        }
    }

    // The width in twips is required as the second word. For example, "{buňka 2000 rozpětí=2}"
    // gives kCell D0 07 then kCellSpan 02 00.
    void cell(Table& table, const QStringList& words) {
        if (table.rows == 0)
            throw CorpusError(place_, QStringLiteral("Buňka musí stát v řádku ({řádek})"));
        if (words.size() < 2)
            throw CorpusError(place_, QStringLiteral("Buňce chybí šířka v twipech"));
        if (++table.cells > kMaxCellsPerRow)
            throw CorpusError(
                place_, QStringLiteral("Řádek tabulky má nejvýše %1 buněk").arg(kMaxCellsPerRow));
        table.inCell = true;
        pendingBlock_ += command16(
            fmt::kCell, number(words[1], 1, kMaxCellWidth, QStringLiteral("Šířka buňky")));
        for (const QString& option : words.mid(2)) {
            const QString key = option.section(u'=', 0, 0);
            const QString value = option.section(u'=', 1);
            // "krytá" is matched as a whole word and written as span 0. A form with '=' falls to
            // the unknown-option error.
            if (option == QStringLiteral("krytá")) {
                pendingBlock_ += command16(fmt::kCellSpan, 0);
            } else if (key == QStringLiteral("rozpětí")) {
                pendingBlock_ +=
                    command16(fmt::kCellSpan, number(value, 1, 32767, QStringLiteral("Rozpětí")));
            } else if (key == QLatin1String("svisle")) {
                // The vertical alignment is written as its list index: 0 top, 1 middle, 2 bottom.
                const int v = QStringList{QStringLiteral("nahoře"), QStringLiteral("uprostřed"),
                                          QStringLiteral("dole")}
                                  .indexOf(value);
                if (v < 0)
                    throw CorpusError(place_, QStringLiteral("Svislé zarovnání je nahoře, "
                                                             "uprostřed nebo dole"));
                pendingBlock_ += command(fmt::kCellValign);
                pendingBlock_ += static_cast<char>(v);
            } else if (key == QLatin1String("okraje")) {
                // Exactly four values in the order top, left, right, bottom; each is 0 to 3 and
                // written as one byte.
                const QStringList sides = value.split(u',');
                if (sides.size() != 4)
                    throw CorpusError(place_, QStringLiteral("Okraje se píší jako čtyři čísla "
                                                             "0 až 3: nahoře,vlevo,vpravo,dole"));
                pendingBlock_ += command(fmt::kCellBorder);
                for (const QString& side : sides)
                    pendingBlock_ += static_cast<char>(number(side, 0, 3, QStringLiteral("Okraj")));
            } else {
                throw CorpusError(place_, QStringLiteral("Neznámý údaj buňky „%1“").arg(option));
            }
        }
    }

    // ------------------------------------------------------------ paragraphs

    void paragraph(const QString& line) {
        // Inside a table, every text line must follow a {buňka} of the current row.
        if (!tables_.empty() && !tables_.back().inCell)
            throw CorpusError(place_, QStringLiteral("Text tabulky musí stát v buňce ({buňka})"));
        // pos_ is where this paragraph starts. Table commands waiting from the block lines before
        // it are placed here.
        paraStart_ = pos_;
        emit(paraStart_, pendingBlock_);
        pendingBlock_.clear();
        text_.clear();
        // Both flags are per paragraph. textSeen_ lets paragraph tags follow other tags, but not
        // text.
        tabSeen_ = false;
        textSeen_ = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != u'{') {
                text_ += line[i];
                textSeen_ = true;
                continue;
            }
            // "{{" yields one literal brace. A lone '}' is ordinary text.
            if (i + 1 < line.size() && line[i + 1] == u'{') {
                text_ += u'{';
                textSeen_ = true;
                ++i;
                continue;
            }
            const qsizetype close = line.indexOf(u'}', i + 1);
            if (close < 0) throw CorpusError(place_, QStringLiteral("Značka nemá konec „}“"));
            // Everything up to the next '}' is one tag. Its content never reaches text_, so
            // positions skip it.
            tag(line.mid(i + 1, close - i - 1).trimmed());
            i = close;
        }
        // plain_ separates paragraphs with a single '\n', while the position count adds two for
        // the reader's CR LF. For example, "ab{b}c" adds 5 to pos_, with bold at paraStart_ + 2.
        plain_ += text_ + u'\n';
        pos_ += static_cast<int>(text_.size()) + 2;
        // Checked after each paragraph, so the end of the whole unit's text stays within two
        // bytes.
        if (pos_ > kMaxPosition)
            throw CorpusError(place_, QStringLiteral("Text ustanovení je delší než %1 znaků; "
                                                     "rozdělte je")
                                          .arg(kMaxPosition));
    }

    // The position of the next character: the paragraph start plus the characters collected so
    // far. Character tags emitted here take effect at that point.
    int here() const { return paraStart_ + static_cast<int>(text_.size()); }

    // Opens or closes a character tag that must not nest with itself.
    void toggle(const QString& name, bool opening) {
        // operator[] starts unknown names as closed. One flag per name makes a tag nested inside
        // itself an error, as is closing a tag that is not open.
        bool& open = open_[name];
        if (opening == open)
            throw CorpusError(place_, opening
                                          ? QStringLiteral("Značka {%1} je už otevřená").arg(name)
                                          : QStringLiteral("Značka {/%1} nemá začátek").arg(name));
        open = opening;
    }

    void simple(const QString& name, bool opening, quint8 on, quint8 off) {
        toggle(name, opening);
        emit(here(), command(opening ? on : off));
    }

    // textSeen_ is set only by characters, so a line like "{b}{zarovnání střed}" passes.
    void requireLineStart(const QString& name) const {
        if (textSeen_)
            throw CorpusError(place_, QStringLiteral("Značka {%1} musí stát na začátku řádku, "
                                                     "před textem")
                                          .arg(name));
    }

    void tag(const QString& tag) {
        // "{}" produces nothing.
        if (tag.isEmpty()) return;
        const QStringList words = tag.split(u' ', Qt::SkipEmptyParts);
        const QString name = words[0];
        const bool closing = name.startsWith(u'/');
        const QString base = closing ? name.mid(1) : name;
        const QStringList args = words.mid(1);
        if (kBlockTags.contains(name))
            throw CorpusError(place_,
                              QStringLiteral("Značka {%1} musí stát sama na řádku").arg(name));
        // Closing tags take no arguments, whichever tag they close.
        if (closing && !args.isEmpty())
            throw CorpusError(place_, QStringLiteral("Značka {%1} nemá údaje").arg(name));

        static const std::map<QString, std::pair<quint8, quint8>> styles = {
            {QStringLiteral("b"), {fmt::kBold, fmt::kBoldOff}},
            {QStringLiteral("i"), {fmt::kItalic, fmt::kItalicOff}},
            {QStringLiteral("u"), {fmt::kUnderline, fmt::kUnderlineOff}},
            {QStringLiteral("s"), {fmt::kStrike, fmt::kStrikeOff}},
            {QStringLiteral("novel"), {fmt::kNovel, fmt::kNovelOff}},
        };
        if (const auto style = styles.find(base); style != styles.end()) {
            if (!args.isEmpty())
                throw CorpusError(place_, QStringLiteral("Značka {%1} nemá údaje").arg(name));
            // A unit marked novel is already wrapped in kNovel/kNovelOff by compile(), so an inner
            // {novel} is refused.
            if (base == QLatin1String("novel") && novel_)
                throw CorpusError(place_, QStringLiteral("Celé ustanovení je označeno novel; "
                                                         "značka {novel} v něm nemá smysl"));
            simple(base, !closing, style->second.first, style->second.second);
        } else if (base == QLatin1String("sup") || base == QLatin1String("sub")) {
            if (!args.isEmpty())
                throw CorpusError(place_, QStringLiteral("Značka {%1} nemá údaje").arg(name));
            // Superscript and subscript share the single kScriptOff, so neither may open while the
            // other is open.
            if (!closing && (open_[QStringLiteral("sup")] || open_[QStringLiteral("sub")]))
                throw CorpusError(place_, QStringLiteral("Horní a dolní index nelze vnořit"));
            simple(base, !closing,
                   base == QLatin1String("sup") ? fmt::kSuperscript : fmt::kSubscript,
                   fmt::kScriptOff);
        } else if (base == QStringLiteral("písmo")) {
            // Closing writes font 0. toggle keeps font tags from nesting, so there is no earlier
            // font to restore.
            toggle(base, !closing);
            QByteArray bytes = command(fmt::kFont);
            bytes += static_cast<char>(closing ? 0 : fontNumber(args.join(u' ')));
            emit(here(), bytes);
        } else if (base == QLatin1String("barva")) {
            toggle(base, !closing);
            QByteArray bytes = command(fmt::kColor);
            // Four bytes follow kColor: the colour's three bytes and a zero. Closing writes four
            // zeros.
            bytes += closing ? QByteArray(4, '\0') : colour(args.join(u' '));
            emit(here(), bytes);
        } else if (base == QLatin1String("odkaz") || base == QLatin1String("pozn")) {
            link(base, closing, args);
        } else if (base == QLatin1String("soubor")) {
            toggle(base, !closing);
            if (closing) {
                emit(here(), command(fmt::kFileRefEnd));
            } else {
                if (args.size() != 1)
                    throw CorpusError(place_, QStringLiteral("{soubor} čeká jméno souboru ve "
                                                             "složce files"));
                // The file reference leaves four zero bytes for the file's identifier, recorded in
                // files_ for finish().
                emitSlot(here(), fmt::kFileRef, args[0], files_);
            }
        } else if (base == QLatin1String("tab") && !closing) {
            if (tabSeen_)
                throw CorpusError(place_, QStringLiteral("Odstavec smí mít jen jednu zarážku "
                                                         "{tab}"));
            tabSeen_ = true;
            if (args.size() != 1)
                throw CorpusError(place_, QStringLiteral("{tab} čeká vzdálenost v twipech"));
            // here() counts from the start of the unit, not the paragraph, so a tab in a later
            // paragraph fails once the text before it is long.
            if (here() > kMaxTabCharacter)
                throw CorpusError(place_, QStringLiteral("Zarážka {tab} smí stát jen v prvních "
                                                         "%1 znacích ustanovení")
                                              .arg(kMaxTabCharacter + 1));
            // kIndentB carries the distance in twips, followed by one byte for the tab's character
            // position. It is placed at the paragraph start, before any other tag in the line.
            QByteArray bytes =
                command16(fmt::kIndentB, number(args[0], 0, 65535, QStringLiteral("Zarážka")));
            bytes += static_cast<char>(here());
            emit(paraStart_, bytes);
        } else if (!closing && paragraphTag(base, args)) {
        } else {
            throw CorpusError(place_, QStringLiteral("Neznámá značka {%1}").arg(name));
        }
    }

    // Returns false for names it does not handle, so tag() can report them. Every branch emits at
    // paraStart_, so the command applies to the whole paragraph.
    bool paragraphTag(const QString& name, const QStringList& args) {
        if (name == QStringLiteral("zarovnání")) {
            requireLineStart(name);
            // Horizontal alignment as its list index: 0 left, 1 centre, 2 right, 3 justified.
            const int value = QStringList{QStringLiteral("vlevo"), QStringLiteral("střed"),
                                          QStringLiteral("vpravo"), QStringLiteral("blok")}
                                  .indexOf(args.join(u' '));
            if (value < 0)
                throw CorpusError(place_, QStringLiteral("Zarovnání je vlevo, střed, vpravo "
                                                         "nebo blok"));
            QByteArray bytes = command(fmt::kHalign);
            bytes += static_cast<char>(value);
            emit(paraStart_, bytes);
        } else if (name == QLatin1String("mezera")) {
            requireLineStart(name);
            if (args.size() != 2 ||
                (args[0] != QStringLiteral("před") && args[0] != QLatin1String("za")))
                throw CorpusError(place_, QStringLiteral("Píše se {mezera před N} nebo {mezera "
                                                         "za N}"));
            emit(paraStart_,
                 command16(args[0] == QStringLiteral("před") ? fmt::kSpaceBefore : fmt::kSpaceAfter,
                           number(args[1], 0, 65535, QStringLiteral("Mezera"))));
        } else if (name == QStringLiteral("odsazení")) {
            requireLineStart(name);
            // which is empty for the one-argument form. That form sets both the first-line indent
            // (kIndentA) and the following-lines indent (kIndentC), so "{odsazení 567}" emits both
            // with 567.
            const QString which = args.size() == 2 ? args[0] : QString();
            if (args.isEmpty() || args.size() > 2 ||
                (args.size() == 2 && which != QStringLiteral("první") &&
                 which != QStringLiteral("další") && which != QLatin1String("vpravo")))
                throw CorpusError(place_, QStringLiteral("Píše se {odsazení N}, {odsazení první "
                                                         "N}, {odsazení další N} nebo {odsazení "
                                                         "vpravo N}"));
            const int twips = number(args.back(), 0, 65535, QStringLiteral("Odsazení"));
            if (which.isEmpty() || which == QStringLiteral("první"))
                emit(paraStart_, command16(fmt::kIndentA, twips));
            if (which.isEmpty() || which == QStringLiteral("další"))
                emit(paraStart_, command16(fmt::kIndentC, twips));
            if (which == QLatin1String("vpravo")) emit(paraStart_, command16(fmt::kIndentD, twips));
        } else if (name == QStringLiteral("obrázek")) {
            requireLineStart(name);
            if (args.isEmpty() || args.size() > 2)
                throw CorpusError(place_, QStringLiteral("Píše se {obrázek soubor [vlevo|střed|"
                                                         "vpravo]}"));
            // Without an alignment word the picture is centred (index 1).
            const int align = args.size() == 1
                                  ? 1
                                  : QStringList{QStringLiteral("vlevo"), QStringLiteral("střed"),
                                                QStringLiteral("vpravo")}
                                        .indexOf(args[1]);
            if (align < 0)
                throw CorpusError(place_, QStringLiteral("Obrázek se zarovná vlevo, střed nebo "
                                                         "vpravo"));
            // The slot for the picture identifier is followed by one alignment byte.
            emitSlot(paraStart_, fmt::kImage, args[0], pictures_,
                     QByteArray(1, static_cast<char>(align)));
        } else {
            return false;
        }
        return true;
    }

    int fontNumber(const QString& text) const {
        static const QStringList names = {QString(),
                                          QStringLiteral("courier new"),
                                          QStringLiteral("symbol"),
                                          QStringLiteral("wingdings"),
                                          QStringLiteral("wingdings 2"),
                                          QStringLiteral("webdings")};
        bool ok = false;
        const int n = text.toInt(&ok);
        // A number from 0 to 255 is used as is. Otherwise the name is looked up without regard to
        // case, and listed names give their index, such as "Symbol" giving 2.
        if (ok && n >= 0 && n <= 255) return n;
        const int named = names.indexOf(text.toLower());
        if (named > 0) return named;
        throw CorpusError(place_, QStringLiteral("Neznámé písmo „%1“").arg(text));
    }

    QByteArray colour(QString text) const {
        // The leading '#' is optional. The six hex digits become three bytes in written order plus
        // a zero, so "#FF8000" gives FF 80 00 00.
        if (text.startsWith(u'#')) text.remove(0, 1);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        if (!hex.match(text).hasMatch())
            throw CorpusError(
                place_, QStringLiteral("Barva se píše RRGGBB šestnáctkově, ne „%1“").arg(text));
        QByteArray bytes = QByteArray::fromHex(text.toLatin1());
        bytes += '\0';
        return bytes;
    }

    // ------------------------------------------------------------ links

    void link(const QString& base, bool closing, const QStringList& args) {
        // {odkaz} and {pozn} exclude each other, so linkVisible_ always belongs to the one link
        // that is open.
        if (!closing && (open_[QStringLiteral("odkaz")] || open_[QStringLiteral("pozn")]))
            throw CorpusError(place_, QStringLiteral("Odkazy a značky poznámek nelze vnořit"));
        toggle(base, !closing);
        if (closing) {
            // A closing tag writes an end command only if its opening wrote a start.
            if (linkVisible_)
                emit(here(),
                     command(base == QLatin1String("pozn") ? fmt::kNoteEnd : fmt::kHrefEnd));
            return;
        }
        MarkupLink l;
        // Links are numbered in order of opening, counting back-only links that write nothing into
        // the text.
        l.number = static_cast<int>(links_.size()) + 1;
        l.place = place_;
        if (base == QLatin1String("pozn")) {
            if (args.size() != 1)
                throw CorpusError(place_, QStringLiteral("{pozn} čeká označení poznámky"));
            l.note = true;
            // A note mark leads one way (direction 1) to the unit whose path is "pozn" followed by
            // the mark.
            l.path = QStringLiteral("pozn") + args[0];
            l.direction = 1;
        } else {
            readLinkTarget(l, args);
        }
        // A back-only link (direction 2) leaves no command in the text but is still returned in
        // links.
        linkVisible_ = l.direction != 2;
        if (linkVisible_) {
            QByteArray bytes = command16(l.note ? fmt::kNote : fmt::kHref, l.number);
            if (l.exact) bytes += command(fmt::kHrefExact);
            if (l.suspect) bytes += command(fmt::kHrefSuspect);
            emit(here(), bytes);
        }
        links_.push_back(l);
    }

    void readLinkTarget(MarkupLink& l, const QStringList& args) const {
        static const QRegularExpression numberYear(QStringLiteral("^\\d+/\\d+$"));
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& word = args[i];
            const QString key = word.section(u'=', 0, 0);
            const QString value = word.contains(u'=') ? word.section(u'=', 1) : QString();
            // A number/year word is read together with the word after it, both passed to
            // parseCitation, and the index skips that second word. Only the first such word sets
            // the act.
            if (numberYear.match(word).hasMatch() && !l.act) {
                l.act = parseCitation(corpus_, word, args.value(i + 1), place_);
                ++i;
            } else if (word == QStringLiteral("přesně")) {
                l.exact = true;
            } else if (key == QStringLiteral("přesně")) {
                l.exact = true;
                l.exactDate = parseCorpusDate(value, place_);
            } else if (word == QStringLiteral("podezřelý")) {
                l.suspect = true;
            } else if (word == QLatin1String("judikatura")) {
                l.caseLaw = true;
            } else if (key == QStringLiteral("směr") && word.contains(u'=')) {
                l.direction = QStringList{QStringLiteral("oba"), QStringLiteral("tam"),
                                          QStringLiteral("zpět")}
                                  .indexOf(value);
                if (l.direction < 0)
                    throw CorpusError(place_, QStringLiteral("Směr odkazu je oba, tam nebo zpět"));
            } else if (l.path.isEmpty() && !word.contains(u'=')) {
                l.path = word;
            } else {
                throw CorpusError(place_, QStringLiteral("Nadbytečný údaj odkazu „%1“").arg(word));
            }
        }
        // A link needs either an act or a path. Exact and case-law links also need another act.
        if (!l.act && l.path.isEmpty())
            throw CorpusError(place_, QStringLiteral("Odkaz nemá cíl: uveďte předpis (číslo/rok "
                                                     "zkratka) nebo cestu ustanovení"));
        if (!l.act && (l.exact || l.caseLaw))
            throw CorpusError(place_, QStringLiteral("Přesný odkaz a odkaz judikatury musí vést "
                                                     "do jiného předpisu"));
    }

    // ------------------------------------------------------------ result

    CompiledText finish() {
        CompiledText result;
        // The format stream is built from entries_ in ascending position. Each entry is written as
        // a two-byte position, its bytes, and a terminating zero.
        result.text = storedText(plain_);
        std::map<int, qsizetype> entryStart;
        for (const auto& [position, bytes] : entries_) {
            if (bytes.isEmpty()) continue;
            result.format += static_cast<char>(position & 0xFF);
            result.format += static_cast<char>((position >> 8) & 0xFF);
            // This records where an entry's bytes begin. For example, a lone first entry at
            // position 0 holding kNovel gives 00 00 kNovel 00, with entryStart[0] = 2.
            entryStart[position] = result.format.size();
            result.format += bytes;
            result.format += '\0';
        }
        // Turns each slot's in-entry offset into an offset within the whole stream. at() always
        // finds the entry, since emitSlot gave it at least its command byte.
        const auto place = [&](const std::vector<Slot>& slots, std::vector<MarkupSlot>& out) {
            for (const Slot& s : slots)
                out.push_back({s.file, entryStart.at(s.position) + s.offsetInEntry, s.place});
        };
        place(pictures_, result.pictures);
        place(files_, result.files);
        result.links = links_;
        return result;
    }

    const Corpus& corpus_;
    const bool novel_;
    const SourcePlace header_;
    SourcePlace place_;

    // The whole unit's text without tags, with paragraphs separated by '\n'.
    QString plain_;
    // Where the next paragraph starts, in the reader's count, with two per line end.
    int pos_ = 0;
    int paraStart_ = 0;
    // The current paragraph's text, without tags.
    QString text_;
    bool textSeen_ = false;
    bool tabSeen_ = false;
    // Whether the currently open link wrote its start command.
    bool linkVisible_ = false;
    // Table commands waiting for the next paragraph start or for the end of the unit.
    QByteArray pendingBlock_;
    // Stack of open tables, with the innermost last.
    std::vector<Table> tables_;
    // Open or closed state of each character tag seen so far, by name.
    std::map<QString, bool> open_;
    // Format commands keyed by text position; the key becomes the two-byte position in the stream.
    std::map<int, QByteArray> entries_;
    std::vector<Slot> pictures_;
    std::vector<Slot> files_;
    std::vector<MarkupLink> links_;
};

}  // namespace

// Each call builds a new Compiler, since its state serves one unit only.
CompiledText compileMarkup(const Corpus& corpus, const QStringList& lines,
                           const std::vector<int>& lineNumbers, bool novel,
                           const SourcePlace& header) {
    Compiler compiler(corpus, novel, header);
    return compiler.compile(lines, lineNumbers);
}

}  // namespace kodex::datagen
