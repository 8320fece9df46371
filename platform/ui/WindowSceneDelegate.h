#pragma once

namespace ui {

// The desktop has one scene, holding the app's one window.
struct WindowScene {};

// Builds the window when the scene connects.
class WindowSceneDelegate {
public:
    virtual ~WindowSceneDelegate() = default;
    virtual void sceneWillConnect(WindowScene &scene) = 0;
};

} // namespace ui
