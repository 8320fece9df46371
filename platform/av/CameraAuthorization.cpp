/*
 * Keeps the camera permission answer as an integer in a preferences suite, reads it back limited
 * to the known statuses, and tells registered observers of every answer kept. A request answers at
 * once from a kept status; otherwise it runs the caller's prompt, stores that answer and then
 * replies. Every reply reaches the handler through the user-initiated global queue, and observers
 * are told on the main queue. Observers are held with a QPointer to their context and are dropped
 * once that context is gone.
 */
#include "CameraAuthorization.h"

#include "DispatchQueue.h"
#include "Preferences.h"

#include <QLoggingCategory>
#include <QPointer>

#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcCameraAuthorization, "lumquist.av.authorization")

namespace {

const QString statusKey = QStringLiteral("camera");

// The suite is opened once, on first use, and the same pointer is handed out after that; when it
// is null, status() reports NotDetermined and setStatus() keeps nothing.
std::shared_ptr<Preferences> store() {
    static const std::shared_ptr<Preferences> permissions =
        Preferences::suite(QStringLiteral("com.brindlework.lumquist.permissions"));
    return permissions;
}

struct Observer {
    QPointer<QObject> context;
    std::function<void(CameraAuthorization::Status)> call;
};

struct Observers {
    std::mutex mutex;
    std::vector<Observer> list;
};

Observers &observers() {
    static Observers instance;
    return instance;
}

// On the main thread, where the contexts live.
void notify(CameraAuthorization::Status status) {
    // The list is copied under the lock and the callbacks run without it, so a callback that calls
    // observe() does not block on this non-recursive mutex.
    std::vector<Observer> current;
    {
        std::lock_guard lock(observers().mutex);
        std::erase_if(observers().list, [](const Observer &observer) { return !observer.context; });
        current = observers().list;
    }
    // Checked again at call time because an earlier callback in this loop may have destroyed a
    // later observer's context.
    for (const Observer &observer : current)
        if (observer.context)
            observer.call(status);
}

// Every path of requestAccess replies through here, so the handler is always dispatched to the
// background queue, even when the answer was known at once.
void answer(std::function<void(bool)> handler, bool granted) {
    DispatchQueue::global(QualityOfService::UserInitiated).async([handler = std::move(handler), granted] {
        handler(granted);
    });
}

} // namespace

CameraAuthorization::Status CameraAuthorization::status() {
    const auto permissions = store();
    if (!permissions)
        return Status::NotDetermined;
    // A stored value outside NotDetermined ... Authorized, such as 7, reads as NotDetermined, so
    // the next request prompts again.
    const qint64 stored = permissions->integerForKey(statusKey);
    return stored >= qint64(Status::NotDetermined) && stored <= qint64(Status::Authorized)
               ? Status(stored)
               : Status::NotDetermined;
}

void CameraAuthorization::setStatus(Status status) {
    if (const auto permissions = store()) {
        permissions->setInteger(statusKey, qint64(status));
        // The value is written before observers are queued, so a status() call made from an
        // observer already sees the new answer.
        DispatchQueue::main().async([status] { notify(status); });
    } else {
        qCWarning(lcCameraAuthorization) << "the permission store cannot be opened; the answer is not kept";
    }
}

void CameraAuthorization::observe(QObject *context, std::function<void(Status)> observer) {
    std::lock_guard lock(observers().mutex);
    observers().list.push_back({context, std::move(observer)});
}

void CameraAuthorization::requestAccess(const Prompt &prompt, std::function<void(bool granted)> handler) {
    // Any kept answer ends the request here, Restricted included; only Authorized grants access.
    if (const Status current = status(); current != Status::NotDetermined) {
        answer(std::move(handler), current == Status::Authorized);
        return;
    }
    if (!prompt) {
        answer(std::move(handler), false);
        return;
    }
    // The prompt may answer on any thread; the answer is stored before the handler is dispatched,
    // so status() read from the handler reflects it.
    prompt([handler = std::move(handler)](bool granted) mutable {
        setStatus(granted ? Status::Authorized : Status::Denied);
        answer(std::move(handler), granted);
    });
}
