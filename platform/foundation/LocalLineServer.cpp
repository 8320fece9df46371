/*
 * Accepts same-user local-socket clients, splits what each one sends into newline-ended lines and
 * emits every complete line. Accepted sockets are parented to the server and queued in arrival
 * order; past maxConnections the front one is aborted, and a single-shot timer gathers those
 * evictions into bursts, so the console gets one warning as a burst begins and a count once it
 * ends.
 */
#include "LocalLineServer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalLine, "lumquist.localline")

namespace {

// Evictions closer together than this are one burst.
constexpr int burstQuietMilliseconds = 5000;

} // namespace

LocalLineServer::LocalLineServer(QObject *parent) : QObject(parent) {
    connect(&server, &QLocalServer::newConnection, this, &LocalLineServer::accept);
    burstEnd.setSingleShot(true);
    burstEnd.setInterval(burstQuietMilliseconds);
    // Each eviction restarts this timer, so it fires five seconds after the last one; a burst of
    // one eviction was already reported.
    connect(&burstEnd, &QTimer::timeout, this, [this] {
        if (evictedInBurst > 1)
            qCWarning(lcLocalLine) << evictedInBurst << "connections were closed past the limit";
        evictedInBurst = 0;
    });
}

bool LocalLineServer::listen(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(path);
}

QString LocalLineServer::errorString() const {
    return server.errorString();
}

void LocalLineServer::accept() {
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this);
        // Qt reads no more than this ahead: a longer line is found without holding it.
        socket->setReadBufferSize(maxLineLength + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        // Lines still buffered when a client hangs up are emitted before the socket is deleted.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readLines(socket);
            socket->deleteLater();
        });
        // Deleted sockets leave null QPointers; pruning them first means only live clients count,
        // so the 17th live connection evicts the oldest.
        std::erase_if(clients, [](const QPointer<QLocalSocket> &client) { return !client; });
        clients.emplace_back(socket);
        if (clients.size() > maxConnections) {
            QPointer<QLocalSocket> oldest = clients.front();
            clients.pop_front();
            evicted();
            oldest->abort();
        }
    }
}

void LocalLineServer::evicted() {
    // A flood of connections would otherwise flood the console as well.
    if (evictedInBurst++ == 0)
        qCWarning(lcLocalLine) << "too many connections; the oldest are closed";
    burstEnd.start();
}

void LocalLineServer::readLines(QLocalSocket *socket) {
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine();
        line.chop(1);
        emit lineReceived(line);
    }
    if (socket->bytesAvailable() > maxLineLength) {
        qCWarning(lcLocalLine) << "a line longer than" << maxLineLength << "bytes; its connection is closed";
        socket->abort();
    }
}
