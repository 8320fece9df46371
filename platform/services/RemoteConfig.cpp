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
    // Never released: a fetch may still be under way when the process ends.
    static RemoteConfigClient *const client = new RemoteConfigClient(Preferences::standard());
    return *client;
}
