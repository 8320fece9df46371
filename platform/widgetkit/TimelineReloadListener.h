#pragma once

#include "LocalLineServer.h"

#include <QObject>

// The widget host's side of WidgetCenter::reloadAllTimelines: emits reloadRequested for every
// request that arrives, on the thread the listener lives in.
class TimelineReloadListener : public QObject {
    Q_OBJECT
public:
    explicit TimelineReloadListener(QObject *parent = nullptr);

    // Starts listening on WidgetCenter::socketPath(), replacing a socket left by a host that died.
    bool listen();

signals:
    void reloadRequested();

private:
    LocalLineServer server;
};
