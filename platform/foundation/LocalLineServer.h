#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QLocalSocket;

// A local socket for short requests of one line each from processes of the same user. What a
// client can make it hold is bounded: a line longer than maxLineLength ends that client's
// connection, and past maxConnections clients the one connected longest is let go.
class LocalLineServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxLineLength = 8192;
    static constexpr std::size_t maxConnections = 16;

    explicit LocalLineServer(QObject *parent = nullptr);

    // Listens on `path` (only this user may connect), replacing a socket left behind by a server
    // that died.
    bool listen(const QString &path);
    QString errorString() const;

signals:
    // A line without its newline, on the thread the server lives in.
    void lineReceived(const QByteArray &line);

private:
    void accept();
    void readLines(QLocalSocket *socket);

    void evicted();

    QLocalServer server;
    std::deque<QPointer<QLocalSocket>> clients; // the longest connected first
    // Connections let go in the current burst: said once as it begins, counted when it ends.
    int evictedInBurst = 0;
    QTimer burstEnd;
};
