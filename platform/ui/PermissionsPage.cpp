#include "PermissionsPage.h"

#include "CameraAuthorization.h"
#include "DispatchQueue.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace ui {

PermissionsPage::PermissionsPage(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Lumquist — Privacy"));
    auto *layout = new QVBoxLayout(this);
    auto *camera = new QCheckBox(QStringLiteral("Allow Lumquist to use the camera"), this);
    camera->setObjectName(QStringLiteral("cameraAccess"));
    camera->setChecked(CameraAuthorization::status() == CameraAuthorization::Status::Authorized);
    connect(camera, &QCheckBox::toggled, this, [](bool allowed) {
        CameraAuthorization::setStatus(allowed ? CameraAuthorization::Status::Authorized
                                               : CameraAuthorization::Status::Denied);
    });
    layout->addWidget(camera);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    setAttribute(Qt::WA_DeleteOnClose);
}

void PermissionsPage::ask(std::function<void(bool granted)> answer) {
    DispatchQueue::main().async([answer = std::move(answer)] {
        const auto choice = QMessageBox::question(
            nullptr, QStringLiteral("Camera"),
            QStringLiteral("“Lumquist” would like to access the camera.\n"
                           "Lumquist reads the text that the camera sees."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        answer(choice == QMessageBox::Yes);
    });
}

} // namespace ui
