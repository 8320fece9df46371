#include "Services.h"

#include "ui/Application.h"
#include "ui/PermissionsPage.h"

CameraAuthorization::Prompt Services::defaultCameraPrompt() {
    return &ui::PermissionsPage::ask;
}

std::function<void(const QUrl &)> Services::defaultURLOpener() {
    return &ui::Application::open;
}
