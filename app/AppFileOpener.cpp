/*
 * Keeps the pending deep-link URL and a weakly held delegate in one function-local static holder.
 * The URL is handed to the delegate whenever the URL is set. It stays pending until someone sets
 * it to none.
 */
#include "AppFileOpener.h"

#include <QObject>
#include <QPointer>

namespace {

struct Holder {
    std::optional<QUrl> url;
    QPointer<QObject> delegateObject; // tells when the delegate is gone
    AppFileOpenerDelegate *delegate = nullptr;
};

Holder &holder() {
    static Holder instance;
    return instance;
}

} // namespace

const std::optional<QUrl> &AppFileOpener::url() {
    return holder().url;
}

void AppFileOpener::setUrl(std::optional<QUrl> url) {
    holder().url = std::move(url);
    notifyDelegate();
}

AppFileOpenerDelegate *AppFileOpener::delegate() {
    const Holder &h = holder();
    // The raw pointer is returned only while the QObject watch is alive, so a destroyed delegate
    // reads as nullptr.
    return h.delegateObject ? h.delegate : nullptr;
}

void AppFileOpener::setDelegate(AppFileOpenerDelegate *delegate) {
    Holder &h = holder();
    auto *object = dynamic_cast<QObject *>(delegate);
    // A delegate that is not a QObject asserts in debug builds and is otherwise stored as none.
    Q_ASSERT_X(!delegate || object, "AppFileOpener::setDelegate", "the delegate must be a QObject");
    h.delegateObject = object;
    h.delegate = object ? delegate : nullptr;
}

void AppFileOpener::notifyDelegate() {
    const auto pending = url(); // a copy: the delegate may clear the holder while it opens
    if (!pending)
        return;
    if (AppFileOpenerDelegate *target = delegate())
        target->openURL(*pending);
}
