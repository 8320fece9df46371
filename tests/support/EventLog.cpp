/*
 * Parses the analytics log as one JSON object per line and skips blank lines. A missing file gives
 * an empty list, and a line that is not a JSON object becomes an empty object.
 */
#include "EventLog.h"

#include "Analytics.h"

#include <QFile>
#include <QJsonDocument>

QList<QJsonObject> EventLog::lines() {
    QFile file(Analytics::logPath());
    QList<QJsonObject> lines;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
    return lines;
}

int EventLog::count(const QString &event) {
    int found = 0;
    for (const QJsonObject &line : lines())
        found += line.value(QStringLiteral("event")).toString() == event;
    return found;
}
