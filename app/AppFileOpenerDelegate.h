#pragma once

#include <QUrl>

// The screen that opens deep links. Implementers are QObjects, so that the holder can tell when
// one is gone.
class AppFileOpenerDelegate {
public:
    virtual void openURL(const QUrl &url) = 0;

protected:
    ~AppFileOpenerDelegate() = default;
};
