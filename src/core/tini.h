// A read-only key=value reader for small text files: "server.ini" beside the program and the
// information file of an update package.
//
// Keys are matched without regard to letter case or surrounding blanks, the first matching
// line wins, and the file is never written (apart from creating it empty when asked to).
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace kodex {

class tini {
  public:
    // Reads the file at path. When it is missing and createWhenMissing is true, an empty file
    // (and any missing folders) is created first and the reader is empty. The bytes are
    // decoded as UTF-8 when they are valid UTF-8 (a leading byte-order mark is dropped), else
    // as code page 1250, which is how such files were written on the old platform. Throws
    // std::runtime_error with a Czech message when the file cannot be read or created.
    static tini fromFile(const QString& path, bool createWhenMissing = false);
    // A reader over text already in memory.
    static tini fromText(const QString& text);

    // The trimmed value of the first line whose key equals key, compared after both are
    // upper-cased and trimmed; empty when no line matches. A line's key is the text before its
    // first "="; a line without "=" has the empty key and its whole trimmed text as value.
    QString getText(const QString& key) const;
    // getText(key) as a decimal integer, or defaultValue when it does not convert.
    int getInteger(const QString& key, int defaultValue) const;

    // The lines as read, split at CR LF, LF or CR.
    const QStringList& lines() const { return lines_; }

  private:
    explicit tini(QStringList lines) : lines_(std::move(lines)) {}
    QStringList lines_;
};

}  // namespace kodex
