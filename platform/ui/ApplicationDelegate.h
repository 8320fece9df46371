#pragma once

#include <QUrl>

namespace ui {

// The app's answers to the application's life: the launch, and every URL handed to the app.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() = 0;
    virtual bool openURL(const QUrl &url) = 0;
};

} // namespace ui
