#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <memory>

// A small HTTP/1.1 server on 127.0.0.1 for the tests, served by the main queue: a test that waits
// for an answer runs the main queue (MainQueue::runUntil) meanwhile. Each request gets the
// response set for its path (404 for a path without one) and the connection is closed.
class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        // False: the request is read and never answered, as by a server that hangs.
        bool answer = true;
        // Non-zero: the body goes out one byte at a time, this long apart, as by a server that
        // trickles.
        std::chrono::milliseconds byteInterval{0};
        // More header lines, each ending in "\r\n" ("Location: …\r\n").
        QByteArray headers{};
    };
    // HTTPS presents the self-signed certificate of tests/data/tls, which no authority vouches for.
    enum class Transport { Http, Https };

    // Listens on a free port.
    explicit LocalHttpServer(Transport transport = Transport::Http);

    // http://127.0.0.1:<port><path>, or https://…
    QString url(const QString &path) const;
    void respond(const QString &path, Response response);
    // The number of requests for the path so far.
    int requests(const QString &path) const;

private:
    void serve(QTcpSocket *socket);

    const Transport transport;
    std::unique_ptr<QTcpServer> server;
    QHash<QString, Response> responses;
    QHash<QString, int> counts;
};
