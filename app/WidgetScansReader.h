#pragma once

#include "PersistedScan.h"
#include "Preferences.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

// The widget's side of WidgetPersistence: reads the mirrored scans and never writes the group
// store, nor creates it. The list is decoded again only when the stored bytes changed, so that the
// widgets rebuilt after one save decode it once between them. Safe to use from any thread.
class WidgetScansReader {
public:
    explicit WidgetScansReader(QString suiteName);

    // The mirrored list; empty while there is no store, and on any failure.
    QList<PersistedScan> loadScans();

private:
    const QString suiteName;
    std::mutex mutex;
    std::shared_ptr<Preferences> store;
    QByteArray decodedData;
    QList<PersistedScan> decodedScans;
};
