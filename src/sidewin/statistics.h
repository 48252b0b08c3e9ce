// The usage statistics beyond the counters themselves: resetting them in the profile, and
// sending the two reports with the installation identifier to the publisher.
//
// Sending is one HTTP POST of three URL-encoded form fields to the address the machine's
// settings name ("Statistics URL" in the system-wide store, an HTTPS address of the publisher
// by default). Nothing here decides when to send; the dialog sends only on the user's click,
// after showing what goes where.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kodex {
class tusagecounters;
namespace db {
class Transaction;
}
}  // namespace kodex

namespace kodex::sidewin {

// The address used when the machine's settings name none.
extern const QString kDefaultStatisticsUrl;

// The address to send to: "Statistics URL" of the machine's settings, or the default.
QUrl statisticsUrl();

// The three form fields: "a" the functions report, "p" the acts report (each the report's
// lines joined by CR LF), "u" the installation identifier.
struct tstatisticsform {
    QString actions;
    QString acts;
    QString installation;
};

// The request body: the fields URL-encoded in the order a, p, u.
QByteArray statisticsBody(const tstatisticsform& form);

// Posts the form to url with the user agent "Kodex", waiting at most timeoutMs. Returns an
// empty text on a 2xx answer, else the failure's message. Runs a local event loop.
QString postStatistics(const QUrl& url, const tstatisticsform& form, int timeoutMs = 30000);

// Resets the statistics in one profile transaction: every counter 0, counter 0 to 1, the start
// of counting to today ("Actions date"), the act list emptied; "Actions", "Actions date" and
// "Regulations" are written and the transaction committed (rolled back and db::Error passed
// on after a failure, the counters in memory then left as they were).
void resetStatistics(db::Transaction& profile, int uid, tusagecounters& counters, int today);

}  // namespace kodex::sidewin
