#include "WidgetCenter.h"

#include "AppDirectories.h"

#include <QLocalSocket>

WidgetCenter &WidgetCenter::shared() {
    static WidgetCenter center;
    return center;
}

QString WidgetCenter::socketPath() {
    return AppDirectories::runtime() + QStringLiteral("/widgets.sock");
}

void WidgetCenter::reloadAllTimelines() {
    // A socket on the caller's thread, used with the blocking calls: no event loop needed. With no
    // host the connection is refused at once.
    QLocalSocket socket;
    socket.connectToServer(socketPath(), QIODevice::WriteOnly);
    if (!socket.waitForConnected(100))
        return;
    socket.write(reloadMessage);
    socket.waitForBytesWritten(100);
    socket.disconnectFromServer();
}
