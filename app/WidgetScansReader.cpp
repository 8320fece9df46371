#include "WidgetScansReader.h"

#include "WidgetPersistence.h"

WidgetScansReader::WidgetScansReader(QString suiteName) : suiteName(std::move(suiteName)) {}

QList<PersistedScan> WidgetScansReader::loadScans() {
    std::lock_guard lock(mutex);
    if (!store) // the app creates it with its first save
        store = Preferences::readOnlySuite(suiteName);
    if (!store)
        return {};
    // Only the app writes, through a connection of its own: unchanged, the list read last stands.
    const qint64 version = store->changesFromElsewhere();
    if (version == readVersion)
        return decodedScans;
    const auto data = store->dataForKey(QString::fromLatin1(WidgetPersistence::accessKeyName));
    readVersion = version;
    if (!data) {
        decodedData.clear();
        decodedScans.clear();
    } else if (*data != decodedData) {
        decodedScans = PersistedScan::decodeArray(*data).value_or(QList<PersistedScan>());
        decodedData = *data;
    }
    return decodedScans;
}
