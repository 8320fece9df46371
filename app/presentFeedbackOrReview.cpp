#include "presentFeedbackOrReview.h"

#include "FeedbackViewController.h"
#include "ui/Application.h"
#include "ui/Device.h"

void presentFeedbackOrReview(ui::ViewController &presenter, ui::Device::Idiom idiom) {
    if (idiom == ui::Device::Idiom::Pad) {
        // The store asks in the presenter's window; a presenter in none ends the prompt.
        if (presenter.window())
            ui::Application::requestReview();
        return;
    }
    auto feedback = std::make_unique<FeedbackViewController>();
    feedback->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    feedback->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    presenter.present(std::move(feedback), true);
}
