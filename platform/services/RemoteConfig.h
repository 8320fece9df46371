#pragma once

#include "ServiceError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class RemoteConfigFetchStatus { Success, Failure };

// The status as a word, for diagnostics: "success" or "failure".
QString toString(RemoteConfigFetchStatus status);

// The remote-configuration client: text values by key, delivered by a remote source. A fetch
// brings new values in but leaves them aside; an activation makes the fetched values the active
// ones, which the lookups read. Callbacks run on the client's own worker thread, each exactly once.
//
// This is the interface its callers see; RemoteConfigClient is the real client, and tests put a
// fake in its place.
class RemoteConfig {
public:
    using FetchCompletion = std::function<void(RemoteConfigFetchStatus, std::optional<ServiceError>)>;
    using ActivateCompletion = std::function<void(std::optional<ServiceError>)>;

    // The client of this process: a RemoteConfigClient over the standard preferences store, made
    // on first use (AppServices::configure() makes it) and released at exit before that store.
    static RemoteConfig &remoteConfig();

    virtual ~RemoteConfig() = default;

    // Fetches the values, unless the last successful fetch from the same source is less than
    // `expirationDuration` seconds old: then it answers success from the cache without a request.
    virtual void fetch(qint64 expirationDuration, FetchCompletion completion) = 0;
    // Makes the fetched values the active ones; with nothing newly fetched it changes nothing.
    virtual void activate(ActivateCompletion completion) = 0;
    // The active value of the key as text; the empty text for a key that is not active.
    virtual QString configValue(const QString &key) const = 0;
    // The active keys that begin with the prefix, in the order the source delivered them.
    virtual QStringList allKeys(const QString &prefix) const = 0;
};
