// Decoding and encoding the stored text of provisions.
#include "viewer/storedtext.h"

#include <array>

#include "platform/cp1250.h"

namespace kodex::viewer {

namespace {

// Byte -> code unit for stored text: code page 1250, except that the code page's undefined
// bytes read as spaces (the shared codec keeps them as C1 controls to round-trip blobs).
struct tbytetable {
    std::array<char16_t, 256> units{};
    tbytetable() {
        QByteArray all(256, Qt::Uninitialized);
        for (int byte = 0; byte < 256; ++byte) all[byte] = static_cast<char>(byte);
        const QString decoded = fromCp1250(all);
        for (int byte = 0; byte < 256; ++byte) units[byte] = decoded.at(byte).unicode();
        for (const int undefined : {0x81, 0x83, 0x88, 0x90, 0x98}) units[undefined] = u' ';
    }
};

const tbytetable& byteTable() {
    static const tbytetable table;
    return table;
}

int hexValue(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return 0;
}

// Walks stored text and hands every decoded code unit to emit.
template <typename Emit>
void decode(QByteArrayView stored, Emit&& emit) {
    const auto& units = byteTable().units;
    const char* bytes = stored.data();
    const qsizetype size = stored.size();
    qsizetype i = 0;
    while (i < size) {
        const char byte = bytes[i];
        if (byte != '&') {
            emit(units[static_cast<unsigned char>(byte)]);
            ++i;
            continue;
        }
        if (size - i - 1 >= 4 && bytes[i + 1] != '&') {
            const int value = (hexValue(bytes[i + 1]) << 12) | (hexValue(bytes[i + 2]) << 8) |
                              (hexValue(bytes[i + 3]) << 4) | hexValue(bytes[i + 4]);
            emit(static_cast<char16_t>(value));
            i += 5;
            continue;
        }
        emit(u'&');
        i += (i + 1 < size && bytes[i + 1] == '&') ? 2 : 1;
    }
}

}  // namespace

qsizetype decodedLength(QByteArrayView stored) {
    qsizetype length = 0;
    decode(stored, [&length](char16_t) { ++length; });
    return length;
}

qsizetype decodeStoredText(QByteArrayView stored, char16_t* out) {
    qsizetype written = 0;
    decode(stored, [out, &written](char16_t unit) { out[written++] = unit; });
    return written;
}

QString decodeStoredText(QByteArrayView stored) {
    QString result(decodedLength(stored), Qt::Uninitialized);
    decodeStoredText(stored, reinterpret_cast<char16_t*>(result.data()));
    return result;
}

QByteArray encodeText(QStringView text) {
    // The C1 controls only stand for the code page's undefined bytes inside the shared codec;
    // the code page itself cannot represent them.
    QString representable(text.size(), Qt::Uninitialized);
    QChar* out = representable.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool c1 = c.unicode() >= 0x80 && c.unicode() < 0xA0;
        out[i] = (!c1 && !c.isSurrogate() && isCp1250(c)) ? c : QChar(u' ');
    }
    return toCp1250(representable);
}

bool isHexDigit(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
           (byte >= 'a' && byte <= 'f');
}

}  // namespace kodex::viewer
