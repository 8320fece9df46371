#pragma once

#include "Preferences.h"

#include <QString>
#include <QUrl>

#include <optional>

// The maker's four addresses that the settings screen leads to. Each is a text preference of the
// standard store with a registered default, so a build or a user can point them elsewhere.
class MakerAddresses {
public:
    static MakerAddresses &shared();

    Preferences &userDefaults;
    const QString supportMailboxKey = QStringLiteral("SUPPORT_MAILBOX");
    const QString makerSiteKey = QStringLiteral("MAKER_SITE_URL");
    const QString storePageKey = QStringLiteral("STORE_PAGE_URL");
    const QString productPageKey = QStringLiteral("PRODUCT_PAGE_URL");

    // The one recipient of feedback mail.
    QString supportMailbox() const;
    // Opened when no mail program can take the feedback.
    std::optional<QUrl> makerSite() const;
    // The maker's other apps in the desktop's software store.
    std::optional<QUrl> storePage() const;
    // The product's web page.
    std::optional<QUrl> productPage() const;

    // The preference's text as an absolute web address (http: or https:); none for anything else,
    // since a changed preference must not make the desktop run or show a local file.
    std::optional<QUrl> urlForKey(const QString &key) const;

private:
    MakerAddresses();
};
