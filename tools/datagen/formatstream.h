// Writing the two stored columns of a provision: its text and its formatting stream.
//
// The text is code page 1250 with "&" as an escape (four hexadecimal digits for a character the
// code page lacks, "&&" for the ampersand itself), every paragraph ending in CR LF. The
// formatting stream is a run of entries, each a 16-bit text position followed by commands and a
// closing zero byte, positions strictly increasing. FormatStream keeps the publisher's code from
// counting bytes by hand.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "viewer/formatcodes.h"

namespace kodex::datagen {

// Converts text to the stored form. Paragraphs are separated by '\n' (a "\r\n" pair counts as
// one separator); every paragraph, the last included, ends in CR LF in the result. An empty
// text gives an empty result.
QByteArray storedText(const QString& text);

// The number of characters the reader decodes from storedText(text): the positions of a
// formatting stream count these.
int decodedLength(const QString& text);

// The command codes are the reader's own table: datagen::fmt::kBold is viewer::fmt::kBold.
namespace fmt = viewer::fmt;

class FormatStream {
  public:
    // Starts the entry for a text position, or goes on with the current entry when the position
    // is the same. Positions must not decrease and must fit 16 bits; raises
    // std::invalid_argument otherwise.
    FormatStream& at(int position);

    // Appends a command to the current entry (at() must have been called), with 0, 1, 2 or 4
    // bytes of little-endian argument.
    FormatStream& op(quint8 code);
    FormatStream& op8(quint8 code, quint8 argument);
    FormatStream& op16(quint8 code, quint16 argument);
    FormatStream& op32(quint8 code, quint32 argument);

    // Shorthands for the commands used most.
    FormatStream& bold() { return op(fmt::kBold); }
    FormatStream& boldOff() { return op(fmt::kBoldOff); }
    FormatStream& align(quint8 alignment) { return op8(fmt::kHalign, alignment); }
    FormatStream& href(quint16 number) { return op16(fmt::kHref, number); }
    FormatStream& hrefEnd() { return op(fmt::kHrefEnd); }
    FormatStream& image(quint32 picture, quint8 alignment);

    // The stream with the current entry closed. An empty stream gives an empty array.
    QByteArray bytes() const;

  private:
    QByteArray bytes_;
    int lastPosition_ = -1;
    bool entryOpen_ = false;
};

}  // namespace kodex::datagen
