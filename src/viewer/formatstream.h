// Reading the stored format stream (`FORMAT`) of a provision: entries of a 16-bit text position,
// commands and a closing zero byte.
//
// The stream comes from the publisher and is never trusted: the reader never reads past the
// end, skips commands it does not know by the argument length their code implies, and stops
// quietly where the stream is cut off. The interpreter, the checker and the dump each read
// the stream with slightly different rules for what still counts as an entry, so the rules are
// a parameter of the reader rather than copies of the loop.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace kodex::viewer {

// Command codes.
namespace fmt {
constexpr quint8 kEnd = 0x00;
constexpr quint8 kBold = 0x01;
constexpr quint8 kBoldOff = 0x02;
constexpr quint8 kItalic = 0x03;
constexpr quint8 kItalicOff = 0x04;
constexpr quint8 kUnderline = 0x05;
constexpr quint8 kUnderlineOff = 0x06;
constexpr quint8 kStrike = 0x07;
constexpr quint8 kStrikeOff = 0x08;
constexpr quint8 kSuperscript = 0x09;
constexpr quint8 kScriptOff = 0x0A;
constexpr quint8 kSubscript = 0x0B;
constexpr quint8 kHrefEnd = 0x11;
constexpr quint8 kNoteEnd = 0x13;
constexpr quint8 kNovel = 0x14;
constexpr quint8 kNovelOff = 0x15;
constexpr quint8 kHrefSuspect = 0x18;
constexpr quint8 kFileRefEnd = 0x19;
constexpr quint8 kHrefExact = 0x1A;
constexpr quint8 kFont = 0x20;     // 1 byte: font number
constexpr quint8 kHref = 0x31;     // 2 bytes: reference number (ICO)
constexpr quint8 kNote = 0x32;     // 2 bytes: reference number (ICO)
constexpr quint8 kColor = 0x50;    // 4 bytes: COLORREF
constexpr quint8 kFileRef = 0x59;  // 4 bytes: attached-file identifier
constexpr quint8 kTable = 0x80;
constexpr quint8 kTableEnd = 0x81;
constexpr quint8 kRow = 0x82;          // TR
constexpr quint8 kHalign = 0x90;       // 1 byte: 0 left, 1 center, 2 right, 3 justified
constexpr quint8 kCellValign = 0x91;   // 1 byte: 0 top, 1 middle, 2 bottom
constexpr quint8 kSpaceBefore = 0xA0;  // VINDENT_BEFORE, 2 bytes: twips
constexpr quint8 kSpaceAfter = 0xA1;   // VINDENT_AFTER, 2 bytes: twips
constexpr quint8 kIndentA = 0xA2;      // HINDENT_A, 2 bytes: twips
constexpr quint8 kIndentC = 0xA3;      // HINDENT_C, 2 bytes: twips
constexpr quint8 kIndentD = 0xA4;      // HINDENT_D, 2 bytes: twips
constexpr quint8 kCell = 0xA5;         // TD, 2 bytes: width in twips
constexpr quint8 kCellSpan = 0xA6;     // TDSPAN, 2 bytes: row span
constexpr quint8 kTableIndent = 0xA7;  // THINDENT, 2 bytes: twips
constexpr quint8 kIndentB = 0xB0;      // HINDENT_B, 2 bytes: twips, 1 byte: character position
constexpr quint8 kCellBorder = 0xC0;   // 4 bytes: top, left, right, bottom
constexpr quint8 kImage = 0xD0;        // 4 bytes: picture identifier, 1 byte: alignment
}  // namespace fmt

// The number of argument bytes that follow a code, by its range alone (known or not).
int argumentLength(quint8 code);

// True for the codes the command table gives a meaning (END included).
bool isKnownCommand(quint8 code);

// The name the provision information window prints for a known code ("B", "/SCRIPT",
// "HINDENT_B", "END"); empty for an unknown code.
QString commandName(quint8 code);

// True for the commands that build tables: TABLE, /TABLE, TR, CELL_VALIGN, TD, TDSPAN,
// THINDENT, CELL_BORDER.
bool isTableCommand(quint8 code);

// One command as read: its code and exactly argumentLength(code) argument bytes.
struct tformatcommand {
    quint8 code = 0;
    QByteArrayView arguments;

    // Little-endian argument values at a byte offset; offsets past the arguments read as 0.
    quint8 u8(int offset) const;
    quint16 u16(int offset) const;
    quint32 u32(int offset) const;
};

// How much of a damaged stream still counts.
enum class tformatrules {
    // The interpreter: an entry needs at least 3 bytes (position and END); a command whose
    // arguments would leave no room for the END byte stops the stream.
    interpreter,
    // The checker and the dump: an entry needs at least 2 bytes; a command whose arguments
    // would pass the end of the stream stops it.
    lenient,
};

class tformatreader {
  public:
    // Reads format; the bytes must outlive the reader.
    tformatreader(QByteArrayView format, tformatrules rules);

    // Moves to the next entry, first skipping whatever the caller left unread of the current
    // one. Returns false when the stream holds no further entry under the rules.
    bool nextEntry();
    // The 16-bit position of the current entry.
    quint16 position() const { return position_; }

    // Reads the next command of the current entry into command. Returns false at the entry's
    // END and when the entry is cut off; a cut-off entry ends the stream (nextEntry then
    // returns false), since what follows a cut cannot be trusted to be an entry boundary.
    bool nextCommand(tformatcommand& command);

    // True when the stream ended inside an entry or left bytes too few for an entry: the
    // stream is damaged. Final once nextEntry has returned false.
    bool truncated() const { return truncated_; }

  private:
    QByteArrayView data_;
    qsizetype offset_ = 0;
    qsizetype minimumEntry_;
    qsizetype endReserve_;
    quint16 position_ = 0;
    bool inEntry_ = false;
    bool truncated_ = false;
};

}  // namespace kodex::viewer
