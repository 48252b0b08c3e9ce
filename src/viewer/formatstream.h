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

#include "viewer/formatcodes.h"

namespace kodex::viewer {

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
