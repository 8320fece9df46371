#include "SingleInstance.h"

#include "AppDirectories.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSingleInstance, "lumquist.ui.instance")

namespace ui {

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {
    connect(&server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            socket->setParent(this);
            auto readLines = [this, socket] {
                while (socket->canReadLine())
                    emit received(QUrl(QString::fromUtf8(socket->readLine()).trimmed()));
            };
            connect(socket, &QLocalSocket::readyRead, this, readLines);
            connect(socket, &QLocalSocket::disconnected, this, [socket, readLines] {
                readLines();
                socket->deleteLater();
            });
        }
    });
}

QString SingleInstance::socketPath() { return AppDirectories::runtime() + QStringLiteral("/app.sock"); }

bool SingleInstance::forward(const QUrl &url) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(), QIODevice::WriteOnly);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(url.toEncoded() + '\n');
    const bool written = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return written;
}

bool SingleInstance::listen() {
    const QString path = socketPath();
    QDir().mkpath(QFileInfo(path).path());
    QLocalServer::removeServer(path); // left behind by an instance that died
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        qCWarning(lcSingleInstance) << "cannot listen on" << path << server.errorString();
        return false;
    }
    return true;
}

} // namespace ui
