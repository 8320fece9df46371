#include "WidgetPersistence.h"

#include "WidgetCenter.h"

WidgetPersistence::WidgetPersistence() : userDefaults(Preferences::suite(QString::fromLatin1(suiteName))) {}

WidgetPersistence &WidgetPersistence::shared() {
    static WidgetPersistence instance;
    return instance;
}

void WidgetPersistence::saveScans(const QList<PersistedScan> &scans) {
    if (const auto data = PersistedScan::encodeArray(scans))
        saveEncodedScans(*data);
}

void WidgetPersistence::saveEncodedScans(const QByteArray &encodedArray) {
    if (userDefaults)
        userDefaults->setData(accessKey, encodedArray);
    WidgetCenter::shared().reloadAllTimelines();
}

QList<PersistedScan> WidgetPersistence::loadScans() const {
    if (!userDefaults)
        return {};
    const auto data = userDefaults->dataForKey(accessKey);
    if (!data)
        return {};
    return PersistedScan::decodeArray(*data).value_or(QList<PersistedScan>());
}
