/*
 * Holds two camera-permission paths. One is a dialog with a checkbox that writes the
 * CameraAuthorization status as soon as it is toggled. The other is ask(), which puts a Yes/No
 * question on screen from the main queue and passes the result to a callback.
 */
#include "PermissionsPage.h"

#include "CameraAuthorization.h"
#include "DispatchQueue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

PermissionsPage::PermissionsPage(QWidget *parent) : QDialog(parent) {
    const QString name = QApplication::applicationDisplayName();
    setWindowTitle(QStringLiteral("%1 — Privacy").arg(name));
    auto *layout = new QVBoxLayout(this);
    auto *camera = new QCheckBox(QStringLiteral("Allow %1 to use the camera").arg(name), this);
    camera->setObjectName(QStringLiteral("cameraAccess"));
    // Starts checked only for Authorized; any other status shows as unchecked.
    camera->setChecked(CameraAuthorization::status() == CameraAuthorization::Status::Authorized);
    connect(camera, &QCheckBox::toggled, this, [](bool allowed) {
        CameraAuthorization::setStatus(allowed ? CameraAuthorization::Status::Authorized
                                               : CameraAuthorization::Status::Denied);
    });
    layout->addWidget(camera);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close sends rejected, which is routed to accept so the dialog closes normally;
    // WA_DeleteOnClose then deletes it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    setAttribute(Qt::WA_DeleteOnClose);
}

void PermissionsPage::ask(std::function<void(bool granted)> answer) {
    // ask() returns before the box exists, since the box is built on a later turn of the main
    // queue.
    DispatchQueue::main().async([answer = std::move(answer)] {
        // Opened, not run in a loop of its own: the main queue goes on while the question waits.
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Camera"),
                                    QStringLiteral("“%1” would like to access the camera.\n"
                                                   "%1 reads the text that the camera sees.")
                                        .arg(QApplication::applicationDisplayName()),
                                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box->setObjectName(QStringLiteral("cameraPrompt"));
        box->setDefaultButton(QMessageBox::Yes);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        // The question blocks the window's own shortcuts; quitting still works.
        auto *quit = new QShortcut(QKeySequence::Quit, box);
        // Queued, so quitting runs after the shortcut's own handling has returned.
        QObject::connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // Any result other than Yes, such as No, counts as a refusal; the box deletes itself once
        // finished.
        QObject::connect(box, &QMessageBox::finished, box,
                         [answer](int result) { answer(result == QMessageBox::Yes); });
        box->open();
    });
}

} // namespace ui
