/*
 * Declares the onboarding screen with its three fixed pages. currentPage indexes pages,
 * advancePage steps it forward and redraws, and after the last page the button is disabled and the
 * delegate is told.
 */
#pragma once

#include "OnboardingDelegate.h"
#include "ui/ColorView.h"
#include "ui/ImageView.h"
#include "ui/ImpactFeedbackGenerator.h"
#include "ui/ViewController.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <memory>

namespace Ui {
class OnboardingViewControllerV2;
}

// The three pages a new user sees before the camera.
class OnboardingViewControllerV2 : public ui::ViewController {
    Q_OBJECT
public:
    // One page's texts and picture, all shown at once by showPage.
    struct OnboardingPage {
        QString title;
        QString message;
        QString buttonTitle;
        QImage image;
    };

    explicit OnboardingViewControllerV2(QObject *parent = nullptr);
    ~OnboardingViewControllerV2() override;

    QPointer<ui::ImageView> backgroundImageView;
    QPointer<ui::ColorView> overlayView;
    QPointer<QPushButton> continueButton;
    QPointer<QLabel> descriptionLabel;
    QPointer<QLabel> titleLabel;

    // The button's action.
    void advancePage();
    void continueTapped() { advancePage(); }

    // Runs from 0 to 2 while pages are shown and reaches 3 after the last tap, the point at which
    // the delegate is told.
    int currentPage = 0;
    // Not owned: the scene delegate, which outlives the onboarding.
    OnboardingDelegate *delegate = nullptr;
    // Prepared in viewDidLoad and fired on every advance, including the final one.
    ui::ImpactFeedbackGenerator feedbackGenerator{ui::ImpactFeedbackGenerator::Style::Medium};
    // Fixed at construction, so the texts and pictures cannot change per user.
    const std::array<OnboardingPage, 3> pages;

    void showPage();

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::unique_ptr<Ui::OnboardingViewControllerV2> layout;
};
