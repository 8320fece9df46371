#pragma once

#include "ui/Device.h"
#include "ui/ViewController.h"

// Asks the user, once, what he thinks of the app: the store's review request on a tablet, the
// rating screen laid over `presenter` everywhere else.
void presentFeedbackOrReview(ui::ViewController &presenter, ui::Device::Idiom idiom);
