#pragma once

#include "ui/ApplicationDelegate.h"

// The application's delegate: the launch work, and the one entry for opened URLs.
class AppDelegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching() override;
    bool openURL(const QUrl &url) override;

    // Queues the fetch of the remote settings and returns at once.
    void fetchRemoteSettingsInBackground();
};
