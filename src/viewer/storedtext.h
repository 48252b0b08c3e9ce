// The stored form of a provision's text: code page 1250 bytes with "&" as an escape, and the
// conversions between it and the UTF-16 code units the viewer works with.
//
// Every position of the format stream counts decoded code units, so the decoder must produce
// exactly one unit per byte and one per escape, whatever the bytes are: invalid escapes,
// undefined bytes and control bytes are decoded, never refused (the checker reports them).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kodex::viewer {

// The number of UTF-16 code units decodeStoredText produces from stored.
qsizetype decodedLength(QByteArrayView stored);

// Decodes stored into out, which must have room for decodedLength(stored) units; returns the
// number of units written. Bytes map through code page 1250, the five bytes the code page
// leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) become U+0020; "&" followed by at least four
// bytes of which the first is not "&" yields the code unit of those four bytes read as
// hexadecimal (a byte that is not a hexadecimal digit counts as 0); any other "&" yields "&",
// swallowing a directly following second "&".
qsizetype decodeStoredText(QByteArrayView stored, char16_t* out);

// The decoded text of stored as a string.
QString decodeStoredText(QByteArrayView stored);

// The reverse conversion for export: one code page 1250 byte per code unit, a space (32) for
// every unit the code page cannot represent (including surrogate halves and the C1 controls
// that stand in for its undefined bytes elsewhere). Writes no escapes, so "&" stays "&".
QByteArray encodeText(QStringView text);

// True for 0-9, A-F and a-f.
bool isHexDigit(char byte);

}  // namespace kodex::viewer
