// The RTF reader (a tokenizer driving a stack of group states into QTextCursor calls) and the
// RTF writer (one pass over the blocks and fragments of a QTextDocument).
#include "platform/rtf.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "platform/cp1250.h"

namespace kodex {

namespace {

// ---- Shared between reader and writer ----

// RTF measures in twips; QTextDocument in pixels of a 96 dpi screen.
constexpr double kTwipsPerPixel = 15.0;
// The indent of one list level in twips.
constexpr int kListIndentTwips = 360;
// The code page of the "Symbol" character set, as Windows numbers it.
constexpr int kSymbolCodePage = 42;

// Both directions of the format share this set of list kinds. The reader produces them from RTF
// numbering words and the writer from Qt list styles, so each side converts through it rather than
// straight to the other format.
enum class tliststyle { none, bullet, decimal, lowerAlpha, upperAlpha, lowerRoman, upperRoman };

// Converts a list kind to a Qt list style. Bullet and none both fall through to ListDisc, so
// callers must drop plain paragraphs (style none) before they get here, as emitParagraph does.
QTextListFormat::Style qtListStyle(tliststyle style) {
    switch (style) {
        case tliststyle::decimal:
            return QTextListFormat::ListDecimal;
        case tliststyle::lowerAlpha:
            return QTextListFormat::ListLowerAlpha;
        case tliststyle::upperAlpha:
            return QTextListFormat::ListUpperAlpha;
        case tliststyle::lowerRoman:
            return QTextListFormat::ListLowerRoman;
        case tliststyle::upperRoman:
            return QTextListFormat::ListUpperRoman;
        case tliststyle::bullet:
        case tliststyle::none:
            break;
    }
    return QTextListFormat::ListDisc;
}

// Every Qt style not named in the cases, such as disc, circle or square, becomes a bullet. The
// writer then emits them all as the Symbol-font bullet marker.
tliststyle ourListStyle(QTextListFormat::Style style) {
    switch (style) {
        case QTextListFormat::ListDecimal:
            return tliststyle::decimal;
        case QTextListFormat::ListLowerAlpha:
            return tliststyle::lowerAlpha;
        case QTextListFormat::ListUpperAlpha:
            return tliststyle::upperAlpha;
        case QTextListFormat::ListLowerRoman:
            return tliststyle::lowerRoman;
        case QTextListFormat::ListUpperRoman:
            return tliststyle::upperRoman;
        default:
            return tliststyle::bullet;
    }
}

// ---- Code pages ----

// The code page of an RTF character set number; 0 for "the document's".
int codePageOfCharset(int charset) {
    // Unknown character sets give 0. fontTableWord uses that to leave the font's code page
    // unchanged, apart from charset 1, which it maps to 0 deliberately.
    switch (charset) {
        case 0:
            return 1252;
        case 2:
            return kSymbolCodePage;
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 255:
            return 437;
        default:
            return 0;
    }
}

// Code page 1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives the QStringDecoder name for a code page. It returns nullptr for pages decoded by hand
// (1250, 1252, Symbol) and for pages it does not know; decode then falls back to Latin-1.
const char* codePageName(int codePage) {
    switch (codePage) {
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 874:
            return "windows-874";
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "EUC-KR";
        case 950:
            return "Big5";
        case 1251:
            return "windows-1251";
        case 1253:
            return "windows-1253";
        case 1254:
            return "windows-1254";
        case 1255:
            return "windows-1255";
        case 1256:
            return "windows-1256";
        case 1257:
            return "windows-1257";
        case 1258:
            return "windows-1258";
        case 10000:
            return "macintosh";
        default:
            return nullptr;
    }
}

// Turns byte runs into text for one code page at a time. It keeps one QStringDecoder per code
// page, so building a decoder once pays off across many runs. The reader owns a single instance,
// which is used for both text and font names.
class tdecoders {
  public:
    // Code pages 1250, 1252 and Symbol are handled without a QStringDecoder. The rest go through a
    // cached decoder when codePageName knows them and Qt can build one; otherwise each byte is
    // read as Latin-1.
    QString decode(const QByteArray& bytes, int codePage) {
        switch (codePage) {
            case 1250:
                return fromCp1250(bytes);
            // Only bytes 0x80 to 0x9F are looked up in the table; every other byte is its own code
            // point. For example, byte 0x93 becomes kCp1252High[0x13].
            case 1252: {
                QString text;
                text.reserve(bytes.size());
                for (const char byte : bytes) {
                    const auto c = static_cast<unsigned char>(byte);
                    text += (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
                }
                return text;
            }
            // The writer marks bullets as byte 0xB7 in a Symbol-charset font. Mapping that one
            // byte back to U+2022 lets a written bullet list be read back.
            case kSymbolCodePage: {
                // Only the bullet of the Symbol font has a meaning outside that font.
                QString text;
                for (const char byte : bytes) {
                    const auto c = static_cast<unsigned char>(byte);
                    text += c == 0xB7 ? QChar(0x2022) : QChar(c);
                }
                return text;
            }
            default:
                break;
        }
        const char* name = codePageName(codePage);
        if (name) {
            // The decoder is created on the first use of each code page and kept afterwards.
            // Keeping it this way avoids repeated lookup by name, because QStringDecoder
            // construction is done once per page.
            auto found = decoders_.find(codePage);
            if (found == decoders_.end()) {
                found = decoders_.emplace(codePage, QStringDecoder(name)).first;
            }
            // A decoder Qt cannot provide is still cached, but it is invalid, so this page falls
            // back to Latin-1 every time.
            if (found->second.isValid()) return found->second.decode(bytes);
        }
        return QString::fromLatin1(bytes);
    }

  private:
    // Keyed by Windows code page number. Entries are never removed while the reader lives.
    std::map<int, QStringDecoder> decoders_;
};

// ---- Reader ----

struct tcharstate {
    // The default of -1 makes codePage and charFormat use defaultFont_ (\deff) until a \f word
    // names a font.
    int font = -1;  // font number; -1 is the document's default font
    // Stored in half-points as RTF writes it; 24 means 12 pt in charFormat.
    int halfPoints = 24;
    int colour = 0;      // colour table index, 0 = automatic
    int background = 0;  // colour table index, 0 = none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0;  // 0 normal, 1 superscript, 2 subscript

    // appendText uses this equality to merge text into the previous run when no formatting
    // changed, so each run carries one distinct format.
    bool operator==(const tcharstate&) const = default;
};

// Paragraph properties as RTF gives them. Distances are in twips, and blockFormat converts them to
// pixels.
struct tparastate {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0;  // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int listOverride = 0;  // \ls, 0 = none
    int listLevel = 0;     // \ilvl
    // Set only through a \pn group, by paragraphNumberingWord writing into the saved state of the
    // enclosing group. listStyle gives it priority over listOverride.
    int pnKind = 0;        // old-style numbering: 0 none, 1 bullet, 2 numbered
    tliststyle pnStyle = tliststyle::decimal;
};

// Says where the bytes and control words of the current group go. It is inherited by nested
// groups, because the whole group state is copied on '{'. So once a group is set to skip,
// everything inside it stays skipped.
enum class tdestination {
    text,
    skip,
    fontTable,
    colourTable,
    styleSheet,
    listTable,
    listOverrideTable,
    paragraphNumbering,
};

// One group's state. It is pushed on '{' and restored on '}', which is how RTF scopes formatting
// and destinations to braces.
struct tgroupstate {
    tcharstate ch;
    tparastate para;
    tdestination destination = tdestination::text;
    int unicodeSkip = 1;  // \uc
    int style = -1;       // the style an entry of the style sheet defines
    // Only -1 outside a \pn destination. When set, it is the index in stack_ of the state saved
    // when the \pn group opened, i.e. the paragraph state that the group's closing brace restores.
    int pnOwner = -1;     // stack index of the group whose paragraph \pn describes
};

// A font table entry. The raw name bytes are collected until ';' and only then decoded, because
// the entry's \fcharset or \cpg may come before the name is complete.
struct tfont {
    QByteArray nameBytes;
    QString name;
    int codePage = 0;  // 0 = the document's
};

// A style sheet entry. It is captured when the entry's ';' is read and applied by \s or \cs in the
// text.
struct tstyle {
    tcharstate ch;
    tparastate para;
};

// One \list of the list table. Each \listlevel adds a format slot, which \levelnfc then fills in.
struct tlistdefinition {
    int id = 0;
    std::vector<int> levelFormats;  // \levelnfc per level
};

// Links an \ls number used by paragraphs to the \listid of a list definition.
struct tlistoverride {
    int listId = 0;
    int number = 0;  // \ls
};

// Text that shares one character state. Runs are collected until the paragraph ends and then
// inserted with charFormat.
struct trun {
    QString text;
    tcharstate ch;
};

// Nesting deeper than this is read as an ignorable destination: no document needs it. Groups
// nested deeper still are only counted, so the state stack stays bounded on hostile input.
constexpr size_t kMaxDepth = 512;

// A single-pass RTF parser. read() tokenizes the input, handles braces itself, and sends control
// words, control symbols and text bytes to the current destination. Text bytes wait in bytes_
// until a code page change or a token forces decoding, then join runs_. endParagraph turns runs_
// into one block at the QTextCursor. The font, colour, style and list tables are collected on the
// way, so they must come before the text that uses them.
class trtfreader {
  public:
    // Both the input and the document are held by reference, so both must outlive the reader.
    trtfreader(const QByteArray& in, QTextDocument& document)
        : in_(in), document_(document), cursor_(&document) {}

    // Clears the document, then fills it from in_. It is meant to be called once, since pos_ and
    // the tables are never reset.
    void read();

  private:
    // Tokens.
    void controlWord(const QByteArray& word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void storeByte(char byte);
    bool skipping();

    // Text.
    int codePage() const;
    void flushBytes();
    void appendText(const QString& text);
    void endParagraph();
    void emitParagraph();

    // Destinations.
    bool destinationWord(const QByteArray& word, bool starred);
    void fontTableWord(const QByteArray& word, bool hasParameter, int parameter);
    void listTableWord(const QByteArray& word, int parameter);
    void paragraphNumberingWord(const QByteArray& word);
    bool formattingWord(const QByteArray& word, bool hasParameter, int parameter);
    void tableText(char byte);

    // Formats.
    QTextCharFormat charFormat(const tcharstate& ch) const;
    QTextBlockFormat blockFormat(const tparastate& para) const;
    tliststyle listStyle(const tparastate& para) const;
    int listIndent(const tparastate& para) const;

    // A reference to the caller's bytes; pos_ indexes into it.
    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextDocument& document_;
    QTextCursor cursor_;
    tdecoders decoders_;

    std::vector<tgroupstate> stack_;
    // Counts braces opened past the depth limit. It is needed so that their closing braces do not
    // pop kept states too early.
    size_t excessDepth_ = 0;  // open groups nested deeper than the stack keeps
    tgroupstate state_;
    // Set by \* and cleared by the next token. controlWord passes it to destinationWord so that
    // unknown ignorable destinations are skipped.
    bool starPending_ = false;
    // Counts fallback characters still to skip. Braces reset it, so a fallback never crosses a
    // group boundary.
    int skipCount_ = 0;  // fallback characters still to skip after \u

    // Used for text whose font has no code page of its own. \ansi, \mac, \pc, \pca and \ansicpg
    // set it.
    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, tfont> fonts_;
    // The font table entry whose words and name bytes are being read. -1 after its ';', so stray
    // bytes are ignored until the next \f.
    int currentFont_ = -1;
    std::vector<QColor> colours_;
    // The components of the colour table entry being read. They are reset after each ';'.
    int red_ = 0, green_ = 0, blue_ = 0;
    // Set when the entry has any \red, \green or \blue word. Without one, the entry is stored as
    // an invalid QColor, which charFormat treats as automatic.
    bool colourGiven_ = false;
    std::map<int, tstyle> styles_;
    std::vector<tlistdefinition> lists_;
    std::vector<tlistoverride> overrides_;

    QByteArray bytes_;
    // The code page of the bytes now in bytes_. storeByte flushes before the page changes, so all
    // of bytes_ decodes with one page.
    int bytesCodePage_ = 0;
    std::vector<trun> runs_;
    // The cleared document already has one empty block. The first paragraph is written into it
    // rather than after it.
    bool firstBlock_ = true;
    // The lists of the current run of list paragraphs, by indent.
    std::map<int, std::pair<tliststyle, QTextList*>> openLists_;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything that is not a hex digit, so a damaged \' escape can be detected.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Braces, backslash sequences and raw bytes are handled here; everything else is left to the token
// methods. Each brace first flushes pending bytes, so text decoded in one group's code page never
// takes on another's.
void trtfreader::read() {
    document_.clear();
    // A fresh cursor is needed after clear(), so that it points at the start of the now-empty
    // document.
    cursor_ = QTextCursor(&document_);
    const qsizetype size = in_.size();
    while (pos_ < size) {
        const char c = in_[pos_];
        if (c == '{') {
            ++pos_;
            flushBytes();
            skipCount_ = 0;
            // The stack grows to at most kMaxDepth + 1 states. Beyond that only excessDepth_
            // grows, and state_ keeps its skip destination.
            if (stack_.size() > kMaxDepth)
                ++excessDepth_;
            else
                stack_.push_back(state_);
            // The group that pushes the stack past kMaxDepth is turned into a skipped destination.
            // All groups nested inside it then inherit skip.
            if (stack_.size() > kMaxDepth) state_.destination = tdestination::skip;
            continue;
        }
        if (c == '}') {
            ++pos_;
            flushBytes();
            skipCount_ = 0;
            starPending_ = false;
            // Closing an excess group must not pop a kept state. Otherwise the braces of the deep
            // part would unwind groups that are still open.
            if (excessDepth_ > 0) {
                --excessDepth_;  // still below the deepest kept group: its state is skipping
                continue;
            }
            // Stray closing braces are ignored. The outermost state then simply continues.
            if (stack_.empty()) continue;  // more closing braces than opening ones
            state_ = stack_.back();
            stack_.pop_back();
            continue;
        }
        if (c == '\\') {
            ++pos_;
            if (pos_ >= size) break;
            const char next = in_[pos_];
            // A control word is at most 32 letters. Letters after that cut are read again as
            // ordinary text on the next pass of the loop.
            if (isLetter(next)) {
                const qsizetype start = pos_;
                while (pos_ < size && isLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
                const QByteArray word = in_.mid(start, pos_ - start);
                bool negative = false;
                bool hasParameter = false;
                qint64 parameter = 0;
                // A '-' counts as a sign only when a digit follows. Otherwise it stays in the
                // input and is read as text.
                if (pos_ < size && in_[pos_] == '-' && pos_ + 1 < size && isDigit(in_[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                while (pos_ < size && isDigit(in_[pos_])) {
                    hasParameter = true;
                    // Digits past about twelve stop adding to the value but are still consumed, so
                    // the number cannot overflow before the clamp.
                    if (parameter < 100000000000LL) parameter = parameter * 10 + (in_[pos_] - '0');
                    ++pos_;
                }
                // One space after a control word is its delimiter and belongs to the word, not the
                // text. For example, "\b bold" yields the text "bold".
                if (pos_ < size && in_[pos_] == ' ') ++pos_;
                // The parameter is clamped to the int range. For example, "\fs99999999999999"
                // becomes 2147483647.
                parameter = std::clamp<qint64>(negative ? -parameter : parameter, -2147483647LL,
                                               2147483647LL);
                // \bin is handled before the destination logic, because its parameter counts raw
                // bytes that must not be tokenized, even in skipped groups.
                if (word == "bin") {
                    // Binary data is skipped whatever the destination.
                    flushBytes();
                    // A negative count skips nothing, and a count past the end stops at the end of
                    // input.
                    pos_ = std::min<qsizetype>(size, pos_ + std::max<qint64>(0, parameter));
                    continue;
                }
                controlWord(word, hasParameter, static_cast<int>(parameter));
            } else if (next == '\'') {
                ++pos_;
                int value = -1;
                if (pos_ + 1 < size) {
                    const int high = hexValue(in_[pos_]);
                    const int low = hexValue(in_[pos_ + 1]);
                    if (high >= 0 && low >= 0) value = high * 16 + low;
                }
                // pos_ is not moved past the two characters, so they are then read as ordinary
                // input.
                if (value < 0) continue;  // a damaged escape is dropped
                pos_ += 2;
                textByte(static_cast<char>(value));
            } else {
                ++pos_;
                controlSymbol(next);
            }
            continue;
        }
        ++pos_;
        // Raw line breaks are only formatting in RTF. Paragraphs end only at \par or at an escaped
        // line break.
        if (c == '\r' || c == '\n') continue;
        textByte(c);
    }
    // Text left after the last token becomes a final paragraph even without a closing \par. An
    // empty tail adds no block.
    flushBytes();
    if (!runs_.empty()) emitParagraph();
}

bool trtfreader::skipping() {
    if (skipCount_ <= 0) return false;
    --skipCount_;
    return true;
}

// The current character font, or the \deff font when none is set, decides the code page. Fonts
// with no page from \fcharset or \cpg use the document's.
int trtfreader::codePage() const {
    const int number = state_.ch.font >= 0 ? state_.ch.font : defaultFont_;
    const auto found = fonts_.find(number);
    if (found != fonts_.end() && found->second.codePage != 0) return found->second.codePage;
    return documentCodePage_;
}

// The copy is taken and bytes_ cleared before decoding, so appendText works on a finished run.
void trtfreader::flushBytes() {
    if (bytes_.isEmpty()) return;
    const QByteArray bytes = bytes_;
    bytes_.clear();
    appendText(decoders_.decode(bytes, bytesCodePage_));
}

// Strips characters the document should not hold, drops hidden text, and appends to the current
// run or starts a new one when the character state differs.
void trtfreader::appendText(const QString& given) {
    // Control characters other than the tab are no text, whether they came as raw bytes, as
    // Unicode control words or out of a code page, and neither is the character that stands
    // for an embedded object in a document; the writer never writes them.
    QString text = given;
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0xFFFC;
    });
    // Hidden text (\v) is dropped here. The bytes were still decoded, so the code page tracking
    // stays consistent.
    if (text.isEmpty() || state_.ch.hidden) return;
    if (runs_.empty() || !(runs_.back().ch == state_.ch)) {
        runs_.push_back({text, state_.ch});
    } else {
        runs_.back().text += text;
    }
}

// Any text byte ends a pending \*, since \* only marks a destination word that comes right after
// it.
void trtfreader::textByte(char byte) {
    if (skipping()) return;
    starPending_ = false;
    storeByte(byte);
}

// Sends one byte to whatever the current destination collects. Text bytes are buffered for
// decoding; table bytes build font names and end colour and style entries at ';'. Skipped and
// numbering destinations drop their bytes.
void trtfreader::storeByte(char byte) {
    switch (state_.destination) {
        case tdestination::text: {
            if (byte == '\t') {
                flushBytes();
                appendText(QStringLiteral("\t"));
                return;
            }
            // Other raw control bytes are dropped before they reach the decoder.
            if (static_cast<unsigned char>(byte) < 0x20) return;
            const int page = codePage();
            // A change of font code page in the middle of a run decodes the earlier bytes with
            // their own page first.
            if (!bytes_.isEmpty() && page != bytesCodePage_) flushBytes();
            bytesCodePage_ = page;
            bytes_ += byte;
            return;
        }
        case tdestination::fontTable:
            // Bytes outside a \f entry, such as text after the entry's ';', belong to no font.
            if (currentFont_ < 0) return;
            // The name is decoded only at ';', with the code page the entry declared, so
            // \fcharset238 names come back as code page 1250 text.
            if (byte == ';') {
                tfont& font = fonts_[currentFont_];
                const int page = font.codePage != 0 ? font.codePage : documentCodePage_;
                font.name = decoders_.decode(font.nameBytes, page).trimmed();
                currentFont_ = -1;
            } else {
                fonts_[currentFont_].nameBytes += byte;
            }
            return;
        case tdestination::colourTable:
            if (byte == ';') {
                // Each ';' ends one entry, so entry numbers follow their order. The usual empty
                // first entry becomes index 0, the automatic colour.
                colours_.push_back(colourGiven_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colourGiven_ = false;
            }
            return;
        // An entry is stored under its \s or \cs number with the formatting gathered so far.
        // Resetting style then keeps a second ';' from storing the entry again.
        case tdestination::styleSheet:
            if (byte == ';' && state_.style >= 0) {
                styles_[state_.style] = {state_.ch, state_.para};
                state_.style = -1;
            }
            return;
        default:
            return;
    }
}

// Handles a backslash followed by one non-letter. \* is taken first, because it marks the next
// word rather than being a token on its own.
void trtfreader::controlSymbol(char symbol) {
    flushBytes();
    if (symbol == '*') {
        starPending_ = true;
        return;
    }
    if (skipping()) return;
    starPending_ = false;
    if (state_.destination == tdestination::text) {
        switch (symbol) {
            case '\\':
            case '{':
            case '}':
                // Escaped backslash and braces are literal bytes. They go through storeByte so
                // they join the current code page run.
                storeByte(symbol);
                return;
            case '~':
                appendText(QString(QChar(0x00A0)));
                return;
            case '_':
                appendText(QString(QChar(0x2011)));
                return;
            case '-':
                appendText(QString(QChar(0x00AD)));
                return;
            // A backslash before a raw line break is an old way of writing \par.
            case '\r':
            case '\n':
                endParagraph();
                return;
            default:
                return;
        }
    }
    // Inside the font table, escaped backslash and braces can be part of a font name.
    if ((symbol == '\\' || symbol == '{' || symbol == '}') &&
        state_.destination == tdestination::fontTable)
        storeByte(symbol);
}

void trtfreader::controlWord(const QByteArray& word, bool hasParameter, int parameter) {
    flushBytes();
    if (skipping()) return;
    const bool starred = starPending_;
    starPending_ = false;
    // A skipped group ignores all words, including destination words. So nested tables inside it
    // stay skipped.
    if (state_.destination == tdestination::skip) return;
    // Destination words are checked before the per-destination handling, so \pn or \fonttbl work
    // wherever a group begins.
    if (destinationWord(word, starred)) return;
    switch (state_.destination) {
        case tdestination::fontTable:
            fontTableWord(word, hasParameter, parameter);
            return;
        case tdestination::colourTable:
            // Each component is clamped to 0..255 and marks the entry as given, so a partial entry
            // such as "\red255;" is still a colour.
            if (word == "red") {
                red_ = std::clamp(parameter, 0, 255);
                colourGiven_ = true;
            } else if (word == "green") {
                green_ = std::clamp(parameter, 0, 255);
                colourGiven_ = true;
            } else if (word == "blue") {
                blue_ = std::clamp(parameter, 0, 255);
                colourGiven_ = true;
            }
            return;
        case tdestination::listTable:
        case tdestination::listOverrideTable:
            listTableWord(word, parameter);
            return;
        case tdestination::paragraphNumbering:
            paragraphNumberingWord(word);
            return;
        case tdestination::styleSheet:
            // \s and \cs choose the style number the entry defines. The formatting words that
            // follow shape its state.
            if (word == "s" || word == "cs") {
                state_.style = parameter;
                return;
            }
            // Section and table styles are not stored. Clearing style keeps their formatting from
            // landing under an earlier number.
            if (word == "ds" || word == "ts") {
                state_.style = -1;
                return;
            }
            // The other words build the character and paragraph state of the entry, in the copy of
            // the state that belongs to this group.
            formattingWord(word, hasParameter, parameter);
            return;
        case tdestination::text:
            break;
        case tdestination::skip:
            return;
    }
    // Document properties.
    if (word == "ansicpg") {
        if (parameter > 0) documentCodePage_ = parameter;
        return;
    }
    if (word == "ansi") {
        documentCodePage_ = 1252;
        return;
    }
    if (word == "mac") {
        documentCodePage_ = 10000;
        return;
    }
    if (word == "pc") {
        documentCodePage_ = 437;
        return;
    }
    if (word == "pca") {
        documentCodePage_ = 850;
        return;
    }
    if (word == "deff") {
        defaultFont_ = parameter;
        return;
    }
    if (word == "uc") {
        state_.unicodeSkip = std::clamp(parameter, 0, 16);
        return;
    }
    if (word == "u") {
        appendText(
            QString(QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter))));
        skipCount_ = state_.unicodeSkip;
        return;
    }
    // Paragraphs and special characters.
    if (word == "par" || word == "sect" || word == "page") {
        endParagraph();
        return;
    }
    // Each table cell ends with a tab from \cell. The last one is removed so that a row "a\cell
    // b\cell\row" becomes the line "a<tab>b".
    if (word == "row" || word == "nestrow") {
        if (!runs_.empty() && runs_.back().text.endsWith(QLatin1Char('\t')))
            runs_.back().text.chop(1);
        endParagraph();
        return;
    }
    // Applying a paragraph style replaces both states with the style's, like \pard\plain followed
    // by the style's own words.
    if (word == "s") {
        const auto found = styles_.find(parameter);
        if (found != styles_.end()) {
            state_.para = found->second.para;
            state_.ch = found->second.ch;
        }
        return;
    }
    if (word == "cs") {
        const auto found = styles_.find(parameter);
        if (found != styles_.end()) state_.ch = found->second.ch;
        return;
    }
    // Special characters as control words. \cell becomes a tab, so tables read as tab-separated
    // lines; \line becomes U+2028, which the writer writes back as \line.
    static const QHash<QByteArray, char16_t> kSpecials{
        {"tab", u'\t'},      {"cell", u'\t'},       {"nestcell", u'\t'},   {"line", 0x2028},
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
    };
    const auto special = kSpecials.find(word);
    if (special != kSpecials.end()) {
        appendText(QString(QChar(*special)));
        return;
    }
    formattingWord(word, hasParameter, parameter);
}

// Switches the current group to a new destination and returns true when the word names one. Known
// tables are read; \* destinations and a fixed set of non-text destinations are skipped. Any other
// word returns false and is handled as an ordinary word.
bool trtfreader::destinationWord(const QByteArray& word, bool starred) {
    static const QHash<QByteArray, tdestination> kKnown{
        {"fonttbl", tdestination::fontTable},
        {"colortbl", tdestination::colourTable},
        {"stylesheet", tdestination::styleSheet},
        {"listtable", tdestination::listTable},
        {"listoverridetable", tdestination::listOverrideTable},
        {"pn", tdestination::paragraphNumbering},
    };
    // Destinations whose content is not document text even though they are not marked
    // ignorable.
    static const QSet<QByteArray> kSkipped{
        "info",
        "pict",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "annotation",
        "object",
        "objdata",
        "xe",
        "tc",
        "txe",
        "rxe",
        "pntext",
        "listtext",
        "fldinst",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "nonshppict",
        "shp",
        "shpinst",
        "do",
        "revtbl",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "filetbl",
        "pgdsctbl",
        "template",
        "docvar",
        "userprops",
        "background",
        "sp",
        "sn",
        "sv",
        "atnid",
        "atnauthor",
        "atrfstart",
        "atrfend",
        "bkmkstart",
        "bkmkend",
        "mmathPr",
        "author",
        "operator",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "category",
        "hlinkbase",
        "buptim",
        "creatim",
        "printim",
        "revtim",
    };
    // The known tables take priority even after \*, so "{\*\listtable ...}" is still read.
    const auto known = kKnown.find(word);
    if (known != kKnown.end()) {
        // A \pn is only honoured inside text. Inside a table or another \pn it turns the group
        // into a skipped one.
        if (*known == tdestination::paragraphNumbering) {
            // \pn describes the paragraph of the enclosing group.
            if (state_.destination != tdestination::text) {
                state_.destination = tdestination::skip;
                return true;
            }
            // stack_.back() is the state saved when the \pn group opened, which is the paragraph's
            // own state. Changes made there survive the group's closing brace because that brace
            // restores this saved state.
            state_.pnOwner = static_cast<int>(stack_.size()) - 1;
        }
        state_.destination = *known;
        return true;
    }
    // An unknown ignorable destination is skipped as a whole.
    if (starred) {
        // Character styles are ignorable entries of the style sheet that we do read.
        if (word == "cs" && state_.destination == tdestination::styleSheet) return false;
        state_.destination = tdestination::skip;
        return true;
    }
    // Destinations like pntext and listtext hold the visible list marker, which the reader
    // rebuilds as a Qt list. Reading them as text would repeat the marker.
    if (kSkipped.contains(word)) {
        state_.destination = tdestination::skip;
        return true;
    }
    return false;
}

// Reads the words of one font table entry. \f starts a fresh entry and makes it current; the other
// words only apply while an entry is current.
void trtfreader::fontTableWord(const QByteArray& word, bool hasParameter, int parameter) {
    if (word == "f" && hasParameter) {
        currentFont_ = parameter;
        fonts_[parameter] = tfont();
    } else if (word == "fcharset" && currentFont_ >= 0) {
        const int page = codePageOfCharset(parameter);
        // Charset 1 explicitly means the document's page (0). Other unknown charsets leave the
        // page as it was.
        if (page != 0 || parameter == 1) fonts_[currentFont_].codePage = page;
    } else if (word == "cpg" && currentFont_ >= 0 && parameter > 0) {
        fonts_[currentFont_].codePage = parameter;
    }
}

// Builds list definitions and overrides. Each word updates the most recently started entry, and
// words that arrive before any entry are ignored.
void trtfreader::listTableWord(const QByteArray& word, int parameter) {
    if (state_.destination == tdestination::listTable) {
        if (word == "list") {
            lists_.emplace_back();
        } else if (word == "listlevel") {
            if (!lists_.empty()) lists_.back().levelFormats.push_back(0);
        } else if (word == "levelnfc" || word == "levelnfcn") {
            if (!lists_.empty() && !lists_.back().levelFormats.empty())
                lists_.back().levelFormats.back() = parameter;
        } else if (word == "listid") {
            if (!lists_.empty()) lists_.back().id = parameter;
        }
        return;
    }
    // Outside the list table, the destination is the override table.
    if (word == "listoverride") {
        overrides_.emplace_back();
    } else if (word == "listid") {
        if (!overrides_.empty()) overrides_.back().listId = parameter;
    } else if (word == "ls") {
        if (!overrides_.empty()) overrides_.back().number = parameter;
    }
}

// Writes \pn words into the paragraph state that pnOwner points at. This only works while the \pn
// group is still open.
void trtfreader::paragraphNumberingWord(const QByteArray& word) {
    // pnOwner may point past the stack when the state was inherited into a deeper group whose
    // owner is gone. Such words are dropped.
    if (state_.pnOwner < 0 || state_.pnOwner >= static_cast<int>(stack_.size())) return;
    tparastate& para = stack_[static_cast<size_t>(state_.pnOwner)].para;
    if (word == "pnlvlblt") {
        para.pnKind = 1;
    } else if (word == "pnlvlbody" || word == "pnlvl") {
        para.pnKind = 2;
    } else if (word == "pnlvlcont") {
        para.pnKind = 0;
    } else if (word == "pndec") {
        para.pnStyle = tliststyle::decimal;
    } else if (word == "pnlcltr") {
        para.pnStyle = tliststyle::lowerAlpha;
    } else if (word == "pnucltr") {
        para.pnStyle = tliststyle::upperAlpha;
    } else if (word == "pnlcrm") {
        para.pnStyle = tliststyle::lowerRoman;
    } else if (word == "pnucrm") {
        para.pnStyle = tliststyle::upperRoman;
    }
}

// Applies a character or paragraph formatting word to the current group state and returns whether
// it knew the word.
bool trtfreader::formattingWord(const QByteArray& word, bool hasParameter, int parameter) {
    tcharstate& ch = state_.ch;
    tparastate& para = state_.para;
    // Toggle words without a parameter, or with a nonzero one, switch on. \b0 switches off.
    const bool on = !hasParameter || parameter != 0;
    // Character formatting.
    if (word == "plain") {
        ch = tcharstate();
    } else if (word == "f") {
        ch.font = parameter;
    } else if (word == "fs") {
        // \fs without a positive value resets the size to 24 half-points, i.e. 12 pt.
        ch.halfPoints = hasParameter && parameter > 0 ? parameter : 24;
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldashd" ||
               word == "uldashdd" || word == "uldb" || word == "ulth" || word == "ulw" ||
               word == "ulwave" || word == "ulhwave" || word == "ululdbwave" || word == "ulthd" ||
               word == "ulthdash" || word == "ulldash") {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "v") {
        ch.hidden = on;
    } else if (word == "cf") {
        ch.colour = std::max(0, parameter);
    } else if (word == "cb" || word == "chcbpat" || word == "highlight") {
        ch.background = std::max(0, parameter);
    } else if (word == "super") {
        ch.vertical = on ? 1 : 0;
    } else if (word == "sub") {
        ch.vertical = on ? 2 : 0;
    } else if (word == "nosupersub") {
        ch.vertical = 0;
        // Paragraph formatting.
    } else if (word == "pard") {
        para = tparastate();
    } else if (word == "ql") {
        para.alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        para.alignment = Qt::AlignRight;
    } else if (word == "qc") {
        para.alignment = Qt::AlignHCenter;
    } else if (word == "qj" || word == "qd") {
        para.alignment = Qt::AlignJustify;
    } else if (word == "li" || word == "lin") {
        para.left = parameter;
    } else if (word == "ri" || word == "rin") {
        para.right = parameter;
    } else if (word == "fi") {
        para.first = parameter;
    } else if (word == "sb") {
        para.before = parameter;
    } else if (word == "sa") {
        para.after = parameter;
    } else if (word == "ls") {
        para.listOverride = parameter;
    } else if (word == "ilvl") {
        // Levels are clamped to 0..8, the nine levels an RTF list can define.
        para.listLevel = std::clamp(parameter, 0, 8);
    } else {
        return false;
    }
    return true;
}

// Ends the current paragraph only in the text destination, so a \par inside a table or skipped
// part adds no block.
void trtfreader::endParagraph() {
    if (state_.destination != tdestination::text) return;
    flushBytes();
    emitParagraph();
}

// Finds the list kind of a paragraph. \pn numbering comes first, then the \ls override and its
// list definition at the paragraph's level. A paragraph with neither gives none.
tliststyle trtfreader::listStyle(const tparastate& para) const {
    if (para.pnKind == 1) return tliststyle::bullet;
    if (para.pnKind == 2) return para.pnStyle;
    if (para.listOverride <= 0) return tliststyle::none;
    int listId = -1;
    // Overrides are not unique by number; the last entry with the number wins.
    for (const tlistoverride& entry : overrides_) {
        if (entry.number == para.listOverride) listId = entry.listId;
    }
    // A level beyond those the list defines uses the list's last level.
    for (const tlistdefinition& list : lists_) {
        if (list.id != listId || list.levelFormats.empty()) continue;
        const size_t level =
            std::min(static_cast<size_t>(para.listLevel), list.levelFormats.size() - 1);
        switch (list.levelFormats[level]) {
            case 0:
                return tliststyle::decimal;
            case 1:
                return tliststyle::upperRoman;
            case 2:
                return tliststyle::lowerRoman;
            case 3:
                return tliststyle::upperAlpha;
            case 4:
                return tliststyle::lowerAlpha;
            case 23:
                return tliststyle::bullet;
            case 255:
                return tliststyle::none;
            default:
                return tliststyle::decimal;
        }
    }
    // An \ls with no matching override or definition is still a list item and shows as a bullet.
    return tliststyle::bullet;
}

// Gives the Qt list indent. Old-style numbering derives it from the left indent, e.g. \li720 gives
// 720 / 360 = 2, and anything under 360 gives 1. \ls lists use \ilvl + 1.
int trtfreader::listIndent(const tparastate& para) const {
    if (para.pnKind != 0) return std::max(1, para.left / kListIndentTwips);
    return para.listLevel + 1;
}

// Writes the collected runs as one block with the paragraph's format, then places the block into a
// Qt list. A list at the same indent and style is continued; otherwise a new one is created.
void trtfreader::emitParagraph() {
    const tparastate& para = state_.para;
    const tliststyle style = listStyle(para);
    QTextBlockFormat block = blockFormat(para);
    if (style != tliststyle::none) {
        // The list's indent stands for the paragraph's own.
        block.setLeftMargin(0);
        block.setTextIndent(0);
    }
    const QTextCharFormat mark = charFormat(state_.ch);
    // The cleared document's empty block takes the first paragraph. Inserting a new block would
    // leave an empty paragraph at the top.
    if (firstBlock_) {
        cursor_.setBlockFormat(block);
        cursor_.setBlockCharFormat(mark);
        firstBlock_ = false;
    } else {
        // The mark format is the character state when the paragraph ends. The writer sets it just
        // before \par, so it round-trips.
        cursor_.insertBlock(block, mark);
    }
    for (const trun& run : runs_) cursor_.insertText(run.text, charFormat(run.ch));
    runs_.clear();

    // A plain paragraph ends every open list, so numbering after it starts again.
    if (style == tliststyle::none) {
        openLists_.clear();
        return;
    }
    const int indent = listIndent(para);
    // Deeper lists end when a shallower item follows.
    openLists_.erase(openLists_.upper_bound(indent), openLists_.end());
    const auto open = openLists_.find(indent);
    // A change of style at the same indent starts a new list rather than joining the old one.
    if (open != openLists_.end() && open->second.first == style) {
        open->second.second->add(cursor_.block());
        return;
    }
    // createList turns the block just written into the first item of a new list, which replaces
    // any list kept at this indent.
    QTextListFormat format;
    format.setStyle(qtListStyle(style));
    format.setIndent(indent);
    openLists_[indent] = {style, cursor_.createList(format)};
}

// Builds a Qt format from a character state. Only a named font sets the family, and only a valid
// table colour sets a brush.
QTextCharFormat trtfreader::charFormat(const tcharstate& ch) const {
    QTextCharFormat format;
    const auto font = fonts_.find(ch.font >= 0 ? ch.font : defaultFont_);
    if (font != fonts_.end() && !font->second.name.isEmpty())
        format.setFontFamilies({font->second.name});
    // Half-points to points, e.g. \fs21 gives 10.5 pt.
    format.setFontPointSize(ch.halfPoints / 2.0);
    format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ch.italic);
    format.setFontUnderline(ch.underline);
    format.setFontStrikeOut(ch.strike);
    // Index 0 and entries without components are left unset, which keeps the automatic colour.
    if (ch.colour > 0 && ch.colour < static_cast<int>(colours_.size()) &&
        colours_[static_cast<size_t>(ch.colour)].isValid())
        format.setForeground(colours_[static_cast<size_t>(ch.colour)]);
    if (ch.background > 0 && ch.background < static_cast<int>(colours_.size()) &&
        colours_[static_cast<size_t>(ch.background)].isValid())
        format.setBackground(colours_[static_cast<size_t>(ch.background)]);
    if (ch.vertical == 1) format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (ch.vertical == 2) format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

// Converts twips to pixels with kTwipsPerPixel, e.g. \li720 gives 720 / 15 = 48 px.
QTextBlockFormat trtfreader::blockFormat(const tparastate& para) const {
    QTextBlockFormat format;
    format.setAlignment(para.alignment);
    format.setLeftMargin(para.left / kTwipsPerPixel);
    format.setRightMargin(para.right / kTwipsPerPixel);
    format.setTextIndent(para.first / kTwipsPerPixel);
    format.setTopMargin(para.before / kTwipsPerPixel);
    format.setBottomMargin(para.after / kTwipsPerPixel);
    return format;
}

// ---- Writer ----

class trtfwriter {
  public:
    // Holds the document by reference; it must outlive the writer.
    explicit trtfwriter(const QTextDocument& document) : document_(document) {}
    QByteArray write();

  private:
    // Gives the font table number of a family. A family is added on first use, and write()
    // registers the default font first, so it is font 0, matching \deff0.
    int fontNumber(const QString& family);
    int colourNumber(const QColor& colour);
    QString family(const QTextCharFormat& format) const;
    int halfPoints(const QTextCharFormat& format) const;
    void charProperties(const QTextCharFormat& format, QByteArray& out);
    void block(const QTextBlock& block, QByteArray& out);
    void listMarker(const QTextBlock& block, QByteArray& out);
    static void text(const QString& text, QByteArray& out);
    static void escapedName(const QString& name, QByteArray& out);

    // The font and colour tables are filled while the body is written, then emitted ahead of it.
    const QTextDocument& document_;
    QStringList fonts_;
    QList<QColor> colours_;
    // -1 until a bullet list is written. write() uses it to give that one entry the Symbol
    // charset.
    int symbolFont_ = -1;
};

// Writes a font name for the font table. It drops ';' and braces and backslash, which would end or
// break the entry; keeps printable ASCII; writes characters isCp1250 accepts as \'hh bytes; and
// drops all others.
void trtfwriter::escapedName(const QString& name, QByteArray& out) {
    for (const QChar c : name) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\\') || c == QLatin1Char('{') ||
            c == QLatin1Char('}'))
            continue;
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out += static_cast<char>(c.unicode());
        } else if (isCp1250(c)) {
            const auto byte = static_cast<unsigned char>(toCp1250(QString(c)).at(0));
            // The byte is written as two lowercase hex digits, padded, e.g. 0x9 becomes "09".
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        }
    }
}

// Escapes text for the body. RTF specials and the characters the reader turns into special symbols
// are written as control words or symbols, so they read back the same.
void trtfwriter::text(const QString& text, QByteArray& out) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'\\':
                out += "\\\\";
                continue;
            case u'{':
                out += "\\{";
                continue;
            case u'}':
                out += "\\}";
                continue;
            case u'\t':
                out += "\\tab ";
                continue;
            case 0x2028:
                out += "\\line ";
                continue;
            case 0x00A0:
                out += "\\~";
                continue;
            case 0x00AD:
                out += "\\-";
                continue;
            case 0x2011:
                out += "\\_";
                continue;
            case 0xFFFC:  // an embedded object (picture) has no text
                continue;
            default:
                break;
        }
        // Control characters, other than the tab handled above, are dropped, as in the reader.
        if (u < 0x20) continue;
        if (u < 0x7F) {
            out += static_cast<char>(u);
            continue;
        }
        out += "\\u" + QByteArray::number(static_cast<int>(static_cast<qint16>(u)));
        if (!c.isSurrogate() && isCp1250(c)) {
            const auto byte = static_cast<unsigned char>(toCp1250(QString(c)).at(0));
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += '?';
        }
    }
}

// A linear search; the returned index is the \f number used in both the body and the font table.
int trtfwriter::fontNumber(const QString& family) {
    qsizetype index = fonts_.indexOf(family);
    if (index < 0) {
        fonts_ << family;
        index = fonts_.size() - 1;
    }
    return static_cast<int>(index);
}

// Numbers start at 1 because write() emits an empty first colour entry, which readers take as
// automatic. Colours are matched by rgb() value.
int trtfwriter::colourNumber(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    for (qsizetype i = 0; i < colours_.size(); ++i) {
        if (colours_[i].rgb() == rgb.rgb()) return static_cast<int>(i) + 1;
    }
    colours_ << rgb;
    return static_cast<int>(colours_.size());
}

// Uses the first of the format's font families, then a single family, then the document's default
// font. So every fragment gets a font number.
QString trtfwriter::family(const QTextCharFormat& format) const {
    const QVariant families = format.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        const QStringList list = families.toStringList();
        if (!list.isEmpty() && !list.first().isEmpty()) return list.first();
    }
    const QString single = format.stringProperty(QTextFormat::FontFamily);
    if (!single.isEmpty()) return single;
    return document_.defaultFont().family();
}

// Pixel sizes are converted at 0.75 points per pixel (96 dpi), e.g. 16 px gives 12 pt. With no
// size at all, the document's default is used, and then 12 pt.
int trtfwriter::halfPoints(const QTextCharFormat& format) const {
    double points = 0;
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        points = format.fontPointSize();
    } else if (format.hasProperty(QTextFormat::FontPixelSize)) {
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    }
    if (points <= 0) points = document_.defaultFont().pointSizeF();
    if (points <= 0) points = 12;
    // Rounds to whole half-points, e.g. 10.5 pt gives 21 and 10.3 pt gives 21. It is at least 1.
    return std::max(1, static_cast<int>(points * 2 + 0.5));
}

// Font and size are always written, so a fragment group never inherits them. Other properties are
// written only when set, since \plain has cleared them.
void trtfwriter::charProperties(const QTextCharFormat& format, QByteArray& out) {
    out += "\\f" + QByteArray::number(fontNumber(family(format)));
    out += "\\fs" + QByteArray::number(halfPoints(format));
    // Weights from DemiBold up count as bold, since RTF has only on and off.
    if (format.fontWeight() >= QFont::DemiBold) out += "\\b";
    if (format.fontItalic()) out += "\\i";
    if (format.fontUnderline()) out += "\\ul";
    if (format.fontStrikeOut()) out += "\\strike";
    if (format.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(colourNumber(format.foreground().color()));
    // The background colour is written under both \chcbpat and \cb, and the reader accepts either.
    if (format.background().style() != Qt::NoBrush) {
        const QByteArray number = QByteArray::number(colourNumber(format.background().color()));
        out += "\\chcbpat" + number + "\\cb" + number;
    }
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) out += "\\super";
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) out += "\\sub";
}

// Precondition: the block is in a list. It writes a \pntext marker with a tab for readers that
// show text, a \pn group describing the numbering, and a hanging indent. Per level, the indent is
// kListIndentTwips, which listIndent divides out again when reading.
void trtfwriter::listMarker(const QTextBlock& block, QByteArray& out) {
    const QTextList* list = block.textList();
    const QTextListFormat format = list->format();
    const tliststyle style = ourListStyle(format.style());
    const int indent = std::max(1, format.indent());
    if (style == tliststyle::bullet) {
        // The Symbol font is added only when a bullet appears, and only once.
        if (symbolFont_ < 0) symbolFont_ = fontNumber(QStringLiteral("Symbol"));
        const QByteArray symbol = QByteArray::number(symbolFont_);
        out += "{\\pntext\\f" + symbol + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbol +
               "\\pnindent" + QByteArray::number(kListIndentTwips) + "{\\pntxtb\\'b7}}";
    } else {
        static const std::map<tliststyle, const char*> kNumbering{
            {tliststyle::decimal, "\\pndec"},      {tliststyle::lowerAlpha, "\\pnlcltr"},
            {tliststyle::upperAlpha, "\\pnucltr"}, {tliststyle::lowerRoman, "\\pnlcrm"},
            {tliststyle::upperRoman, "\\pnucrm"},
        };
        QByteArray marker;
        // The marker text comes from Qt, e.g. "3.", and is escaped like body text.
        text(list->itemText(block), marker);
        out += "{\\pntext " + marker + "\\tab}{\\*\\pn\\pnlvlbody\\pnindent" +
               QByteArray::number(kListIndentTwips) + "\\pnstart1" + kNumbering.at(style) +
               "{\\pntxta .}}";
    }
    // For example, indent 2 gives \fi-360\li720, a marker hanging 360 twips left of the text.
    out += "\\fi-" + QByteArray::number(kListIndentTwips) + "\\li" +
           QByteArray::number(kListIndentTwips * indent);
}

// Writes one paragraph. \pard resets the paragraph state first; then come alignment, indents and
// spacing in twips, each fragment in its own group, and the block's mark format before \par.
void trtfwriter::block(const QTextBlock& textBlock, QByteArray& out) {
    const QTextBlockFormat format = textBlock.blockFormat();
    out += "\\pard";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    // Centre is checked first, then right or trailing, then justify. Anything else, including
    // AlignLeft and AlignLeading, is written as \ql.
    if (alignment & Qt::AlignHCenter) {
        out += "\\qc";
    } else if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) {
        out += "\\qr";
    } else if (alignment & Qt::AlignJustify) {
        out += "\\qj";
    } else {
        out += "\\ql";
    }
    // Pixels to whole twips, rounded, e.g. 48 px gives 720.
    const auto twips = [](double pixels) {
        return QByteArray::number(static_cast<int>(std::lround(pixels * kTwipsPerPixel)));
    };
    // List paragraphs take their left and first-line indent from the list marker only, matching
    // the reader, which sets both to 0 for list items.
    if (textBlock.textList()) {
        listMarker(textBlock, out);
    } else {
        if (format.leftMargin() != 0) out += "\\li" + twips(format.leftMargin());
        if (format.textIndent() != 0) out += "\\fi" + twips(format.textIndent());
    }
    if (format.rightMargin() != 0) out += "\\ri" + twips(format.rightMargin());
    if (format.topMargin() != 0) out += "\\sb" + twips(format.topMargin());
    if (format.bottomMargin() != 0) out += "\\sa" + twips(format.bottomMargin());
    // Runs start from plain text; the paragraph mark carries the block's own format.
    out += "\\plain ";
    for (auto it = textBlock.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        // Each fragment is wrapped in braces, so its properties end with it and do not reach the
        // next one.
        out += '{';
        charProperties(fragment.charFormat(), out);
        out += ' ';
        text(fragment.text(), out);
        out += '}';
    }
    // Outside any fragment group, these properties are the state at \par, which the reader uses as
    // the block's character format.
    charProperties(textBlock.charFormat(), out);
    out += "\\par\r\n";
}

// The body is written first, because only then are the font and colour tables complete. The
// header, the tables and the body are then joined into one RTF group.
QByteArray trtfwriter::write() {
    // Registers the default font as font 0, matching \deff0.
    fontNumber(document_.defaultFont().family());
    QByteArray body;
    for (QTextBlock b = document_.begin(); b.isValid(); b = b.next()) block(b, body);

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\r\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        const bool symbol = static_cast<int>(i) == symbolFont_;
        // Text fonts declare charset 238, which the reader maps to code page 1250. The bullet font
        // declares charset 2, so its \'b7 decodes as a bullet.
        out += "{\\f" + QByteArray::number(i) +
               (symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset238 ");
        escapedName(fonts_[i], out);
        out += ";}";
    }
    out += "}\r\n";
    // The table is omitted when no colour was used. The leading ';' makes the empty entry 0.
    if (!colours_.isEmpty()) {
        out += "{\\colortbl;";
        for (const QColor& colour : colours_) {
            out += "\\red" + QByteArray::number(colour.red()) + "\\green" +
                   QByteArray::number(colour.green()) + "\\blue" +
                   QByteArray::number(colour.blue()) + ";";
        }
        out += "}\r\n";
    }
    out += "{\\*\\generator Kodex;}\\viewkind4\r\n";
    out += body;
    out += "}\r\n";
    return out;
}

}  // namespace

// Skips leading bytes up to the space character, i.e. whitespace and control bytes, then checks
// for the "{\rtf" signature.
bool isRtf(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= 32) ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

// Returns false, leaving the document empty, when the bytes are not RTF. Otherwise it replaces the
// document's contents and returns true; a damaged body is read as far as it goes.
bool readRtf(const QByteArray& bytes, QTextDocument& document) {
    if (!isRtf(bytes)) {
        document.clear();
        return false;
    }
    // Undo is switched off while reading so the whole load is not recorded as edits. Afterwards
    // the caller's setting is restored.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    trtfreader(bytes, document).read();
    document.setUndoRedoEnabled(undo);
    return true;
}

// Writes the whole document as one RTF byte array, with a fresh writer so the font and colour
// tables start empty on every call.
QByteArray writeRtf(const QTextDocument& document) { return trtfwriter(document).write(); }

}  // namespace kodex
