#include "SceneDelegate.h"

#include "OnboardingViewControllerV2.h"
#include "UserSettings.h"
#include "ui/Storyboard.h"

SceneDelegate::~SceneDelegate() = default;

void SceneDelegate::sceneWillConnect(ui::WindowScene &) {
    window = std::make_unique<ui::Window>();
    const auto storyboard = ui::Storyboard::named(QStringLiteral("Main"));
    const UserSettings &settings = UserSettings::shared();
    std::unique_ptr<ui::ViewController> root;
    if (settings.userDefaults.boolForKey(settings.didShowOnboardingKey)) {
        if (storyboard)
            root = storyboard->instantiateInitialViewController();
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
    if (!window)
        return;
    const auto storyboard = ui::Storyboard::named(QStringLiteral("Main"));
    window->setRootViewController(storyboard ? storyboard->instantiateInitialViewController() : nullptr);
}
