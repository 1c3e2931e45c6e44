/*
 * Passes a one-way request between two copies of the program over a local socket named after the
 * lock file, so both sides find it from the lock path alone. The sender connects, writes one line
 * and leaves; the listener calls its callback and sends no reply.
 */
#include "qt/front_request.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace palvenor::qt {
namespace {

constexpr int kWaitMs = 1000;
constexpr char kRequest[] = "front\n";

QString SocketName(const std::string& lock_path) {
    return QFile::decodeName(QByteArray::fromStdString(FrontRequestPath(lock_path)));
}

}  // namespace

std::string FrontRequestPath(const std::string& lock_path) {
    return lock_path + ".front";
}

FrontRequestListener::FrontRequestListener(const std::string& lock_path,
                                           std::function<void()> on_request)
    : server_(new QLocalServer(this)), on_request_(std::move(on_request)) {
    const QString name = SocketName(lock_path);
    // A socket left by a copy that died: whoever holds the lock owns the name.
    QLocalServer::removeServer(name);
    // Limits the socket to the same user; it takes effect only when set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The newline alone marks a request; the word before it is not compared.
                if (socket->readAll().contains('\n')) {
                    on_request_();
                }
            });
        }
    });
    // Comes last, once the handler is connected. A failure is not reported here but shows in
    // Listening.
    server_->listen(name);
}

bool FrontRequestListener::Listening() const {
    return server_->isListening();
}

bool AskRunningCopyToFront(const std::string& lock_path) {
    QLocalSocket socket;
    socket.connectToServer(SocketName(lock_path));
    if (!socket.waitForConnected(kWaitMs)) {
        return false;
    }
    socket.write(kRequest);
    // True means that the request was written, not that the window came to the front.
    const bool sent = socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace palvenor::qt
