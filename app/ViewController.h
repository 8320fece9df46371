#pragma once

#include "CameraAuthorization.h"
#include "Services.h"
#include "ui/ViewController.h"

#include <memory>

namespace Ui {
class ViewController;
}

// The launch controller: each time it appears it checks the camera permission, then presents the
// capture screen, asks for the permission, or explains that the camera is needed.
class ViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit ViewController(Services services, QObject *parent = nullptr);
    ~ViewController() override;

    const Services services;

    void presentCaptureScreen();
    void showCameraAccessAlert();
    // Access allowed on the privacy page after the alert said the camera is needed: on to the camera.
    void cameraAccessChanged(CameraAuthorization::Status status);

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    std::unique_ptr<Ui::ViewController> layout;
    // Between the alert that the camera is needed and the camera screen.
    bool waitingForCameraAccess = false;
};
