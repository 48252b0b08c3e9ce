// Resetting and sending the usage statistics.
#include "sidewin/statistics.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include "core/config.h"
#include "core/counters.h"
#include "db/firebird.h"
#include "platform/settings.h"

namespace kodex::sidewin {

const QString kDefaultStatisticsUrl = QStringLiteral("https://kodex.kesto.cz/statistiky.php");

// Reads the system-wide setting and trims it; an empty or unparsable value falls back to the
// default, so every call returns an address to post to.
QUrl statisticsUrl() {
    const QString text =
        systemValue(QStringLiteral("Statistics URL"), kDefaultStatisticsUrl).toString().trimmed();
    const QUrl url(text);
    return url.isValid() && !text.isEmpty() ? url : QUrl(kDefaultStatisticsUrl);
}

// Each value is percent-encoded so that an '&' or '=' inside a report cannot split the fields; for
// example, installation "a b" is sent as u=a%20b.
QByteArray statisticsBody(const tstatisticsform& form) {
    const auto field = [](const char* name, const QString& value) {
        return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    return field("a", form.actions) + '&' + field("p", form.acts) + '&' +
           field("u", form.installation);
}

QString postStatistics(const QUrl& url, const tstatisticsform& form, int timeoutMs) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kodex"));
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.post(request, statisticsBody(form));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // This guard fires one second after the transfer timeout and aborts the reply, which emits
    // finished and ends the loop even if the transfer timeout itself never triggers.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(timeoutMs + 1000);
    // A reply that has already finished will not emit finished again, so the loop runs only while
    // the reply is pending; user input is held back meanwhile.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString failure;
    // A network error takes precedence over the status. With no HTTP answer the status reads as 0,
    // which lies outside 200 to 299; for example, 204 succeeds and 404 produces the server-code
    // message.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    else if (status < 200 || status > 299)
        failure = QStringLiteral("Server odpověděl kódem %1").arg(status);
    delete reply;
    return failure;
}

void resetStatistics(db::Transaction& profile, int uid, tusagecounters& counters, int today) {
    // The reset is built on a copy and assigned back only after the commit, so a thrown failure
    // leaves counters unchanged.
    tusagecounters reset = counters;
    reset.resetCounters();
    reset.setStartOfCounting(today);
    reset.clearActs();
    // A transaction is started only if none is open; the commit below ends it in either case.
    if (!profile.isActive()) profile.start();
    try {
        tconfigstore store(profile, uid);
        store.writeText(QStringLiteral("Actions"), reset.actionsText());
        store.writeDateTime(QStringLiteral("Actions date"), today);
        store.writeText(QStringLiteral("Regulations"), QString());
        profile.commit();
    } catch (...) {
        if (profile.isActive()) profile.rollback();
        throw;
    }
    counters = reset;
}

}  // namespace kodex::sidewin
