#pragma once

#include <QLocalServer>
#include <QObject>
#include <QUrl>

namespace ui {

// One running instance per user: a second start hands its URL (or just the wish to be shown) to
// the first over a local socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // Hands `url` to a running instance; false when none answers.
    static bool forward(const QUrl &url);
    // Becomes the running instance.
    bool listen();

    static QString socketPath();

signals:
    // An empty URL: shown without one.
    void received(const QUrl &url);

private:
    QLocalServer server;
};

} // namespace ui
