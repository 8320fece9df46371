#pragma once

#include "OnboardingDelegate.h"
#include "Services.h"
#include "ui/Window.h"
#include "ui/WindowSceneDelegate.h"

#include <memory>

// Builds the window and chooses its first screen: the onboarding until it has been shown once,
// afterwards the storyboard's initial controller, which gets `services` and hands them on.
class SceneDelegate : public ui::WindowSceneDelegate, public OnboardingDelegate {
public:
    explicit SceneDelegate(Services services);
    ~SceneDelegate() override;

    void sceneWillConnect(ui::WindowScene &scene) override;
    void didFinishOnboarding() override;
    void showMainStoryboard();

    const Services services;
    std::unique_ptr<ui::Window> window;
};
