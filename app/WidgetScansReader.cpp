#include "WidgetScansReader.h"

#include "WidgetPersistence.h"

WidgetScansReader::WidgetScansReader(QString suiteName) : suiteName(std::move(suiteName)) {}

QList<PersistedScan> WidgetScansReader::loadScans() {
    std::lock_guard lock(mutex);
    if (!store) // the app creates it with its first save
        store = Preferences::readOnlySuite(suiteName);
    const auto data =
        store ? store->dataForKey(QString::fromLatin1(WidgetPersistence::accessKeyName)) : std::nullopt;
    if (!data) {
        decodedData.clear();
        decodedScans.clear();
        return {};
    }
    if (*data != decodedData) {
        decodedScans = PersistedScan::decodeArray(*data).value_or(QList<PersistedScan>());
        decodedData = *data;
    }
    return decodedScans;
}
