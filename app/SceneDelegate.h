#pragma once

#include "OnboardingDelegate.h"
#include "ui/Window.h"
#include "ui/WindowSceneDelegate.h"

#include <memory>

// Builds the window and chooses its first screen: the onboarding until it has been shown once,
// afterwards the storyboard's initial controller.
class SceneDelegate : public ui::WindowSceneDelegate, public OnboardingDelegate {
public:
    ~SceneDelegate() override;

    void sceneWillConnect(ui::WindowScene &scene) override;
    void didFinishOnboarding() override;
    void showMainStoryboard();

    std::unique_ptr<ui::Window> window;
};
