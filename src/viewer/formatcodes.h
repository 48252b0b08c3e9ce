// The command codes of the stored format stream (`FORMAT`), the one table both sides use: the
// reader's interpreter, checker and dump (viewer/formatstream.h) and the publisher's writer
// (tools/datagen/formatstream.h). Header-only and free of dependencies, so that the writer can
// share it without linking anything of the reader. docs/format-stream.md describes the stream.
#pragma once

#include <QtGlobal>

namespace kodex::viewer::fmt {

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

}  // namespace kodex::viewer::fmt
