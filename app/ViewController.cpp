/*
 * Decides, each time the launch screen appears, whether to open the capture screen, ask for camera
 * permission, or show an alert that the camera is needed. A permission granted later, reported
 * through the authorization observer, leads from that alert to the capture screen. The
 * waitingForCameraAccess flag ties the two paths together: showing the alert sets it, and
 * presenting the capture screen clears it. Every presentation is queued on the main queue behind a
 * QPointer, so a controller destroyed in the meantime presents nothing.
 */
#include "ViewController.h"

#include "BrandColor.h"
#include "CameraAuthorization.h"
#include "DispatchQueue.h"
#include "MainNavigationController.h"
#include "StoryboardInstantiable.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui_ViewController.h"

ViewController::ViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)) {
    // The observer receives every status change; cameraAccessChanged acts only on Authorized, and
    // only while the alert's flag is set.
    CameraAuthorization::observe(this,
                                 [this](CameraAuthorization::Status status) { cameraAccessChanged(status); });
}

ViewController::~ViewController() = default;

void ViewController::loadView() {
    applyBrandColor(*loadLayout(layout));
    layout->logoImageView->setImage(ui::ImageView::named(QStringLiteral("lumquist")));
    layout->logoImageView->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    layout->layout->setAlignment(layout->logoImageView, Qt::AlignHCenter);
}

void ViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    switch (CameraAuthorization::status()) {
    case CameraAuthorization::Status::Authorized:
        presentCaptureScreen();
        break;
    case CameraAuthorization::Status::NotDetermined: {
        QPointer<ViewController> self(this);
        // The answer may arrive on another thread, so it is handed to the main queue, where self
        // is checked again because the controller may already be gone.
        CameraAuthorization::requestAccess(services.cameraPrompt, [self](bool granted) {
            DispatchQueue::main().async([self, granted] {
                if (!self)
                    return;
                if (granted)
                    self->presentCaptureScreen();
                else
                    self->showCameraAccessAlert();
            });
        });
        break;
    }
    case CameraAuthorization::Status::Denied:
    case CameraAuthorization::Status::Restricted:
        showCameraAccessAlert();
        break;
    }
}

void ViewController::presentCaptureScreen() {
    waitingForCameraAccess = false;
    // When no screen can be built, nothing is presented, but the waiting flag has already been
    // cleared.
    auto captureScreen = instantiateFromStoryboard("CaptureViewController", services);
    if (!captureScreen)
        return;
    // The unique_ptr is wrapped in a shared_ptr so the queued lambda stays copyable and can still
    // hand its single owner to present.
    auto navigation = std::make_shared<std::unique_ptr<ui::ViewController>>(
        std::make_unique<MainNavigationController>(std::move(captureScreen)));
    (*navigation)->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    QPointer<ViewController> self(this);
    DispatchQueue::main().async([self, navigation] {
        if (self)
            self->present(std::move(*navigation), false);
    });
}

void ViewController::cameraAccessChanged(CameraAuthorization::Status status) {
    if (status != CameraAuthorization::Status::Authorized || !waitingForCameraAccess)
        return;
    ui::ViewController *presented = presentedViewController();
    if (!presented) {
        presentCaptureScreen();
        return;
    }
    // The alert still up: it has said all it had to.
    if (qobject_cast<ui::AlertController *>(presented)) {
        QPointer<ViewController> self(this);
        // The capture screen is presented only in the dismissal's completion, after the alert has
        // gone; any other presented controller is left alone and the flag stays set.
        presented->dismiss(true, [self] {
            if (self)
                self->presentCaptureScreen();
        });
    }
}

void ViewController::showCameraAccessAlert() {
    // Set before the alert is queued, so a grant that arrives while the alert is pending or
    // showing still reaches cameraAccessChanged.
    waitingForCameraAccess = true;
    auto alert = std::make_shared<std::unique_ptr<ui::ViewController>>(std::make_unique<ui::AlertController>(
        QStringLiteral("Camera Access"), QStringLiteral("Lumquist needs camera access in order to work")));
    static_cast<ui::AlertController &>(**alert).addAction(
        {QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, [open = services.openURL] {
             const QUrl settings(QString::fromLatin1(ui::Application::openSettingsURLString));
             // When the settings link does not parse, the OK button opens nothing.
             if (settings.isValid())
                 open(settings, {});
         }});
    QPointer<ViewController> self(this);
    DispatchQueue::main().async([self, alert] {
        if (self)
            self->present(std::move(*alert), true);
    });
}
