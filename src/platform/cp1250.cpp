// Table-driven code page 1250 codec and the case mapping that stays inside the code page.
//
// All tables are built at compile time from the 256-entry byte table below, so there is no
// start-up cost and no locking.
#include "platform/cp1250.h"

#include <array>
#include <cstdint>

namespace kodex {
namespace {

// Byte value -> UTF-16 code unit. 0x00-0x7F are ASCII. The undefined slots 0x81, 0x83, 0x88,
// 0x90 and 0x98 carry the C1 control of the same number, which keeps any byte string
// round-trippable (a blob that is not really text survives decoding and encoding).
constexpr std::array<char16_t, 256> kByteToUnicode = {
    // 0x00-0x7F: ASCII
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 0x00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 0x08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 0x10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 0x78
    // 0x80-0xFF: Windows-1250
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80 € . ‚ . „ … † ‡
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88 . ‰ Š ‹ Ś Ť Ž Ź
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90 . ‘ ’ “ ” • – —
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98 . ™ š › ś ť ž ź
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0 nbsp ˇ ˘ Ł ¤ Ą ¦ §
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8 ¨ © Ş « ¬ shy ® Ż
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0 ° ± ˛ ł ´ µ ¶ ·
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8 ¸ ą ş » Ľ ˝ ľ ż
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0 Ŕ Á Â Ă Ä Ĺ Ć Ç
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8 Č É Ę Ë Ě Í Î Ď
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0 Đ Ń Ň Ó Ô Ő Ö ×
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8 Ř Ů Ú Ű Ü Ý Ţ ß
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0 ŕ á â ă ä ĺ ć ç
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8 č é ę ë ě í î ď
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0 đ ń ň ó ô ő ö ÷
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8 ř ů ú ű ü ý ţ ˙
};

// The highest code point in the table is U+2122; the reverse table only needs to reach it.
constexpr std::size_t kReverseSize = 0x2123;

// UTF-16 code unit -> byte. 0 means "not in the code page", except for U+0000 itself.
constexpr std::array<std::uint8_t, kReverseSize> buildReverse() {
    std::array<std::uint8_t, kReverseSize> reverse{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        reverse[kByteToUnicode[byte]] = static_cast<std::uint8_t>(byte);
    }
    return reverse;
}
constexpr std::array<std::uint8_t, kReverseSize> kUnicodeToByte = buildReverse();

// Capital/small pairs above ASCII, as byte values (small, capital). Bytes 0xE0-0xFE pair with
// 0xC0-0xDE except the division and multiplication signs.
constexpr std::uint8_t kCasePairs[][2] = {
    {0x9A, 0x8A},  // š Š
    {0x9C, 0x8C},  // ś Ś
    {0x9D, 0x8D},  // ť Ť
    {0x9E, 0x8E},  // ž Ž
    {0x9F, 0x8F},  // ź Ź
    {0xB3, 0xA3},  // ł Ł
    {0xB9, 0xA5},  // ą Ą
    {0xBA, 0xAA},  // ş Ş
    {0xBE, 0xBC},  // ľ Ľ
    {0xBF, 0xAF},  // ż Ż
};

struct tcasetables {
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> lower{};
};

constexpr tcasetables buildCaseTables() {
    tcasetables tables;
    for (int byte = 0; byte < 256; ++byte) {
        tables.upper[byte] = static_cast<std::uint8_t>(byte);
        tables.lower[byte] = static_cast<std::uint8_t>(byte);
    }
    auto pair = [&tables](int small, int capital) {
        tables.upper[small] = static_cast<std::uint8_t>(capital);
        tables.lower[capital] = static_cast<std::uint8_t>(small);
    };
    for (int small = 'a'; small <= 'z'; ++small) pair(small, small - 0x20);
    for (const auto& p : kCasePairs) pair(p[0], p[1]);
    for (int small = 0xE0; small <= 0xFE; ++small) {
        if (small != 0xF7) pair(small, small - 0x20);
    }
    return tables;
}
constexpr tcasetables kCase = buildCaseTables();

// Returns the byte of c, or -1 when the code page has none.
inline int byteOf(char16_t c) {
    if (c >= kReverseSize) return -1;
    const std::uint8_t byte = kUnicodeToByte[c];
    return (byte != 0 || c == 0) ? byte : -1;
}

QChar mapCase(QChar c, const std::array<std::uint8_t, 256>& table) {
    const int byte = byteOf(c.unicode());
    if (byte < 0) return c;
    return QChar(kByteToUnicode[table[byte]]);
}

QString mapCase(const QString& text, const std::array<std::uint8_t, 256>& table) {
    QString result = text;
    // Writing through data() detaches once; unchanged characters are rewritten with themselves.
    QChar* out = result.data();
    for (qsizetype i = 0, n = result.size(); i < n; ++i) out[i] = mapCase(out[i], table);
    return result;
}

}  // namespace

QByteArray toCp1250(const QString& text) {
    const qsizetype length = text.size();
    QByteArray result(length, Qt::Uninitialized);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char* out = result.data();
    qsizetype written = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = in[i];
        const int byte = byteOf(c);
        if (byte >= 0) {
            out[written++] = static_cast<char>(byte);
            continue;
        }
        // One replacement per character, also for characters outside the basic plane.
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(in[i + 1])) ++i;
        out[written++] = '?';
    }
    result.truncate(written);
    return result;
}

QString fromCp1250(const char* bytes, qsizetype length) {
    if (bytes == nullptr || length <= 0) return QString();
    QString result(length, Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < length; ++i) {
        out[i] = QChar(kByteToUnicode[static_cast<unsigned char>(bytes[i])]);
    }
    return result;
}

QString fromCp1250(const QByteArray& bytes) { return fromCp1250(bytes.constData(), bytes.size()); }

bool isCp1250(QChar c) { return byteOf(c.unicode()) >= 0; }

QChar upperCp1250(QChar c) { return mapCase(c, kCase.upper); }

QString upperCp1250(const QString& text) { return mapCase(text, kCase.upper); }

QChar lowerCp1250(QChar c) { return mapCase(c, kCase.lower); }

QString lowerCp1250(const QString& text) { return mapCase(text, kCase.lower); }

}  // namespace kodex
