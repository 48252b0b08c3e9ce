// Helpers shared by the viewer engine's tests: documents built from readable text and the
// publisher's format writer, raw format bytes, and a log that keeps what the checker wrote.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "datagen/formatstream.h"
#include "viewer/checker.h"
#include "viewer/document.h"
#include "viewer/interpreter.h"

namespace kodex::viewer::testing {

// A document holding one provision: text with '\n' between and after paragraphs (stored by the
// publisher's writer), interpreted with format.
inline tdocument documentOf(const QString& text, const QByteArray& format, bool novel = true) {
    tdocument doc;
    appendProvision(doc, datagen::storedText(text), format, 0, novel);
    return doc;
}

// Bytes written out one by one, for streams the publisher's writer refuses to make.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (const int value : values) result.append(static_cast<char>(value));
    return result;
}

// The checker's output as lines; a separator reads as "---".
class trecordinglog : public tchecklog {
  public:
    void line(const QString& text) override { lines << text; }
    void separator() override { lines << QStringLiteral("---"); }
    QStringList lines;
};

}  // namespace kodex::viewer::testing
