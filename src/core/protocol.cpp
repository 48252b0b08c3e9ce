// The test-mode protocol writer.
#include "core/protocol.h"

#include <stdexcept>

#include "core/helpers.h"
#include "core/startup.h"

namespace kodex {

QString protocolFileName(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/_protokol.txt");
}

tprotocol::tprotocol(const QString& path, const QDateTime& start) : file_(path), start_(start) {
    // Truncate discards any protocol an earlier run left at the same path.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error(QStringLiteral("Nemohu vytvořit soubor protokolu %1: %2")
                                     .arg(path, file_.errorString())
                                     .toStdString());
    }
    // The opening block goes through write(), so written() counts it and a failed write throws out
    // of the constructor.
    separator();
    line(QStringLiteral("*** START: %1 ***").arg(shortDateTime(start)));
    separator();
}

tprotocol::~tprotocol() = default;

void tprotocol::write(const QByteArray& bytes) {
    // A closed file, a short write or a failed flush all raise; after close() the file is no
    // longer open, so every later write throws.
    if (!file_.isOpen() || file_.write(bytes) != bytes.size() || !file_.flush()) {
        throw std::runtime_error(QStringLiteral("Nemohu zapsat do souboru protokolu %1: %2")
                                     .arg(file_.fileName(), file_.errorString())
                                     .toUtf8()
                                     .toStdString());
    }
    // The count grows only after a complete, flushed write.
    written_ += bytes.size();
}

void tprotocol::line(const QString& text) { write(text.toUtf8() + '\n'); }

void tprotocol::text(const QString& text) { write(text.toUtf8()); }

void tprotocol::separator() { line(QString(80, QLatin1Char('-'))); }

void tprotocol::exception(const QString& message) {
    ++exceptions_;
    text(QStringLiteral("Exception: "));
    line(message);
    separator();
}

void tprotocol::close(const QDateTime& stop) {
    line(QStringLiteral("*** STOP: %1 ***").arg(shortDateTime(stop)));
    separator();
    // secsTo gives whole seconds and is negative when stop comes before start; protocolDuration
    // shows such a value as 0.
    line(QStringLiteral("*** DOBA TRVÁNÍ: %1 ***").arg(protocolDuration(start_.secsTo(stop))));
    separator();
    line(QStringLiteral("*** POČET EXCEPTIONS: %1 ***").arg(exceptions_));
    separator();
    // The file is closed only after every closing line is written; if one of them throws, the file
    // stays open.
    file_.close();
}

}  // namespace kodex
