/*
 * Mirrors the app's scan list into the shared group preferences and reads it back. A single
 * instance opens the suite once. If it cannot be opened, userDefaults stays null; every method
 * checks for that and reports failure or an empty list.
 */
#include "WidgetPersistence.h"

#include "WidgetCenter.h"

WidgetPersistence::WidgetPersistence() : userDefaults(Preferences::suite(QString::fromLatin1(suiteName))) {}

WidgetPersistence &WidgetPersistence::shared() {
    static WidgetPersistence instance;
    return instance;
}

Preferences::WriteResult WidgetPersistence::saveScans(const QList<PersistedScan> &scans) {
    if (const auto data = PersistedScan::encodeArray(scans))
        return saveEncodedScans(*data);
    return {Preferences::WriteResult::Status::Failed, QStringLiteral("the scans cannot be encoded")};
}

Preferences::WriteResult WidgetPersistence::saveEncodedScans(const QByteArray &encodedArray) {
    // Starts out as a failure so that a missing store reports one. The widgets are asked to reload
    // in every case, even when nothing was written.
    Preferences::WriteResult result{Preferences::WriteResult::Status::Failed,
                                    QStringLiteral("the shared store cannot be opened")};
    if (userDefaults)
        result = userDefaults->setData(accessKey, encodedArray);
    WidgetCenter::shared().reloadAllTimelines();
    return result;
}

QList<PersistedScan> WidgetPersistence::loadScans() const {
    if (!userDefaults)
        return {};
    const auto data = userDefaults->dataForKey(accessKey);
    if (!data)
        return {};
    // Bytes that do not decode give the same empty list as absent data.
    return PersistedScan::decodeArray(*data).value_or(QList<PersistedScan>());
}
