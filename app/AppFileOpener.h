#pragma once

#include "AppFileOpenerDelegate.h"

#include <QUrl>

#include <optional>

// The deep link waiting to be opened and the screen that opens it. Two process-wide values, used
// on the main thread only. The delegate is held weakly.
class AppFileOpener {
public:
    AppFileOpener() = delete;

    static const std::optional<QUrl> &url();
    // Every assignment, also one to none, is followed by notifyDelegate.
    static void setUrl(std::optional<QUrl> url);

    // The delegate must be a QObject; nullptr when none was set or it is gone.
    static AppFileOpenerDelegate *delegate();
    static void setDelegate(AppFileOpenerDelegate *delegate);

    // Hands a pending URL to a living delegate.
    static void notifyDelegate();
};
