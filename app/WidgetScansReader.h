#pragma once

#include "PersistedScan.h"
#include "Preferences.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The widget's side of WidgetPersistence: reads the mirrored scans and never writes the group
// store, nor creates it. The list is read again only when the store changed, and decoded again only
// when its bytes did, so that the widgets rebuilt after one save decode it once between them. Safe
// to use from any thread.
class WidgetScansReader {
public:
    explicit WidgetScansReader(QString suiteName);

    // The mirrored list; empty while there is no store, and on any failure.
    QList<PersistedScan> loadScans();

private:
    const QString suiteName;
    std::mutex mutex;
    std::shared_ptr<Preferences> store;
    std::optional<qint64> readVersion;
    QByteArray decodedData;
    QList<PersistedScan> decodedScans;
};
