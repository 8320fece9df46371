#pragma once

#include <QJsonObject>
#include <QList>

// What the usage-analytics client has written to its log in this test process.
class EventLog {
public:
    // Every line, in order.
    static QList<QJsonObject> lines();
    // How many events of this name were logged.
    static int count(const QString &event);
};
