// The listing of a format stream for the provision information window.
#include "viewer/formatdump.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

#include "viewer/formatstream.h"
#include "viewer/storedtext.h"

namespace kodex::viewer {

namespace {

// Every listing line ends in CR LF, including the empty line before each heading and the two
// closing lines.
const QString kCrLf = QStringLiteral("\r\n");

// Upper-case hex padded with zeros to digits; a wider value keeps all its digits because
// rightJustified does not cut, so hex(0x1A, 4) is "001A".
QString hex(quint32 value, int digits) {
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Right-aligns a number in three columns, so 7 becomes "  7" and codes 0 to 255 line up.
QString padded(int value) { return QString::number(value).rightJustified(3, QLatin1Char(' ')); }

QString named(const QString& name, int value, const QStringList& names) {
    return name + QStringLiteral(" [") +
           (value >= 0 && value < names.size() ? names.at(value) : QStringLiteral("???")) +
           QLatin1Char(']');
}

QString borderName(int value) {
    static const QStringList kBorders = {QStringLiteral("None"), QStringLiteral("Thin"),
                                         QStringLiteral("Thick1"), QStringLiteral("Thick2")};
    return value < kBorders.size() ? kBorders.at(value) : QStringLiteral("???");
}

QString fontName(int font, const QString& textFont) {
    static const QStringList kFonts = {QString(),
                                       QStringLiteral("Courier New"),
                                       QStringLiteral("Symbol"),
                                       QStringLiteral("Wingdings"),
                                       QStringLiteral("Wingdings 2"),
                                       QStringLiteral("Webdings")};
    if (font == 0) return textFont;
    return font < kFonts.size() ? kFonts.at(font) : QStringLiteral("???");
}

// The text of one command as the listing prints it.
QString commandText(const tformatcommand& command, const QString& textFont) {
    const QString name = commandName(command.code);
    const auto number = [](qint64 value) { return QString::number(value); };
    switch (command.code) {
        case fmt::kFont:
            return QStringLiteral("FONT [") + fontName(command.u8(0), textFont) + QLatin1Char(']');
        case fmt::kHref:
        case fmt::kNote:
            return name + QStringLiteral(" [ICO=") + number(command.u16(0)) + QLatin1Char(']');
        case fmt::kColor:
            return QStringLiteral("COLOR [") + hex(command.u32(0), 8) + QStringLiteral("h]");
        case fmt::kFileRef:
            // The identifier prints as a signed 32-bit number, so argument bytes FF FF FF FF print
            // -1.
            return QStringLiteral("EXTFILEREF [ID=") + number(static_cast<qint32>(command.u32(0))) +
                   QLatin1Char(']');
        case fmt::kHalign:
            return named(name, command.u8(0),
                         {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                          QStringLiteral("Justified")});
        case fmt::kCellValign:
            return named(
                name, command.u8(0),
                {QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Bottom")});
        case fmt::kSpaceBefore:
        case fmt::kSpaceAfter:
        case fmt::kIndentA:
        case fmt::kIndentC:
        case fmt::kIndentD:
        case fmt::kCell:
        case fmt::kCellSpan:
        case fmt::kTableIndent:
            return name + QStringLiteral(" [") + number(command.u16(0)) + QLatin1Char(']');
        // HINDENT_B has three argument bytes: a 16-bit value, then at offset 2 one more byte
        // printed as Index2.
        case fmt::kIndentB:
            return QStringLiteral("HINDENT_B [") + number(command.u16(0)) +
                   QStringLiteral(", Index2=") + number(command.u8(2)) + QLatin1Char(']');
        case fmt::kCellBorder:
            return QStringLiteral("CELL_BORDER [Top=") + borderName(command.u8(0)) +
                   QStringLiteral(", Left=") + borderName(command.u8(1)) +
                   QStringLiteral(", Right=") + borderName(command.u8(2)) +
                   QStringLiteral(", Bottom=") + borderName(command.u8(3)) + QLatin1Char(']');
        case fmt::kImage: {
            static const QStringList kAlign = {QStringLiteral("Left"), QStringLiteral("Center"),
                                               QStringLiteral("Right")};
            const int align = command.u8(4);
            return QStringLiteral("IMAGE [") + number(static_cast<qint32>(command.u32(0))) +
                   QStringLiteral(", Align=") +
                   (align < kAlign.size() ? kAlign.at(align) : QStringLiteral("???")) +
                   QLatin1Char(']');
        }
        // Argument-less codes print their plain name; an empty name means the command table does
        // not know the code.
        default:
            return name.isEmpty() ? QStringLiteral("???  Unknown command  ???") : name;
    }
}

// Code in hex and decimal, its argument length in bytes, then the text; a code 0x25 starts "25h
// 37d  [  1B]  ".
QString commandLine(quint8 code, const QString& text) {
    return hex(code, 2) + QStringLiteral("h  ") + padded(code) + QStringLiteral("d  [") +
           padded(argumentLength(code)) + QStringLiteral("B]  ") + text + kCrLf;
}

// The text segment of an entry: printable units as they are, control units as "#" and their
// number outside the quotes that the heading puts around the segment.
QString segmentText(QStringView segment) {
    QString result;
    result.reserve(segment.size() + 8);
    for (qsizetype i = 0; i < segment.size(); ++i) {
        const char16_t unit = segment[i].unicode();
        if (unit > 31) {
            result += segment[i];
            continue;
        }
        // A control unit closes the quote opened before printable text and reopens it for
        // printable text after, so "ab", CR, LF, "cd" prints as ab'#13#10'cd inside the heading's
        // quotes.
        if (i > 0 && segment[i - 1].unicode() > 31) result += QLatin1Char('\'');
        result += QLatin1Char('#') + QString::number(unit);
        if (i + 1 < segment.size() && segment[i + 1].unicode() > 31) result += QLatin1Char('\'');
    }
    return result;
}

// One entry as read: raw 16-bit position, commands in stream order, and whether END closed it. The
// argument views point into format, which lives for the whole dumpFormat call.
struct tentry {
    int position = 0;
    std::vector<tformatcommand> commands;
    bool ended = false;  // closed by END
};

}  // namespace

QString dumpFormat(QByteArrayView text, QByteArrayView format, bool verbose,
                   const QString& textFont) {
    QString listing;
    try {
        std::vector<tentry> entries;
        // All entries are read first, since each segment ends at the next entry's position.
        tformatreader reader(format, tformatrules::lenient);
        while (reader.nextEntry()) {
            tentry entry;
            entry.position = reader.position();
            tformatcommand command;
            while (reader.nextCommand(command)) entry.commands.push_back(command);
            // The inner loop stops at END or at a cut, and a cut ends the stream, so only the last
            // entry can be unclosed.
            entry.ended = !reader.truncated();
            entries.push_back(std::move(entry));
        }

        const QString decoded = decodeStoredText(text);
        const qsizetype length = decoded.size();
        for (size_t e = 0; e < entries.size(); ++e) {
            const tentry& entry = entries[e];
            // Positions are clamped to the decoded text, and a position below the previous one
            // yields an empty segment: positions 10 then 4 over 20 units give from 10, to 4,
            // length max(-6, 0) = 0. The last entry runs to the end of the text.
            const qsizetype from = std::min<qsizetype>(entry.position, length);
            const qsizetype to = e + 1 < entries.size()
                                     ? std::min<qsizetype>(entries[e + 1].position, length)
                                     : length;
            const QStringView segment =
                QStringView(decoded).sliced(from, std::max<qsizetype>(to - from, 0));
            listing += kCrLf;
            listing += QStringLiteral("=== Index: ") + QString::number(entry.position) +
                       QStringLiteral("d (") + hex(entry.position, 4) +
                       QStringLiteral("h), Text: '") + segmentText(segment) +
                       QStringLiteral("' ===") + kCrLf;
            for (const tformatcommand& command : entry.commands) {
                // Non-verbose listings show only table commands, and an END line appears only in
                // verbose listings of entries that reached their END.
                if (verbose || isTableCommand(command.code)) {
                    listing += commandLine(command.code, commandText(command, textFont));
                }
            }
            if (verbose && entry.ended) listing += commandLine(fmt::kEnd, commandName(fmt::kEnd));
        }
        // A damaged stream ends the listing the way an interrupted one does.
        listing +=
            kCrLf +
            (reader.truncated() ? QStringLiteral("*** Error ***") : QStringLiteral("*** OK ***")) +
            kCrLf;
    } catch (const std::exception&) {
        // Whatever was listed before the exception stays, followed by the error line.
        listing += kCrLf + QStringLiteral("*** Error ***") + kCrLf;
    }
    return listing;
}

}  // namespace kodex::viewer
