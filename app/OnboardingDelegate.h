#pragma once

// Told when the user has passed the onboarding's last page.
class OnboardingDelegate {
public:
    virtual void didFinishOnboarding() = 0;

protected:
    ~OnboardingDelegate() = default;
};
