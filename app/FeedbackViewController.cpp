/*
 * Runs the rating screen. The star view reports a choice through its delegate, which sets the
 * rating and enables the faded send button. Sending records the rating once and dismisses the
 * screen. A rating of four or more also marks success in the user settings and asks for a review
 * once the dismissal has finished.
 */
#include "FeedbackViewController.h"

#include "CaptureAnalytics.h"
#include "UserSettings.h"
#include "ui/Application.h"
#include "ui_FeedbackViewController.h"

namespace {
constexpr int sendCornerRadius = 16;
constexpr qreal fadedAlpha = 0.5;
constexpr int goodRating = 4;
} // namespace

FeedbackViewController::FeedbackViewController(QObject *parent) : ui::ViewController(parent) {}

FeedbackViewController::~FeedbackViewController() {
    // The view, and the stars in it, outlive this part of the screen.
    if (starEvaluationView)
        starEvaluationView->delegate = nullptr;
}

void FeedbackViewController::loadView() {
    loadLayout(layout);
    sendButton = layout->sendButton;
    starEvaluationView = layout->starEvaluationView;
    connect(sendButton, &QPushButton::clicked, this, &FeedbackViewController::sendTapped);
}

void FeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // loadView must have set the outlet first, or this would dereference a null pointer.
    starEvaluationView->delegate = this;
    sendButton->setCornerRadius(sendCornerRadius);
    sendButton->setAlpha(fadedAlpha);
    sendButton->setEnabled(false);
}

void FeedbackViewController::didSelectRating(int tag) {
    // Tags count from zero, so tag 3 gives the rating 4, the lowest good one.
    evaluation = tag + 1;
    sendButton->setAlpha(1);
    sendButton->setEnabled(true);
}

void FeedbackViewController::sendTapped() {
    sendEvaluation();
}

void FeedbackViewController::sendEvaluation() {
    // A second click while the screen fades out would send the rating twice.
    if (sent)
        return;
    sent = true;
    sendButton->setEnabled(false);
    CaptureAnalytics::evaluatedApp(evaluation);
    if (evaluation < goodRating) {
        dismiss(true);
        return;
    }
    // The settings write and the review request run only after the dismissal completes.
    dismiss(true, [] {
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.setBool(settings.successAchievedKey, true);
        ui::Application::requestReview();
    });
}
