// The format stream's command table and its reader.
#include "viewer/formatstream.h"

namespace kodex::viewer {

// Codes 0x00–0x1F, 0x60–0x8F and 0xE0–0xFF carry no arguments; inside the other two ranges all
// codes sharing a high nibble take the same length, so 0x5F takes 4 bytes like 0x50, and 0xD5
// takes 5.
int argumentLength(quint8 code) {
    if (code < 0x20) return 0;
    if (code < 0x60) return 1 + (code - 0x20) / 0x10;  // 0x20: 1, 0x30: 2, 0x40: 3, 0x50: 4
    if (code < 0x90) return 0;
    if (code < 0xE0) return 1 + (code - 0x90) / 0x10;  // 0x90: 1 ... 0xD0: 5
    return 0;
}

// Every code not listed gets an empty string; isKnownCommand and the dump's unknown marker rely on
// that.
QString commandName(quint8 code) {
    switch (code) {
        case fmt::kEnd:
            return QStringLiteral("END");
        case fmt::kBold:
            return QStringLiteral("B");
        case fmt::kBoldOff:
            return QStringLiteral("/B");
        case fmt::kItalic:
            return QStringLiteral("I");
        case fmt::kItalicOff:
            return QStringLiteral("/I");
        case fmt::kUnderline:
            return QStringLiteral("U");
        case fmt::kUnderlineOff:
            return QStringLiteral("/U");
        case fmt::kStrike:
            return QStringLiteral("S");
        case fmt::kStrikeOff:
            return QStringLiteral("/S");
        case fmt::kSuperscript:
            return QStringLiteral("SUP");
        case fmt::kScriptOff:
            return QStringLiteral("/SCRIPT");
        case fmt::kSubscript:
            return QStringLiteral("SUB");
        case fmt::kHrefEnd:
            return QStringLiteral("/HREF");
        case fmt::kNoteEnd:
            return QStringLiteral("/NOTE");
        case fmt::kNovel:
            return QStringLiteral("NOVEL");
        case fmt::kNovelOff:
            return QStringLiteral("/NOVEL");
        case fmt::kHrefSuspect:
            return QStringLiteral("HREFSUSP");
        case fmt::kFileRefEnd:
            return QStringLiteral("/EXTFILEREF");
        case fmt::kHrefExact:
            return QStringLiteral("HREFEXACT");
        case fmt::kFont:
            return QStringLiteral("FONT");
        case fmt::kHref:
            return QStringLiteral("HREF");
        case fmt::kNote:
            return QStringLiteral("NOTE");
        case fmt::kColor:
            return QStringLiteral("COLOR");
        case fmt::kFileRef:
            return QStringLiteral("EXTFILEREF");
        case fmt::kTable:
            return QStringLiteral("TABLE");
        case fmt::kTableEnd:
            return QStringLiteral("/TABLE");
        case fmt::kRow:
            return QStringLiteral("TR");
        case fmt::kHalign:
            return QStringLiteral("HALIGN");
        case fmt::kCellValign:
            return QStringLiteral("CELL_VALIGN");
        case fmt::kSpaceBefore:
            return QStringLiteral("VINDENT_BEFORE");
        case fmt::kSpaceAfter:
            return QStringLiteral("VINDENT_AFTER");
        case fmt::kIndentA:
            return QStringLiteral("HINDENT_A");
        case fmt::kIndentC:
            return QStringLiteral("HINDENT_C");
        case fmt::kIndentD:
            return QStringLiteral("HINDENT_D");
        case fmt::kCell:
            return QStringLiteral("TD");
        case fmt::kCellSpan:
            return QStringLiteral("TDSPAN");
        case fmt::kTableIndent:
            return QStringLiteral("THINDENT");
        case fmt::kIndentB:
            return QStringLiteral("HINDENT_B");
        case fmt::kCellBorder:
            return QStringLiteral("CELL_BORDER");
        case fmt::kImage:
            return QStringLiteral("IMAGE");
        default:
            return QString();
    }
}

bool isKnownCommand(quint8 code) { return !commandName(code).isEmpty(); }

// The dump uses this set to choose what a non-verbose listing shows.
bool isTableCommand(quint8 code) {
    switch (code) {
        case fmt::kTable:
        case fmt::kTableEnd:
        case fmt::kRow:
        case fmt::kCellValign:
        case fmt::kCell:
        case fmt::kCellSpan:
        case fmt::kTableIndent:
        case fmt::kCellBorder:
            return true;
        default:
            return false;
    }
}

// An offset outside the arguments reads 0, so a wider read near the end is padded with zero bytes
// instead of reading past the view.
quint8 tformatcommand::u8(int offset) const {
    if (offset < 0 || offset >= arguments.size()) return 0;
    return static_cast<quint8>(arguments[offset]);
}

// Low byte first: arguments 34 12 give 0x1234.
quint16 tformatcommand::u16(int offset) const {
    return static_cast<quint16>(u8(offset) | (u8(offset + 1) << 8));
}

// Low half first: arguments 78 56 34 12 give 0x12345678.
quint32 tformatcommand::u32(int offset) const {
    return static_cast<quint32>(u16(offset)) | (static_cast<quint32>(u16(offset + 2)) << 16);
}

// Under the interpreter rules an entry needs one more byte, and one byte after each command's
// arguments stays free for END; the lenient rules need neither.
tformatreader::tformatreader(QByteArrayView format, tformatrules rules)
    : data_(format),
      minimumEntry_(rules == tformatrules::interpreter ? 3 : 2),
      endReserve_(rules == tformatrules::interpreter ? 1 : 0) {}

bool tformatreader::nextEntry() {
    // Draining the rest of the current entry moves offset_ past its END, or marks the stream cut,
    // before the next position is read.
    if (inEntry_) {
        tformatcommand skipped;
        while (nextCommand(skipped)) {
        }
    }
    const qsizetype remaining = data_.size() - offset_;
    // Leftover bytes too few for an entry mark damage, and offset_ jumps to the end so later calls
    // also return false. Under the lenient rules one trailing byte is damage; ending exactly is
    // not.
    if (remaining < minimumEntry_) {
        if (remaining > 0) truncated_ = true;
        offset_ = data_.size();
        return false;
    }
    // The position is little-endian.
    position_ = static_cast<quint16>(static_cast<quint8>(data_[offset_]) |
                                     (static_cast<quint8>(data_[offset_ + 1]) << 8));
    offset_ += 2;
    inEntry_ = true;
    return true;
}

bool tformatreader::nextCommand(tformatcommand& command) {
    // False before the first entry and after an END or a cut, which stops the draining loops.
    if (!inEntry_) return false;
    // The entry ran out of bytes before its END.
    if (offset_ >= data_.size()) {
        truncated_ = true;
        inEntry_ = false;
        return false;
    }
    const quint8 code = static_cast<quint8>(data_[offset_]);
    if (code == fmt::kEnd) {
        ++offset_;
        inEntry_ = false;
        return false;
    }
    const qsizetype length = argumentLength(code);
    // Bytes left after the code byte. With 3 left and a code needing 4, both rules stop; with
    // exactly 4 left the lenient rules read it, but the interpreter, keeping 1 for END, stops.
    const qsizetype after = data_.size() - offset_ - 1;
    if (after < length + endReserve_) {
        truncated_ = true;
        inEntry_ = false;
        offset_ = data_.size();
        return false;
    }
    command.code = code;
    // The arguments are a view into the caller's format bytes, not a copy.
    command.arguments = data_.sliced(offset_ + 1, length);
    offset_ += 1 + length;
    return true;
}

}  // namespace kodex::viewer
