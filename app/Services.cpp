/*
 * Supplies the app's own camera prompt, URL opener and mail check that every Services set starts
 * with, each a ui function stored in its std::function type.
 */
#include "Services.h"

#include "ui/Application.h"
#include "ui/MailComposeViewController.h"
#include "ui/PermissionsPage.h"

CameraAuthorization::Prompt Services::defaultCameraPrompt() {
    return &ui::PermissionsPage::ask;
}

Services::URLOpener Services::defaultURLOpener() {
    return &ui::Application::open;
}

std::function<void(std::function<void(bool)>)> Services::defaultMailCheck() {
    return &ui::MailComposeViewController::canSendMail;
}
