// Fetching the files of an update package from the update server over HTTP(S), with progress
// and cancel. The user-interface thread waits in a local event loop, so windows stay responsive
// while a file arrives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

namespace kodex::update {

// A fetch that failed (an HTTP error such as a missing file, a network failure, a cancel);
// the message is Czech.
class FetchError : public std::runtime_error {
  public:
    explicit FetchError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Progress of a fetch: bytes received of the announced length (-1 when not announced).
// Returns false to cancel.
using tfetchprogress = std::function<bool(qint64 received, qint64 total)>;

// GETs base + name (base ends with "/") with the user agent "Kodex" and no read time-out, and
// returns the whole body. Raises FetchError.
QByteArray fetchFile(const QUrl& base, const QString& name, const tfetchprogress& progress = {});

}  // namespace kodex::update
