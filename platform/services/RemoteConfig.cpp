#include "RemoteConfig.h"

#include "Preferences.h"
#include "RemoteConfigClient.h"

QString toString(RemoteConfigFetchStatus status) {
    switch (status) {
    case RemoteConfigFetchStatus::Success:
        return QStringLiteral("success");
    case RemoteConfigFetchStatus::Failure:
        return QStringLiteral("failure");
    }
    return QStringLiteral("unknown");
}

RemoteConfig &RemoteConfig::remoteConfig() {
    // Made after the store it writes to, so it goes first at exit: a fetch still under way then
    // ends without touching the store.
    static RemoteConfigClient client(Preferences::standard());
    return client;
}
