/*
 * Opens a link through the injected opener. When the opener reports failure, an alert shown from
 * the presenting screen names the kind of program that is missing.
 */
#include "openURLOrExplain.h"

#include "ui/AlertController.h"

#include <QPointer>

void openURLOrExplain(ui::ViewController &presenter, const Services &services, const QUrl &url) {
    // The callback may come after the presenter is destroyed; the QPointer then turns to null and
    // no alert is shown.
    QPointer<ui::ViewController> screen(&presenter);
    services.openURL(url, [screen, url](bool opened) {
        if (opened || !screen)
            return;
        // Every scheme other than mailto gets the browser wording, with the link's host filled in;
        // the host is empty for a link that has none.
        const bool mail = url.scheme() == QLatin1String("mailto");
        auto alert =
            mail ? std::make_unique<ui::AlertController>(
                       QStringLiteral("No Mail Program"),
                       QStringLiteral("This computer has no program for e-mail. Set one up to send mail."))
                 : std::make_unique<ui::AlertController>(
                       QStringLiteral("No Web Browser"),
                       QStringLiteral("This computer has no web browser to open %1. Set one up to "
                                      "visit the page.")
                           .arg(url.host()));
        alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
        screen->present(std::move(alert), true);
    });
}
