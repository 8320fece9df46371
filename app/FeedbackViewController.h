#pragma once

#include "StarEvaluationView.h"
#include "StarEvaluationViewDelegate.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

#include <QPointer>

#include <memory>

namespace Ui {
class FeedbackViewController;
}

// The rating screen, laid over the screen that opens it: five stars and a send button, which stays
// faded and disabled until a star is chosen. Sending is the only way out.
class FeedbackViewController : public ui::ViewController, public StarEvaluationViewDelegate {
    Q_OBJECT
public:
    explicit FeedbackViewController(QObject *parent = nullptr);
    ~FeedbackViewController() override;

    QPointer<ui::Button> sendButton;
    QPointer<StarEvaluationView> starEvaluationView;
    // The stars chosen, 1 to 5; 0 while none is.
    int evaluation = 0;

    void sendTapped();
    void sendEvaluation();
    void didSelectRating(int tag) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::unique_ptr<Ui::FeedbackViewController> layout;
    bool sent = false;
};
