/*
 * Registers the four defaults in the standard preferences and serves them. Web addresses pass
 * through urlForKey, while the mailbox text is returned as stored.
 */
#include "MakerAddresses.h"

MakerAddresses::MakerAddresses() : userDefaults(Preferences::standard()) {
    // Registered defaults apply only while no value is stored under a key, so a stored value
    // always wins.
    userDefaults.registerDefaults({
        {supportMailboxKey, PreferenceValue(QStringLiteral("support@lumquist.app"))},
        {makerSiteKey, PreferenceValue(QStringLiteral("https://brindlework.com"))},
        {storePageKey, PreferenceValue(QStringLiteral("https://brindlework.com/apps"))},
        {productPageKey, PreferenceValue(QStringLiteral("https://lumquist.app"))},
    });
}

MakerAddresses &MakerAddresses::shared() {
    // Built on the first call and shared by every later one.
    static MakerAddresses instance;
    return instance;
}

QString MakerAddresses::supportMailbox() const {
    // When no text is stored, the result is an empty string; the mailbox is not checked.
    return userDefaults.stringForKey(supportMailboxKey).value_or(QString());
}

std::optional<QUrl> MakerAddresses::makerSite() const {
    return urlForKey(makerSiteKey);
}

std::optional<QUrl> MakerAddresses::storePage() const {
    return urlForKey(storePageKey);
}

std::optional<QUrl> MakerAddresses::productPage() const {
    return urlForKey(productPageKey);
}

std::optional<QUrl> MakerAddresses::urlForKey(const QString &key) const {
    const QString text = userDefaults.stringForKey(key).value_or(QString()).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    // Text with no host, such as a mail address, gives none, and so does a file address with an
    // empty host; surrounding spaces are trimmed first.
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}
