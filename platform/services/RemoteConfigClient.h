#pragma once

#include "RemoteConfig.h"

#include <chrono>
#include <memory>

class Preferences;

// How long a fetch may take and how large the delivered configuration may be.
struct RemoteConfigLimits {
    std::chrono::milliseconds timeout{15000};
    qint64 maximumBytes = qint64(1) << 20;
};

// What a failed fetch reports as its error's code (domain "lumquist.remoteconfig").
enum class RemoteConfigError {
    NoSource = 1,      // no source URL is set
    UnsupportedSource, // the source is not an http, https or file URL
    Transfer,          // the source cannot be reached or read (TLS, DNS, refused, missing file…)
    Timeout,           // the transfer took longer than the limit
    HTTPStatus,        // the server answered with an HTTP status other than 2xx
    TooLarge,          // the body is larger than the limit
    Malformed,         // the body is not a JSON object whose values are all text
};

// The remote-configuration client: it reads a JSON object of text values, such as
// {"onboarding_variant": "variant_a", "new_capture_button": "true"}, from the source URL:
//   the variable LUMQUIST_REMOTE_CONFIG_URL, or else the text preference "RemoteConfig.sourceURL"
//   of its store; http://, https:// (certificate and host verified) or file://.
// Transfers (URLTransfer) run on the client's own worker thread, which also runs every callback.
// The fetched values, the active values and the time and source of the last successful fetch are
// kept in the store under "RemoteConfig.state", so the active values survive a restart.
class RemoteConfigClient final : public RemoteConfig {
public:
    static inline const QString sourceURLKey = QStringLiteral("RemoteConfig.sourceURL");
    static inline const QString stateKey = QStringLiteral("RemoteConfig.state");

    explicit RemoteConfigClient(Preferences &store, RemoteConfigLimits limits = {});
    // Ends a transfer under way, runs what is queued (callbacks included, the store no longer
    // touched), then stops the worker.
    ~RemoteConfigClient() override;
    RemoteConfigClient(const RemoteConfigClient &) = delete;
    RemoteConfigClient &operator=(const RemoteConfigClient &) = delete;

    void fetch(qint64 expirationDuration, FetchCompletion completion) override;
    void activate(ActivateCompletion completion) override;
    QString configValue(const QString &key) const override;
    QStringList allKeys(const QString &prefix) const override;

    // The source URL as set now; empty when none is set.
    static QString sourceURL(const Preferences &store);

    class Impl;

private:
    std::unique_ptr<Impl> d;
};
