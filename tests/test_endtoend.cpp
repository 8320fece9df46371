// The main road through the real app: the file camera plays the sample video, the on-device
// recognizer reads it, and a capture is saved and found in the saved-scans list.
#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "SceneDelegate.h"
#include "Services.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "ui/AlertController.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// qobject_cast gives null when the top controller is another type, so the result doubles as a
// condition to wait on.
template <class T> T *top(ui::NavigationController *navigation) {
    return qobject_cast<T *>(navigation->topViewController());
}

ui::AlertController *alertOver(ui::NavigationController *navigation) {
    // Waits until the alert has fully appeared, not just been presented, before its fields and
    // actions are used.
    MainQueue::runUntil([&] {
        auto *alert = qobject_cast<ui::AlertController *>(navigation->presentedViewController());
        return alert && alert->appearance() == ui::ViewController::Appearance::Appeared;
    });
    // The wait's result is ignored; on timeout this returns null or a not yet appeared alert, and
    // callers assert on null.
    return qobject_cast<ui::AlertController *>(navigation->presentedViewController());
}

} // namespace

TEST(EndToEnd, CaptureSaveAndFindTheScan) {
    // Clears saved scans, so the single scan found at the end is this run's.
    Persistence().setScans({});
    Services services;
    // The sample video gives the recognizer known text to read.
    services.cameraDevice = [] { return CameraDevice::deviceForSource(CameraDevice::sampleVideoPath()); };
    CameraAuthorization::setStatus(CameraAuthorization::Status::Authorized);
    const UserSettings &settings = UserSettings::shared();
    // With access granted and onboarding marked as shown, launch goes straight to the capture
    // screen.
    settings.userDefaults.setBool(settings.didShowOnboardingKey, true);

    SceneDelegate scenes(services);
    ui::WindowScene scene;
    scenes.sceneWillConnect(scene);
    ui::ViewController *launch = scenes.window->rootViewController();
    // The launch controller presents the navigation later through the main queue, hence the wait.
    ASSERT_TRUE(MainQueue::runUntil([&] { return launch->presentedViewController() != nullptr; }));
    auto *navigation = qobject_cast<MainNavigationController *>(launch->presentedViewController());
    ASSERT_TRUE(navigation);
    auto *capture = top<CaptureViewController>(navigation);
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->didStart);

    // Live recognition draws the sample's words.
    ASSERT_TRUE(MainQueue::runUntil(
        [&] {
            // grab paints the view; allText is read only after painting.
            capture->drawingView->grab();
            return capture->drawingView->allText().size() > 5;
        },
        60s));
    capture->captureButton->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return top<TextOptionsViewController>(navigation) != nullptr; }));
    auto *textOptions = top<TextOptionsViewController>(navigation);
    EXPECT_TRUE(textOptions->text.contains("printed")) << textOptions->text.toStdString();
    const QString shown = textOptions->contentTextView->text();

    // Save under a title.
    navigation->navigationBar()->rightButton()->click();
    ui::AlertController *titleAlert = alertOver(navigation);
    ASSERT_TRUE(titleAlert);
    titleAlert->textFields().front()->setText("Sample page");
    titleAlert->chooseAction("Save");
    ui::AlertController *success = alertOver(navigation);
    ASSERT_TRUE(success);
    success->chooseAction(success->actions().front().title);
    // The success alert must be gone before the navigation stack is changed.
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->presentedViewController() == nullptr; }));

    // Back on the camera, then to the saved scans.
    navigation->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return top<CaptureViewController>(navigation) != nullptr; }));
    capture->scansButtonTapped();
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return top<PersistedScansViewController>(navigation) != nullptr; }));
    auto *list = top<PersistedScansViewController>(navigation);
    ASSERT_TRUE(MainQueue::runUntil([&] { return list->scans.size() == 1; }));
    EXPECT_EQ(list->scans.front().title, "Sample page");
    // The saved contents are the text shown plus a trailing newline.
    EXPECT_EQ(list->scans.front().contents, shown + "\n");
}
