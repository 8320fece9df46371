#pragma once

#include <QObject>

#include <functional>

// Whether the app may use the camera. Linux has no such permission outside sandboxes, so the
// answer of a first-use prompt is kept in a store of the platform's own; the settings page of the
// platform (opened by the open-settings URL) switches it. The answer is the user's, kept for this
// user as any stored setting is, so the process has one; tests set it as the user would.
class CameraAuthorization {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    // Asks the user; calls back with the answer (on any thread).
    using Prompt = std::function<void(std::function<void(bool granted)>)>;

    static Status status();
    // Keeps the answer; every observer hears of it.
    static void setStatus(Status status);
    // Calls `observer` on the main queue after every answer kept, for as long as `context` (an
    // object of the main thread) lives. Registered on the main thread.
    static void observe(QObject *context, std::function<void(Status)> observer);

    // The first request asks through `prompt` and keeps the answer; later ones answer what is
    // kept. Without a prompt the request is refused. The handler runs on a background thread.
    static void requestAccess(const Prompt &prompt, std::function<void(bool granted)> handler);
};
