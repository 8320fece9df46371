#include "TimelineReloadListener.h"

#include "WidgetCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetKit, "lumquist.widgetkit")

TimelineReloadListener::TimelineReloadListener(QObject *parent) : QObject(parent) {
    connect(&server, &QLocalServer::newConnection, this, &TimelineReloadListener::accept);
}

bool TimelineReloadListener::listen() {
    const QString path = WidgetCenter::socketPath();
    QDir().mkpath(QFileInfo(path).path());
    QLocalServer::removeServer(path);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        qCWarning(lcWidgetKit) << "cannot listen on" << path << server.errorString();
        return false;
    }
    return true;
}

void TimelineReloadListener::accept() {
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine())
                if (socket->readLine() == WidgetCenter::reloadMessage)
                    emit reloadRequested();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}
