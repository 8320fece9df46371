#include "SingleInstance.h"

#include "AppDirectories.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcSingleInstance, "lumquist.ui.instance")

namespace ui {

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), lock(lockPath()) {
    connect(&server, &LocalLineServer::lineReceived, this,
            [this](const QByteArray &line) { emit received(QUrl(QString::fromUtf8(line).trimmed())); });
}

QString SingleInstance::socketPath() {
    return AppDirectories::runtimeFile(QStringLiteral("app.sock"));
}

QString SingleInstance::lockPath() {
    return AppDirectories::runtimeFile(QStringLiteral("app.lock"));
}

SingleInstance::Start SingleInstance::start(const QUrl &url) {
    // No private folder for the lock and the socket (said on the console): nothing to share them.
    if (lockPath().isEmpty())
        return Start::Running;
    // A lock left by an instance that died is taken over; one held by a live instance is not.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        listen();
        return Start::Running;
    }
    if (lock.error() != QLockFile::LockFailedError) {
        qCWarning(lcSingleInstance) << "cannot use the lock file" << lockPath() << "; running without it";
        listen();
        return Start::Running;
    }
    // The running instance may have taken the lock a moment ago and not be listening yet.
    if (forward(url, 10000))
        return Start::Forwarded;
    qCWarning(lcSingleInstance) << "another instance holds" << lockPath() << "but does not answer";
    return Start::Failed;
}

bool SingleInstance::forward(const QUrl &url, int wait) {
    if (socketPath().isEmpty())
        return false;
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(socketPath(), QIODevice::WriteOnly);
        if (socket.waitForConnected(std::max<qint64>(0, wait - waited.elapsed())))
            break;
        if (waited.elapsed() >= wait)
            return false;
        QThread::msleep(20); // no server yet: its socket appears soon after the lock
    }
    socket.write(url.toEncoded() + '\n');
    const bool written = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return written;
}

bool SingleInstance::listen() {
    // A socket left behind by an instance that died is replaced: the lock is ours.
    if (!server.listen(socketPath())) {
        qCWarning(lcSingleInstance) << "cannot listen on" << socketPath() << server.errorString();
        return false;
    }
    return true;
}

} // namespace ui
