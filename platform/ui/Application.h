#pragma once

#include "ApplicationDelegate.h"
#include "WindowSceneDelegate.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace ui {

// The running application: launches the delegate, connects the scene, hands every URL (from the
// command line or from a second start) to the delegate, and runs the event loop.
class Application {
public:
    // The URL that opens the platform's settings page for this app (camera access).
    static constexpr const char *openSettingsURLString = "app-settings:";

    // Runs the application until it quits. A second start hands its URL to the running instance,
    // calls `forwarded` (if any) and returns at once. `arguments` are the program's, without
    // options the caller consumed.
    static int run(const QStringList &arguments, std::unique_ptr<ApplicationDelegate> delegate,
                   std::unique_ptr<WindowSceneDelegate> sceneDelegate,
                   const std::function<void()> &forwarded = {});

    static ApplicationDelegate *delegate();

    // Asks the desktop to open a URL; the platform's own URLs (its settings page) open here.
    // `done`, if any, hears on the main queue whether a program took the URL: false when the
    // desktop has no program for its scheme (no mail program, no web browser).
    static void open(const QUrl &url, std::function<void(bool opened)> done = {});

    // Asks the store for a review. A desktop has no store: the request is logged.
    static void requestReview();

    // When the display goes away, Qt says so and calls exit() from inside the event loop, whose
    // clean-up then tears down windows on a dead connection and crashes. From this call on, that
    // message ends the process at once with status 1: every stored value is already written.
    static void endQuietlyWhenTheDisplayIsLost();
};

} // namespace ui
