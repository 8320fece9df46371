/*
 * Launch work: configures the app services, queues the remote-settings fetch, turns on the
 * keyboard manager and its toolbar, and passes opened URLs to the deep-link handler.
 */
#include "AppDelegate.h"

#include "AppServices.h"
#include "Console.h"
#include "DeepLink.h"
#include "DispatchQueue.h"
#include "RemoteSettings.h"
#include "ui/KeyboardManager.h"

bool AppDelegate::didFinishLaunching() {
    AppServices::configure();
    fetchRemoteSettingsInBackground();
    ui::KeyboardManager::shared().enable = true;
    ui::KeyboardManager::shared().enableAutoToolbar = true;
    return true;
}

void AppDelegate::fetchRemoteSettingsInBackground() {
    // The fetch is started from a user-initiated global queue, so didFinishLaunching returns
    // without waiting for it.
    DispatchQueue::global(QualityOfService::UserInitiated).async([] {
        RemoteSettings::shared().fetch([] { Console::print(QStringLiteral("Fetched remote settings")); });
    });
}

bool AppDelegate::openURL(const QUrl &url) {
    return DeepLink::handleDeepLink(url);
}
