// Fetching package files.
#include "update/fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kodex::update {

FetchError::FetchError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QByteArray fetchFile(const QUrl& base, const QString& name, const tfetchprogress& progress) {
    const QUrl url = base.resolved(QUrl(name));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kodex"));
    // A time-out of 0 turns off the transfer time-out, so a slow large file is never cut off.
    request.setTransferTimeout(0);
    QNetworkReply* reply = manager.get(request);
    bool cancelled = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         if (progress && !progress(received, total)) {
                             cancelled = true;
                             // abort() ends the reply with an error and emits finished, which ends
                             // the loop.
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop runs only while
    // it is still pending.
    if (!reply->isFinished()) loop.exec();
    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString text = reply->errorString();
    reply->deleteLater();
    // The cancel is checked before the error, because the abort that cancelling causes also sets
    // an error.
    if (cancelled) throw FetchError(QStringLiteral("Aktualizace byla přerušena"));
    if (error != QNetworkReply::NoError)
        throw FetchError(
            QStringLiteral("Soubor %1 nelze stáhnout: %2").arg(url.toDisplayString(), text));
    return body;
}

}  // namespace kodex::update
