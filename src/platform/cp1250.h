// Code page 1250 (Windows Central European) without depending on the system's iconv or ICU.
//
// The publisher's database, old server.ini files and the word index all hold text in this code
// page, so the conversion runs on hundreds of thousands of strings at start-up: both directions
// are plain table look-ups. The upper- and lower-casing here stays inside the code page on
// purpose: the word index and the title filter compare upper-cased words exactly as the
// publisher's tools produced them, which keep diacritics (č -> Č) and leave letters that have no
// capital in the code page (ß) alone.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace kodex {

// Converts text to code page 1250. A character the code page cannot hold becomes one '?' (a
// surrogate pair counts as one character). The five byte values the code page leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) are produced from the C1 control characters U+0081, U+0083,
// U+0088, U+0090 and U+0098, so that fromCp1250 followed by toCp1250 returns every byte string
// unchanged.
QByteArray toCp1250(const QString& text);

// Converts code page 1250 bytes to text. Every byte maps to exactly one character; the five
// undefined byte values become the C1 control character of the same number (see toCp1250).
QString fromCp1250(const QByteArray& bytes);
QString fromCp1250(const char* bytes, qsizetype length);

// Returns true when the character has a byte in code page 1250.
bool isCp1250(QChar c);

// Upper-cases one character using the capital/small pairs of code page 1250: a-z and the small
// letters with diacritics that have a capital in the code page become that capital (č -> Č,
// ř -> Ř, ů -> Ů, ł -> Ł). Every other character, including ß, µ and anything outside the code
// page, is returned unchanged.
QChar upperCp1250(QChar c);
QString upperCp1250(const QString& text);

// The inverse of upperCp1250: capitals with a small partner in code page 1250 become that small
// letter; every other character is returned unchanged.
QChar lowerCp1250(QChar c);
QString lowerCp1250(const QString& text);

}  // namespace kodex
