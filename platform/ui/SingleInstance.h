#pragma once

#include "LocalLineServer.h"

#include <QLockFile>
#include <QObject>
#include <QUrl>

namespace ui {

// One running instance per user: a second start hands its URL (or just the wish to be shown) to
// the first over a local socket. Which start runs is decided by a lock file, so two starts at the
// same moment never both run.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);

    enum class Start {
        Running,   // this process is the running instance and listens for later starts
        Forwarded, // another instance runs and has the URL
        Failed,    // another instance holds the lock but does not answer
    };
    // Becomes the running instance, or hands `url` to the one that is.
    Start start(const QUrl &url);

    // Hands `url` to a running instance; false when none answers within `wait` milliseconds.
    static bool forward(const QUrl &url, int wait = 500);

    static QString socketPath();
    static QString lockPath();

signals:
    // An empty URL: shown without one.
    void received(const QUrl &url);

private:
    bool listen();

    QLockFile lock;
    LocalLineServer server;
};

} // namespace ui
