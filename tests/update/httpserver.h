// A small HTTP server on 127.0.0.1 for the on-line update tests: GET /aktualizace/NAME answers
// with the file NAME of a folder, or 404 when the folder has no such file. It runs in the
// test's thread and answers while the client waits in its event loop.
#pragma once

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace kodex::updatetest {

class thttpserver : public QTcpServer {
  public:
    explicit thttpserver(QString folder) : folder_(std::move(folder)) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The folder of the package on the server.
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/aktualizace/").arg(serverPort());
    }
    QStringList requested;

  private:
    void answer(QTcpSocket* socket) {
        buffer_ += socket->readAll();
        if (!buffer_.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = buffer_.left(buffer_.indexOf("\r\n")).split(' ');
        buffer_.clear();
        const QString path = first.size() > 1 ? QString::fromUtf8(first[1]) : QString();
        const QString name = path.section(QLatin1Char('/'), -1);
        requested << name;
        QFile file(QDir(folder_).filePath(name));
        QByteArray response;
        if (path.startsWith(QStringLiteral("/aktualizace/")) && !name.isEmpty() &&
            file.open(QIODevice::ReadOnly)) {
            const QByteArray body = file.readAll();
            response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QString folder_;
    QByteArray buffer_;
};

}  // namespace kodex::updatetest
