#pragma once

#include "ServiceError.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DispatchQueue;
class Preferences;

struct InstallationsAuthTokenResult {
    QString authToken;
};

// The installation-identity client: an installation id made once, and an auth token that proves
// this installation. Both are random and kept in the store ("Installations.id",
// "Installations.authToken"). The token is the installation's credential: the client never logs it.
class Installations {
public:
    using AuthTokenCompletion =
        std::function<void(std::optional<InstallationsAuthTokenResult>, std::optional<ServiceError>)>;

    static inline const QString installationIDKey = QStringLiteral("Installations.id");
    static inline const QString authTokenKey = QStringLiteral("Installations.authToken");

    // The client of this process, over the standard preferences store.
    static Installations &installations();

    explicit Installations(Preferences &store);
    // Answers what is queued, then stops the worker.
    ~Installations();
    Installations(const Installations &) = delete;
    Installations &operator=(const Installations &) = delete;

    // 22 characters of base64url, made on first use.
    QString installationID();
    // Answers on the client's worker thread with the kept token, or with a new one when none is
    // kept or `forceRefresh` is set.
    void authTokenForcingRefresh(bool forceRefresh, AuthTokenCompletion completion);

private:
    Preferences &store;
    std::mutex mutex;
    std::unique_ptr<DispatchQueue> worker; // last: stops first
};
