// The protocol file of test mode: a plain UTF-8 text file that a batch self-check writes its
// findings to, line by line.
//
// Every write is flushed at once so that a crash or a power-off after the run leaves a complete
// protocol behind, and every failed write raises: a test run whose protocol is incomplete must
// not look successful.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace kodex {

// The protocol file of a data folder: dataFolder + "/_protokol.txt".
QString protocolFileName(const QString& dataFolder);

class tprotocol {
  public:
    // Creates or overwrites the file at path and writes the opening block: a separator,
    // "*** START: <start> ***" with the start in short date and long time, and a separator.
    // Throws std::runtime_error with a Czech message when the file cannot be created or written.
    tprotocol(const QString& path, const QDateTime& start);
    // Closes the file without writing the closing block.
    ~tprotocol();
    tprotocol(const tprotocol&) = delete;
    tprotocol& operator=(const tprotocol&) = delete;

    // Writes text and a line break; flushes.
    void line(const QString& text);
    // Writes text without a line break; flushes.
    void text(const QString& text);
    // Writes a line of 80 "-" characters; flushes.
    void separator();

    // An exception that reached the application level: counts it and writes "Exception: ",
    // the message as a line, and a separator.
    void exception(const QString& message);
    int exceptionCount() const { return exceptions_; }

    const QDateTime& start() const { return start_; }
    // The bytes written so far, opening block included: a caller compares two readings to
    // learn whether anything was written between them.
    qint64 written() const { return written_; }

    // Writes the closing block with the stop time, the whole seconds since the start as
    // "%dh %dm %ds" and the exception count, each line followed by a separator, and closes the
    // file. Further writes raise.
    void close(const QDateTime& stop);

  private:
    void write(const QByteArray& bytes);

    QFile file_;
    QDateTime start_;
    int exceptions_ = 0;
    qint64 written_ = 0;
};

}  // namespace kodex
