#pragma once

#include <functional>

// Whether the app may use the camera. Linux has no such permission outside sandboxes, so the
// answer of a first-use prompt is kept in a store of the platform's own; the settings page of the
// platform (opened by the open-settings URL) switches it.
class CameraAuthorization {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    // Asks the user; calls back with the answer (on any thread).
    using Prompt = std::function<void(std::function<void(bool granted)>)>;

    static Status status();
    static void setStatus(Status status);

    // The first request asks through `prompt` and keeps the answer; later ones answer what is
    // kept. Without a prompt the request is refused. The handler runs on a background thread.
    static void requestAccess(const Prompt &prompt, std::function<void(bool granted)> handler);
};
