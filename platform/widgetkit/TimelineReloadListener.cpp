/*
 * Listens on WidgetCenter's socket path and emits reloadRequested for each received line that
 * matches the reload message. The connection is made on construction, but nothing arrives until
 * listen() succeeds.
 */
#include "TimelineReloadListener.h"

#include "WidgetCenter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetKit, "lumquist.widgetkit")

TimelineReloadListener::TimelineReloadListener(QObject *parent) : QObject(parent) {
    connect(&server, &LocalLineServer::lineReceived, this, [this](const QByteArray &line) {
        // The received line is compared with a newline appended, so it matches a reload message
        // that ends in one. Any other line is ignored.
        if (line + '\n' == WidgetCenter::reloadMessage)
            emit reloadRequested();
    });
}

// Returns false without listening when there is no socket path, or when the server cannot listen
// and has logged why.
bool TimelineReloadListener::listen() {
    if (WidgetCenter::socketPath().isEmpty())
        return false; // no private folder for it, as the console has said
    if (!server.listen(WidgetCenter::socketPath())) {
        qCWarning(lcWidgetKit) << "cannot listen on" << WidgetCenter::socketPath() << server.errorString();
        return false;
    }
    return true;
}
