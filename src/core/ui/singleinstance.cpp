// The one-instance socket.
#include "core/ui/singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "core/messages.h"

namespace kodex::ui {
namespace {

// The request a second instance sends: the number of the message that brings a main window
// to the front.
const QByteArray kComeToFront =
    QByteArray::number(int(tkodexmessage::comeToFront)) + QByteArrayLiteral("\n");

}  // namespace

tsingleinstance::tsingleinstance(QObject* parent) : QObject(parent) {}

tsingleinstance::~tsingleinstance() = default;

QString tsingleinstance::socketPath(const QString& privateFolder) {
    return privateFolder + QStringLiteral("/Tfkodex");
}

bool tsingleinstance::askToComeToFront(const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kComeToFront);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The first instance closes the connection once it has read the request.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

tsingleinstance::tclaim tsingleinstance::claim(const QString& path) {
    if (askToComeToFront(path)) return tclaim::running;
    if (listen(path)) return tclaim::first;
    // Someone may have started listening since; otherwise the socket is a crashed instance's.
    if (askToComeToFront(path)) return tclaim::running;
    QLocalServer::removeServer(path);
    return listen(path) ? tclaim::first : tclaim::failed;
}

bool tsingleinstance::listen(const QString& path) {
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &tsingleinstance::readRequest);
    }
    return server_->listen(path);
}

bool tsingleinstance::listening() const { return server_ != nullptr && server_->isListening(); }

void tsingleinstance::readRequest() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto handle = [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray request = socket->readLine();
            socket->disconnectFromServer();
            if (request == kComeToFront) Q_EMIT comeToFront();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        handle();
    }
}

}  // namespace kodex::ui
