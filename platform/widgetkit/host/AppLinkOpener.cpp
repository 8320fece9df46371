#include "AppLinkOpener.h"

#include "ui/SingleInstance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

Q_LOGGING_CATEGORY(lcAppLink, "lumquist.widgets.link")

namespace widgetkit {

AppLinkOpener::AppLinkOpener(QString appProgram, QObject *parent)
    : QObject(parent), appProgram(std::move(appProgram)) {}

QString AppLinkOpener::defaultAppProgram() {
    const QString besideHost = QCoreApplication::applicationDirPath() + QStringLiteral("/lumquist");
    if (QFileInfo(besideHost).isExecutable())
        return besideHost;
    return QStringLiteral("lumquist");
}

bool AppLinkOpener::open(const QUrl &url) {
    if (url.scheme() != QLatin1String(appScheme)) {
        qCWarning(lcAppLink) << "not a link of the app, not opened:" << url;
        return false;
    }
    auto *socket = new QLocalSocket(this);
    const auto reached = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::connected, this, [socket, url, reached] {
        *reached = true;
        socket->write(url.toEncoded() + '\n');
        socket->disconnectFromServer(); // once what was written has gone
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, url] {
        socket->deleteLater();
        emit finished(url, true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket, url, reached] {
        if (*reached)
            return; // the app has it, or went away; disconnected follows
        socket->deleteLater();
        // No app listens: a new one is started, and hands the link on should one have begun.
        startApp(url);
    });
    // Queued, so that even a refusal is answered from the event loop and never within this call.
    QMetaObject::invokeMethod(
        socket, [socket] { socket->connectToServer(ui::SingleInstance::socketPath(), QIODevice::WriteOnly); },
        Qt::QueuedConnection);
    return true;
}

void AppLinkOpener::startApp(const QUrl &url) {
    const QString program =
        QFileInfo(appProgram).isAbsolute() ? appProgram : QStandardPaths::findExecutable(appProgram);
    const bool started =
        !program.isEmpty() && QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
    if (!started)
        qCWarning(lcAppLink) << "cannot start" << appProgram << "for" << url;
    emit finished(url, started);
}

} // namespace widgetkit
