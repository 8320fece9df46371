#include "OnboardingViewControllerV2.h"

#include "BrandColor.h"
#include "UsageEvents.h"
#include "UserSettings.h"
#include "ui/Transition.h"
#include "ui_OnboardingViewControllerV2.h"

namespace {
constexpr int transitionMs = 300;
}

OnboardingViewControllerV2::OnboardingViewControllerV2(QObject *parent)
    : ui::ViewController(parent),
      pages{{
          {QStringLiteral("Welcome to Lumquist"), QStringLiteral("The easiest way to grab\ntext from images"),
           QStringLiteral("Continue"), ui::ImageView::named(QStringLiteral("intro1"))},
          {QStringLiteral("Capture instead of typing"),
           QStringLiteral("Just point your camera at any text\nand see results in real time"),
           QStringLiteral("Continue"), ui::ImageView::named(QStringLiteral("intro2"))},
          {QStringLiteral("Do more with your text"),
           QStringLiteral("You can save, edit, translate and\neven hear it out loud"),
           QStringLiteral("Start"), ui::ImageView::named(QStringLiteral("intro3"))},
      }} {}

OnboardingViewControllerV2::~OnboardingViewControllerV2() = default;

void OnboardingViewControllerV2::loadView() {
    applyBrandColor(*loadLayout(layout));
    backgroundImageView = layout->backgroundImageView;
    // The picture has the space above the texts to itself, whole; the texts stand on the screen's
    // own background.
    backgroundImageView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    overlayView = layout->overlayView;
    continueButton = layout->continueButton;
    descriptionLabel = layout->descriptionLabel;
    titleLabel = layout->titleLabel;
    connect(continueButton, &QPushButton::clicked, this, &OnboardingViewControllerV2::continueTapped);
}

void OnboardingViewControllerV2::viewDidLoad() {
    feedbackGenerator.prepare();
    showPage();
}

void OnboardingViewControllerV2::viewDidAppear(bool) {
    UsageEvents::send(QStringLiteral("started_tutorial"));
    const UserSettings &settings = UserSettings::shared();
    settings.userDefaults.setBool(settings.didShowOnboardingKey, true);
}

void OnboardingViewControllerV2::showPage() {
    const OnboardingPage &page = pages[size_t(currentPage)];
    // One dissolve of the whole page: a text that wraps to another number of lines moves what is
    // below it, and a snapshot per part would then show the old button beside the new one.
    ui::Transition::crossDissolve(view(), transitionMs, [&] {
        backgroundImageView->setImage(page.image);
        overlayView->setAlpha(currentPage == 2 ? 0.0 : 0.15);
        titleLabel->setText(page.title);
        descriptionLabel->setText(page.message);
        continueButton->setText(page.buttonTitle);
    });
}

void OnboardingViewControllerV2::advancePage() {
    ++currentPage;
    feedbackGenerator.impactOccurred();
    if (currentPage < int(pages.size())) {
        showPage();
        return;
    }
    continueButton->setEnabled(false);
    if (delegate)
        delegate->didFinishOnboarding();
}
