/*
 * Runs a loopback HTTP or HTTPS test server on Qt sockets. The constructor listens on a free port
 * and connects each accepted socket's readyRead to serve. serve gathers the request head, counts
 * the path and writes the response registered by respond, either whole or trickled by a timer.
 * Everything runs on the thread's event loop, so a test must run the main queue while it waits.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// HTTPS loads the fixture certificate and RSA key at construction and stops the program if either
// cannot be read.
std::unique_ptr<QTcpServer> makeServer(LocalHttpServer::Transport transport) {
    if (transport == LocalHttpServer::Transport::Http)
        return std::make_unique<QTcpServer>();
    QFile certificate(QStringLiteral(LUMQUIST_TLS_FIXTURES "/localhost.crt"));
    QFile key(QStringLiteral(LUMQUIST_TLS_FIXTURES "/localhost.key"));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("LocalHttpServer: the TLS fixtures cannot be read");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(&certificate));
    configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    return server;
}

} // namespace

LocalHttpServer::LocalHttpServer(Transport transport) : transport(transport), server(makeServer(transport)) {
    if (!server->listen(QHostAddress::LocalHost))
        qFatal("LocalHttpServer: cannot listen: %s", qPrintable(server->errorString()));
    // For HTTPS, a connection is pending once its handshake has succeeded.
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [this] {
        // Drains all pending connections on each signal.
        while (QTcpSocket *socket = server->nextPendingConnection()) // owned by the server
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
    });
}

QString LocalHttpServer::url(const QString &path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(server->serverPort())
        .arg(path);
}

void LocalHttpServer::respond(const QString &path, Response response) {
    responses[path] = std::move(response);
}

int LocalHttpServer::requests(const QString &path) const {
    return counts.value(path);
}

void LocalHttpServer::serve(QTcpSocket *socket) {
    // Wait for the whole head; the tests' requests have no body.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    // The served flag keeps later reads on the same connection from getting a second response.
    if (!head.contains("\r\n\r\n") || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);

    // The path is the second word of the request line: "GET /config HTTP/1.1" gives "/config",
    // with any query included.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    ++counts[path];
    const Response response = responses.value(path, Response{404, "not found"});
    // An unanswered request is still counted, and its connection stays open.
    if (!response.answer)
        return;
    const QByteArray reason = response.status == 200 ? "OK" : response.status == 404 ? "Not Found" : "Status";
    socket->write(
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(response.body.size()) +
        "\r\nConnection: close\r\n" + response.headers + "\r\n");
    if (response.byteInterval.count() == 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    auto *timer = new QTimer(socket); // ends with the connection
    QObject::connect(timer, &QTimer::timeout, socket,
                     [socket, timer, body = response.body, sent = 0]() mutable {
                         if (sent == body.size()) {
                             timer->stop();
                             socket->disconnectFromHost();
                             return;
                         }
                         socket->write(body.mid(sent++, 1));
                     });
    timer->start(response.byteInterval);
}
