/*
 * Keeps the installation id and the auth token in the preferences store, each made from system
 * random bytes when first needed. installationID reads or creates the id under the mutex.
 * authTokenForcingRefresh runs on the worker; it makes sure the id exists, then keeps or replaces
 * the token under the same mutex before answering.
 */
#include "Installations.h"

#include "DispatchQueue.h"
#include "Preferences.h"

#include <QRandomGenerator>

namespace {

// Unpadded base64url: 16 bytes give 22 characters, 32 bytes give 43.
QString randomText(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

Installations &Installations::installations() {
    static Installations client(Preferences::standard());
    return client;
}

Installations::Installations(Preferences &store)
    : store(store), worker(std::make_unique<DispatchQueue>(QStringLiteral("lumquist.installations"))) {}

Installations::~Installations() = default;

QString Installations::installationID() {
    std::lock_guard lock(mutex);
    QString id = store.stringForKey(installationIDKey).value_or(QString());
    // An empty stored id counts as none and is replaced.
    if (id.isEmpty()) {
        id = randomText(16);
        store.setString(installationIDKey, id);
    }
    return id;
}

void Installations::authTokenForcingRefresh(bool forceRefresh, AuthTokenCompletion completion) {
    worker->async([this, forceRefresh, completion = std::move(completion)] {
        // Called before the lock is taken, since installationID takes the same mutex itself.
        installationID(); // a token belongs to an installation
        QString token;
        {
            std::lock_guard lock(mutex);
            if (!forceRefresh)
                token = store.stringForKey(authTokenKey).value_or(QString());
            // A forced refresh leaves token empty, so this branch replaces the stored token.
            if (token.isEmpty()) {
                token = randomText(32);
                store.setString(authTokenKey, token);
            }
        }
        // Called on the worker after the lock is released; this path never passes an error.
        completion(InstallationsAuthTokenResult{token}, std::nullopt);
    });
}
