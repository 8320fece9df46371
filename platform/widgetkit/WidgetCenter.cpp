#include "WidgetCenter.h"

#include "AppDirectories.h"

#include <QLocalSocket>

WidgetCenter &WidgetCenter::shared() {
    static WidgetCenter center;
    return center;
}

QString WidgetCenter::socketPath() {
    return AppDirectories::runtimeFile(QStringLiteral("widgets.sock"));
}

void WidgetCenter::reloadAllTimelines() {
    // A socket on the caller's thread, used with the blocking calls: no event loop needed. With no
    // host the connection is refused at once.
    const QString path = socketPath();
    if (path.isEmpty())
        return;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(100))
        return;
    socket.write(reloadMessage);
    socket.waitForBytesWritten(100);
    socket.disconnectFromServer();
}
