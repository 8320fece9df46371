#include "Persistence.h"

#include "Console.h"
#include "PersistedScans.h"
#include "WidgetPersistence.h"

#include <QDateTime>

#include <mutex>

namespace {

// The stored data this process last read or wrote successfully: a write that finds it unchanged
// need not decode it again to know that it is readable.
class KnownReadable {
public:
    void set(const QByteArray &data) {
        std::lock_guard lock(mutex);
        known = data;
    }
    bool is(const QByteArray &data) {
        std::lock_guard lock(mutex);
        return known == data;
    }

private:
    std::mutex mutex;
    QByteArray known;
};

KnownReadable &knownReadable() {
    static KnownReadable instance;
    return instance;
}

} // namespace

Persistence::Persistence(Preferences &userDefaults, QString key)
    : userDefaults(userDefaults), key(std::move(key)) {}

QList<PersistedScan> Persistence::scans() const {
    QList<PersistedScan> scans;
    if (const auto data = userDefaults.dataForKey(key))
        if (auto decoded = PersistedScans::decode(*data)) {
            scans = std::move(decoded->scans);
            knownReadable().set(*data);
        }
    WidgetPersistence::shared().saveScans(scans);
    return scans;
}

Preferences::WriteResult Persistence::setScans(const QList<PersistedScan> &scans) {
    const auto array = PersistedScan::encodeArray(scans);
    if (!array)
        return {Preferences::WriteResult::Status::Failed, QStringLiteral("the scans cannot be encoded")};
    // Unreadable data that could not be kept aside must not be replaced.
    if (auto aside = keepUnreadableValueAside(); !aside.written())
        return aside;
    const QByteArray data = PersistedScans::wrapping(*array);
    auto result = userDefaults.setData(key, data);
    if (!result.written())
        return result;
    knownReadable().set(data);
    WidgetPersistence::shared().saveEncodedScans(*array);
    return result;
}

// A stored value that does not read as saved scans reads as an empty list, and the write that
// follows would replace it: the user's scans would be gone for good. Before that, the value is
// copied under a key of its own, which nothing ever overwrites.
Preferences::WriteResult Persistence::keepUnreadableValueAside() {
    const auto value = userDefaults.objectForKey(key);
    if (!value)
        return {};
    if (const auto *data = std::get_if<QByteArray>(&*value);
        data && (knownReadable().is(*data) || PersistedScans::decode(*data)))
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    QString asideKey = key + QStringLiteral(".unreadable.") + stamp;
    for (int n = 2; userDefaults.objectForKey(asideKey); ++n)
        asideKey = key + QStringLiteral(".unreadable.") + stamp + QLatin1Char('.') + QString::number(n);
    auto result = userDefaults.setObject(asideKey, *value);
    if (result.written())
        Console::print(QStringLiteral("The stored saved scans could not be read; they were kept under \"%1\"")
                           .arg(asideKey));
    return result;
}
