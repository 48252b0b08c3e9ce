// The stored text and formatting stream of provisions, as the publisher writes them.
#include "datagen/formatstream.h"

#include <stdexcept>

#include "platform/cp1250.h"

namespace kodex::datagen {

namespace {

QString normalisedParagraphs(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('\n'))) result += QLatin1Char('\n');
    return result;
}

}  // namespace

QByteArray storedText(const QString& text) {
    const QString paragraphs = normalisedParagraphs(text);
    QByteArray result;
    result.reserve(paragraphs.size() + paragraphs.size() / 8);
    QString run;  // characters the code page holds, converted in one go
    const auto flush = [&] {
        if (!run.isEmpty()) result += toCp1250(run);
        run.clear();
    };
    for (const QChar c : paragraphs) {
        if (c == QLatin1Char('\n')) {
            flush();
            result += "\r\n";
        } else if (c == QLatin1Char('&')) {
            flush();
            result += "&&";
        } else if (isCp1250(c) && c.unicode() >= 0x20 &&
                   (c.unicode() < 0x80 || c.unicode() >= 0xA0)) {
            run += c;
        } else {
            // Control characters are not allowed as bytes (the C1 ones would land on the bytes
            // the code page leaves undefined, which read back as spaces), and characters outside
            // the code page have no byte: all of them travel as escapes of their code unit.
            flush();
            result += '&';
            result += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
        }
    }
    flush();
    return result;
}

int decodedLength(const QString& text) {
    const QString paragraphs = normalisedParagraphs(text);
    return static_cast<int>(paragraphs.size() + paragraphs.count(QLatin1Char('\n')));
}

FormatStream& FormatStream::at(int position) {
    if (position >= 0 && position == lastPosition_) return *this;
    if (position < 0 || position < lastPosition_ || position > 0xFFFF)
        throw std::invalid_argument("format entry positions must increase and fit 16 bits");
    if (entryOpen_) bytes_.append('\0');
    bytes_.append(static_cast<char>(position & 0xFF));
    bytes_.append(static_cast<char>((position >> 8) & 0xFF));
    lastPosition_ = position;
    entryOpen_ = true;
    return *this;
}

FormatStream& FormatStream::op(quint8 code) {
    if (!entryOpen_) throw std::invalid_argument("format command before the first entry");
    bytes_.append(static_cast<char>(code));
    return *this;
}

FormatStream& FormatStream::op8(quint8 code, quint8 argument) {
    op(code);
    bytes_.append(static_cast<char>(argument));
    return *this;
}

FormatStream& FormatStream::op16(quint8 code, quint16 argument) {
    op(code);
    bytes_.append(static_cast<char>(argument & 0xFF));
    bytes_.append(static_cast<char>(argument >> 8));
    return *this;
}

FormatStream& FormatStream::op32(quint8 code, quint32 argument) {
    op(code);
    for (int i = 0; i < 4; ++i) bytes_.append(static_cast<char>((argument >> (8 * i)) & 0xFF));
    return *this;
}

FormatStream& FormatStream::image(quint32 picture, quint8 alignment) {
    op32(fmt::kImage, picture);
    bytes_.append(static_cast<char>(alignment));
    return *this;
}

QByteArray FormatStream::bytes() const {
    QByteArray result = bytes_;
    if (entryOpen_) result.append('\0');
    return result;
}

}  // namespace kodex::datagen
