#pragma once

#include <QString>

#include <optional>

namespace ui {

class MailComposeViewController;

// Told how a mail composer ended. The composer stays on screen until its presenter dismisses it.
class MailComposeViewControllerDelegate {
public:
    enum class Result { Cancelled, Saved, Sent, Failed };

    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController &controller, Result result,
                                                const std::optional<QString> &error) = 0;
};

} // namespace ui
