/*
 * Builds the window when the scene connects and gives it a root: the onboarding, or the
 * storyboard's initial controller. The onboarding reports its end through didFinishOnboarding,
 * which swaps in the storyboard's controller.
 */
#include "SceneDelegate.h"

#include "OnboardingViewControllerV2.h"
#include "StoryboardInstantiable.h"
#include "UserSettings.h"

SceneDelegate::SceneDelegate(Services services) : services(std::move(services)) {}

SceneDelegate::~SceneDelegate() = default;

void SceneDelegate::sceneWillConnect(ui::WindowScene &) {
    window = std::make_unique<ui::Window>();
    const UserSettings &settings = UserSettings::shared();
    std::unique_ptr<ui::ViewController> root;
    // Once the onboarding has been shown, the main screen comes first.
    if (settings.userDefaults.boolForKey(settings.didShowOnboardingKey)) {
        root = instantiateInitialFromStoryboard(services);
    } else {
        auto onboarding = std::make_unique<OnboardingViewControllerV2>();
        onboarding->delegate = this;
        root = std::move(onboarding);
    }
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
}

void SceneDelegate::didFinishOnboarding() {
    showMainStoryboard();
}

void SceneDelegate::showMainStoryboard() {
    // Before sceneWillConnect there is no window whose root could be switched.
    if (!window)
        return;
    window->setRootViewController(instantiateInitialFromStoryboard(services));
}
