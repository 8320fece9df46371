/*
 * Widget tests for the capture screen and the screens it opens, run against a fake text recognizer
 * and, when a test sets one, a fake camera. SetUp wires both fakes into Services. show() builds
 * the screen from the storyboard and roots it in a navigation stack inside a window. recognize()
 * feeds one frame, answers it, waits for the inference flag to clear and grabs the drawing view so
 * the overlay is rebuilt. Work queued on the main queue is finished with MainQueue::runUntilIdle
 * or runUntil before each check. Helpers build results of known geometry, measure how much of a
 * widget its ancestors let show, and send synthetic drags.
 */
#include "AppFileOpener.h"
#include "AppServices.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "DeepLink.h"
#include "EventLog.h"
#include "FakeCameraDevice.h"
#include "FakeTextRecognizer.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "OnboardingViewControllerV2.h"
#include "PaintCounter.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "SettingsViewController.h"
#include "ShowInNavigationStack.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "ui/AlertController.h"
#include "ui/ImagePicker.h"
#include "ui/Window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A result whose lines are given as words; each word is 40 × 20 pixels, lines 30 pixels apart.
RecognizedText resultOf(const QList<QList<QStringList>> &blocks) {
    // y runs on across blocks, so a second block's lines continue 30 pixels below the first
    // block's last line.
    RecognizedText text;
    qreal y = 10;
    for (const auto &lines : blocks) {
        RecognizedText::Block block;
        for (const QStringList &words : lines) {
            RecognizedText::Line line;
            // The line text has no trailing space; the space before each newline in captured text
            // does not come from here.
            line.text = words.join(u' ');
            qreal x = 10;
            for (const QString &word : words) {
                line.elements.append({QRectF(x, y, 40, 20), word});
                x += 50;
            }
            // The width ends 10 past the last word. For "Total" and "12", x ends at 110, so the
            // frame is 100 wide while the words span 90.
            line.frame = QRectF(10, y, x - 10, 20);
            block.lines.append(line);
            y += 30;
        }
        // Spans from the first line's top to the y after the last line, so it includes the
        // 10-pixel gap below. One line at y 10 gives a height of 40 − 10 = 30.
        block.frame = QRectF(10, block.lines.front().frame.top(), 600, y - block.lines.front().frame.top());
        text.blocks.append(block);
    }
    return text;
}

// Every test frame is blank white at 640 × 480; OneRecognitionAtATime checks that the recognizer
// saw this size.
PixelBuffer frame() {
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return PixelBuffer(image);
}

// A widget's rectangle as far as its ancestors let it show, in window coordinates.
QRect shownPart(const QWidget *widget) {
    // Starts from the widget's own rectangle in window coordinates and narrows it by each
    // ancestor's. A result equal to the full rectangle means no ancestor clips it; overlapping
    // siblings are not considered.
    QRect shown(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget *ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        shown &= QRect(ancestor->mapTo(ancestor->window(), QPoint()), ancestor->size());
    return shown;
}

QRect inWindow(const QWidget *widget, const QRect &rect) {
    // Only the top-left corner is mapped and the size is kept.
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// Drags with the mouse from the widget's centre by the given distance.
void dragBy(QWidget *handle, QPointF by) {
    QWidget *window = handle->window();
    // All points are computed in window coordinates, then mapped back into the handle for each
    // event's local position.
    const QPointF start = QPointF(handle->mapTo(window, handle->rect().center()));
    const auto send = [&](QEvent::Type type, QPointF at) {
        // The button field names the button that changed, so moves carry none. The buttons field
        // is the state held, so it is empty after the release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, handle->mapFrom(window, at), window->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        // sendEvent delivers straight to the handle and synchronously, so the handle keeps getting
        // moves even once the pointer is outside it.
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start);
    // A midway move comes first, so the handle sees an intermediate position rather than one jump.
    send(QEvent::MouseMove, start + by / 2);
    send(QEvent::MouseMove, start + by);
    send(QEvent::MouseButtonRelease, start + by);
}

class CaptureScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the shared pointer, so every screen built from these services gets the same fake.
        // The camera is read through this at call time, so a test can set camera before show().
        services.textRecognizer = [recognizer = recognizer] { return recognizer; };
        services.cameraDevice = [this]() -> std::shared_ptr<CameraDevice> { return camera; };
        // Clears a pending deep-link address that an earlier test may have left.
        AppFileOpener::setUrl(std::nullopt);
    }

    // The capture screen at the root of the navigation stack, shown in a window.
    CaptureViewController *show() {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        auto capture = instantiateFromStoryboard<CaptureViewController>(services);
        EXPECT_TRUE(capture);
        // Non-owning pointer kept before ownership moves into the navigation stack.
        screen = capture.get();
        window.resize(800, 700);
        navigation = showInNavigationStack(window, std::move(capture));
        // Lets the appearance work queued by the push run before tests inspect the screen.
        MainQueue::runUntilIdle();
        return screen;
    }

    void recognize(std::optional<RecognizedText> result) {
        // The frame comes through the same delegate callback a camera would use.
        screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
        // No result means the fake answers with the error "failed", driving the screen's failure
        // path.
        const std::optional<QString> error = result ? std::nullopt : std::optional<QString>("failed");
        ASSERT_TRUE(recognizer->answer(std::move(result), error));
        // The answer reaches the screen through the main queue, so the flag only clears once that
        // queue runs.
        ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->isInference.load(); }));
        // The drawn texts are rebuilt during painting; without a paint the view would still hold
        // the previous result.
        screen->drawingView->grab(); // draws, which rebuilds the drawn texts
    }

    TextOptionsViewController *pushedTextOptions() {
        // The push happens on the main queue, so the top of the stack is read only after it runs.
        MainQueue::runUntilIdle();
        // Null when the top screen is not a text-options screen, which tests use to assert that
        // nothing was pushed.
        return qobject_cast<TextOptionsViewController *>(navigation->topViewController());
    }

    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    // The capture screen's, handed on to every screen it opens.
    Services services;
    std::shared_ptr<CameraDevice> camera; // none unless a test sets one
    ui::Window window;
    // Owned by the navigation stack inside the window; valid until the window's root changes.
    CaptureViewController *screen = nullptr;
    ui::NavigationController *navigation = nullptr;
};

} // namespace

// While isInference is set, incoming frames are dropped instead of queued.
TEST_F(CaptureScreenTest, OneRecognitionAtATime) {
    show();
    EXPECT_FALSE(screen->didStart) << "no camera";
    // std::nullopt stands for a frame without a pixel buffer.
    screen->didOutputFrame(*screen->videoCapture, std::nullopt, MediaTime());
    EXPECT_FALSE(screen->isInference.load()) << "a frame without a buffer changes nothing";
    for (int i = 0; i < 3; ++i)
        screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
    EXPECT_EQ(recognizer->requests(), 1) << "frames during a recognition are dropped";
    EXPECT_EQ(recognizer->lastImage().size(), QSize(640, 480));
    // answer returns false when no request is waiting, as the last check of the next test relies
    // on.
    ASSERT_TRUE(recognizer->answer(resultOf({{{"Total"}}})));
    ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->isInference.load(); }));
    screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
    EXPECT_EQ(recognizer->requests(), 2) << "the next frame after the result starts the next recognition";
}

// The screen asks first and another client second, so cancelling must pick the screen's request
// out of the queue rather than simply the oldest or newest.
TEST_F(CaptureScreenTest, ClosingTheScreenCancelsItsRecognitionAloneNotAnotherClients) {
    show();
    screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
    // Another client of the same recognizer, asking after the screen did.
    std::optional<RecognizedText> othersResult;
    recognizer->process(frame().toImage(), [&](std::optional<RecognizedText> result, auto) {
        othersResult = std::move(result);
    });
    ASSERT_EQ(recognizer->waiting(), 2);
    const QPointer<CaptureViewController> closing(screen);
    // Dropping the root releases the screen, whose deletion may be deferred, hence the wait on a
    // QPointer.
    window.setRootViewController(nullptr);
    ASSERT_TRUE(MainQueue::runUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(recognizer->cancels(), 1);
    EXPECT_EQ(recognizer->waiting(), 1) << "the screen's request is gone, the other client's waits";
    ASSERT_TRUE(recognizer->answer(resultOf({{{"Other"}}})));
    ASSERT_TRUE(MainQueue::runUntil([&] { return othersResult.has_value(); }));
    EXPECT_EQ(othersResult->blocks.front().lines.front().text, QStringLiteral("Other"));
    EXPECT_FALSE(recognizer->answer(resultOf({{{"Late"}}}))) << "nothing is left to deliver";
}

TEST_F(CaptureScreenTest, CaptureJoinsTheDrawnTextsAndKeepsThemAfterAFailure) {
    show();
    screen->captureButton->click();
    // With nothing recognised yet, the button pushes nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing recognised, nothing captured";

    recognize(resultOf({{{"Total", "12"}, {"Due"}}}));
    EXPECT_EQ(screen->drawingView->imageSize(), QSizeF(640, 480));
    // A failure clears the overlay's text and image size, yet the capture below still gets the
    // texts of the earlier success.
    recognize(std::nullopt);
    EXPECT_FALSE(screen->drawingView->visionText());
    EXPECT_EQ(screen->drawingView->imageSize(), QSizeF());

    // impactCount is a process-wide counter, so it is compared against a baseline.
    const int impacts = ui::ImpactFeedbackGenerator::impactCount();
    screen->captureButton->click();
    TextOptionsViewController *textOptions = pushedTextOptions();
    ASSERT_TRUE(textOptions);
    // Each word is followed by a space, and each line by a newline.
    EXPECT_EQ(textOptions->text, "Total 12 \nDue \n");
    EXPECT_FALSE(textOptions->persistedScan);
    EXPECT_EQ(ui::ImpactFeedbackGenerator::impactCount(), impacts + 1);
}

// Capture hands the text on in this order: the feedback, then the "captured_text" event, then
// the push of the text-options screen.
TEST_F(CaptureScreenTest, CaptureGivesFeedbackThenSendsTheEventThenPushes) {
    // With usage data allowed, EventLog records the "captured_text" event that is counted below.
    AppServices::configure();
    const UserSettings &settings = UserSettings::shared();
    settings.userDefaults.setBool(settings.sendUsageDataKey, true);
    show();
    recognize(resultOf({{{"Total", "12"}}}));
    const int impacts = ui::ImpactFeedbackGenerator::impactCount();
    const int events = EventLog::count("captured_text");
    // What had happened when the text-options screen joined the navigation stack.
    struct AtPush : QObject {
        int impacts = -1;
        int events = -1;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::ChildAdded && impacts < 0 &&
                static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
                impacts = ui::ImpactFeedbackGenerator::impactCount();
                events = EventLog::count("captured_text");
            }
            // Never consumes an event, so the push proceeds unchanged.
            return false;
        }
    } atPush;
    // The stack of screens' views, which the pushed screen's view joins.
    auto *stack = navigation->view()->findChild<QStackedWidget *>();
    ASSERT_TRUE(stack);
    // Installed only around the click, so later children cannot disturb the snapshot.
    stack->installEventFilter(&atPush);
    screen->captureButton->click();
    stack->removeEventFilter(&atPush);
    ASSERT_TRUE(pushedTextOptions());
    EXPECT_EQ(atPush.impacts, impacts + 1) << "the feedback came before the push";
    EXPECT_EQ(atPush.events, events + 1) << "the event came before the push";
    EXPECT_EQ(ui::ImpactFeedbackGenerator::impactCount(), impacts + 1);
    const QList<QJsonObject> lines = EventLog::lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back().value(QStringLiteral("event")).toString(), "captured_text");
}

// Each screen gets its services from the screen that opens it, however many steps away.
TEST_F(CaptureScreenTest, TheScreensItOpensGetItsServices) {
    // A fresh object, so comparing the shared pointers shows the very same object was handed on.
    services.relevantActionRun = std::make_shared<RelevantActionRun>();
    QList<QUrl> opened;
    services.openURL = [&opened](const QUrl &url, const std::function<void(bool)> &) { opened.append(url); };
    window.resize(800, 700);
    // Built directly rather than from the storyboard, so the screen is then fetched from the top
    // of the stack.
    navigation = showInNavigationStack(window, std::make_unique<CaptureViewController>(services));
    screen = qobject_cast<CaptureViewController *>(navigation->topViewController());
    MainQueue::runUntilIdle();

    screen->showTextOptions(QStringLiteral("Total\n"));
    TextOptionsViewController *textOptions = pushedTextOptions();
    ASSERT_TRUE(textOptions);
    EXPECT_EQ(textOptions->services.relevantActionRun, services.relevantActionRun)
        << "pushed by the capture screen";
    navigation->popViewController(false);
    MainQueue::runUntilIdle();

    const PersistedScan saved{QStringLiteral("Receipt"), QStringLiteral("Total\n"), Date(800000000.0)};
    Persistence().setScans({saved});
    screen->scansButtonTapped();
    // The scans list is pushed through the main queue, so the test waits for a stack of two.
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto *list = qobject_cast<PersistedScansViewController *>(navigation->topViewController());
    ASSERT_TRUE(list);
    list->openScan(saved);
    textOptions = pushedTextOptions();
    ASSERT_TRUE(textOptions);
    EXPECT_EQ(textOptions->services.relevantActionRun, services.relevantActionRun)
        << "pushed by the saved scans";
    navigation->popViewController(false);
    // Pops the text-options screen and then the scans list, returning to the capture screen alone.
    navigation->popViewController(false);
    MainQueue::runUntilIdle();

    screen->settingsButtonTapped();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto *settings = qobject_cast<SettingsViewController *>(navigation->topViewController());
    ASSERT_TRUE(settings);
    settings->seeMoreTapped();
    MainQueue::runUntilIdle();
    // The fixture's openURL only records addresses, so one entry proves the settings screen used
    // it.
    EXPECT_EQ(opened.size(), 1) << "the settings open addresses through the capture screen's opener";
}

TEST_F(CaptureScreenTest, SlicingLimitsTheOverlayAndSurvivesAnotherScreen) {
    show();
    ASSERT_TRUE(screen->slicerView) << "the slicer is made at the first appearance";
    EXPECT_FALSE(screen->slicerContainer->isVisible());

    // The picture's place before slicing, compared again after the zoom slider hides.
    const QRect picture(screen->drawingView->mapTo(&window, QPoint()), screen->drawingView->size());
    screen->sliceTapped();
    EXPECT_TRUE(screen->isSlicing);
    EXPECT_TRUE(screen->slicerContainer->isVisible());
    EXPECT_FALSE(screen->zoomSlider->isVisible());
    MainQueue::runUntilIdle();
    EXPECT_EQ(QRect(screen->drawingView->mapTo(&window, QPoint()), screen->drawingView->size()), picture)
        << "the picture keeps its place when the slider hides";
    recognize(resultOf({{{"Total"}}}));
    // The constraint is in drawing-view coordinates. The expected value shifts the slice rectangle
    // by the slicer frame's top-left, mapped from the window into the drawing view.
    const auto constraint = screen->drawingView->constrainToRect();
    ASSERT_TRUE(constraint);
    const QRect frame = inWindow(screen->slicerContainer, screen->slicerView->frame());
    EXPECT_EQ(*constraint, screen->slicerView->sliceRect().translated(
                               screen->drawingView->mapFrom(&window, frame.topLeft())));

    // Opening another screen and coming back must not end slicing.
    screen->scansButtonTapped();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    EXPECT_TRUE(screen->isSlicing);
    EXPECT_TRUE(screen->slicerContainer->isVisible());

    screen->sliceTapped();
    EXPECT_FALSE(screen->slicerContainer->isVisible());
    EXPECT_TRUE(screen->zoomSlider->isVisible());
    // A failed result keeps the previous constraint; only a new success replaces it.
    recognize(std::nullopt);
    EXPECT_TRUE(screen->drawingView->constrainToRect()) << "a failed recognition leaves the rectangle";
    recognize(resultOf({{{"Total"}}}));
    EXPECT_FALSE(screen->drawingView->constrainToRect());
}

TEST_F(CaptureScreenTest, TheSlicerSpansTheWholePictureFollowsItAndShowsWholeHandles) {
    show();
    window.resize(960, 720);
    // Waits for the layout after the resize before measuring.
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->navigationBar()->isHidden(); }));
    screen->sliceTapped();
    SlicerView *slicer = screen->slicerView;
    ASSERT_TRUE(slicer);
    const auto picture = [&] { return inWindow(screen->drawingView, screen->drawingView->rect()); };
    const auto frame = [&] { return inWindow(screen->slicerContainer, slicer->frame()); };
    const auto handlesWhole = [&] {
        for (const QWidget *handle :
             {(QWidget *)slicer->upperLimiterView(), (QWidget *)slicer->lowerLimiterView()})
            if (shownPart(handle) != inWindow(handle, handle->rect()))
                return ::testing::AssertionFailure() << "a handle is cut off";
        return ::testing::AssertionSuccess();
    };

    // The slicer frame follows the picture through queued layout, so the test waits until it
    // matches.
    ASSERT_TRUE(MainQueue::runUntil([&] { return frame() == picture().adjusted(20, 20, -20, -20); }))
        << "the picture's final bounds, inset by 20";
    EXPECT_TRUE(handlesWhole()) << "at the start";

    // To the clamped extremes: the corners of the picture, inset by 20.
    dragBy(slicer->upperLimiterView(), QPointF(2000, -2000));
    dragBy(slicer->lowerLimiterView(), QPointF(-2000, 2000));
    // At the extremes the slice covers the whole slicer frame from its origin.
    EXPECT_EQ(slicer->sliceRect(), QRectF(QPointF(), QSizeF(frame().size())));
    EXPECT_TRUE(handlesWhole()) << "at the extremes";

    // A slice of the middle keeps its place on the picture in a larger window.
    const QRectF before = slicer->sliceRect().translated(frame().topLeft() - picture().topLeft());
    const QSizeF oldPicture = picture().size();
    dragBy(slicer->upperLimiterView(), QPointF(-100, 100));
    dragBy(slicer->lowerLimiterView(), QPointF(100, -100));
    const QRectF middle = slicer->sliceRect().translated(frame().topLeft() - picture().topLeft());
    ASSERT_NE(middle, before);
    window.resize(1270, 760);
    ASSERT_TRUE(MainQueue::runUntil([&] { return frame() == picture().adjusted(20, 20, -20, -20); }));
    const QSizeF newPicture = picture().size();
    ASSERT_NE(newPicture, oldPicture);
    const QRectF after = slicer->sliceRect().translated(frame().topLeft() - picture().topLeft());
    // Each edge must keep its fraction of the picture's width or height to within 2%.
    EXPECT_NEAR(after.left() / newPicture.width(), middle.left() / oldPicture.width(), 0.02);
    EXPECT_NEAR(after.right() / newPicture.width(), middle.right() / oldPicture.width(), 0.02);
    EXPECT_NEAR(after.top() / newPicture.height(), middle.top() / oldPicture.height(), 0.02);
    EXPECT_NEAR(after.bottom() / newPicture.height(), middle.bottom() / oldPicture.height(), 0.02);
    EXPECT_TRUE(handlesWhole()) << "after the resize";
}

TEST_F(CaptureScreenTest, TheOverlayIsDrawnOncePerResultNotWithEveryFrame) {
    // Default options give a camera that delivers frames, so the screen keeps repainting the
    // preview.
    camera = std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{});
    show();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->navigationBar()->isHidden(); }));
    // The first camera frame starts a recognition, which is answered below.
    ASSERT_TRUE(MainQueue::runUntil([&] { return recognizer->waiting() == 1; }));
    PaintCounter overlayPaints;
    screen->drawingView->installEventFilter(&overlayPaints);

    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(recognizer->answer(resultOf({{{"Total", "12"}}})));
    // The preview repaints with every frame, and the overlay over it with it.
    const bool repainted = MainQueue::runUntil([&] { return overlayPaints.paints >= 10; });
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(repainted);
    std::size_t draws = 0;
    // Searching from at + 1 moves past each match, so every printed line is counted once.
    for (std::size_t at = console.find("All Text: "); at != std::string::npos;
         at = console.find("All Text: ", at + 1))
        ++draws;
    EXPECT_EQ(draws, 1u) << "one draw for the one result, however often it is painted";
    // One entry per word plus a "\n" after each line.
    EXPECT_EQ(screen->drawingView->allText(), QStringList({"Total", "12", "\n"}));
}

TEST_F(CaptureScreenTest, EveryScreenIsWholeAtTheWindowsSmallestSize) {
    window.resize(400, 300);
    // Asking for 400 × 300 leaves the window at its minimum of 640 × 520.
    EXPECT_EQ(window.size(), QSize(640, 520)) << "the window keeps its minimum size";
    // Each factory builds a fresh root; all but onboarding wrap their screen in a
    // MainNavigationController.
    const std::function<std::unique_ptr<ui::ViewController>()> screens[] = {
        [] { return std::make_unique<OnboardingViewControllerV2>(); },
        [this] {
            return std::make_unique<MainNavigationController>(
                instantiateFromStoryboard<CaptureViewController>(services));
        },
        [this] {
            auto textOptions = instantiateFromStoryboard<TextOptionsViewController>(services);
            textOptions->text = QStringLiteral("Total 12 \n");
            return std::make_unique<MainNavigationController>(std::move(textOptions));
        },
        [this] {
            return std::make_unique<MainNavigationController>(
                std::make_unique<PersistedScansViewController>(services));
        },
    };
    window.makeKeyAndVisible();
    for (const auto &make : screens) {
        window.setRootViewController(make());
        MainQueue::runUntilIdle();
        const QString name = QString::fromLatin1(window.rootViewController()->metaObject()->className());
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            // Only visible buttons and labels are checked; other widgets may be clipped.
            if (!widget->isVisibleTo(&window) ||
                !(qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)))
                continue;
            EXPECT_EQ(shownPart(widget), inWindow(widget, widget->rect()))
                << name.toStdString() << ": " << widget->objectName().toStdString() << " is cut off";
            // A width below the minimum size hint means the text is squeezed even if nothing clips
            // it.
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                << name.toStdString() << ": " << widget->objectName().toStdString() << " is squeezed";
        }
    }
}

TEST_F(CaptureScreenTest, TheSearchAlertSetsOrClearsTheHighlight) {
    show();
    const struct {
        const char *typed;
        const char *action;
        const char *highlight;
    } cases[] = {{"Total due", "Search", "Total due"}, {"ignored", "Cancel", ""}, {"", "Search", ""}};
    for (const auto &c : cases) {
        screen->searchButton->click();
        auto *alert = qobject_cast<ui::AlertController *>(navigation->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Search");
        EXPECT_EQ(alert->message(),
                  "Search for words on images!\nResults will appear highlighted on your live preview.");
        // The text field is used only once the alert has appeared.
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return alert->appearance() == ui::ViewController::Appearance::Appeared; }));
        EXPECT_EQ(alert->textFields().front()->placeholderText(), "words to find");
        alert->textFields().front()->setText(c.typed);
        alert->chooseAction(c.action);
        ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->presentedViewController() == nullptr; }));
        EXPECT_EQ(screen->drawingView->highlightText(), c.highlight);
    }
}

TEST_F(CaptureScreenTest, UnderTheSearchAlertTheKeyboardCannotReachCapture) {
    show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    recognize(resultOf({{{"Total", "12"}}}));
    screen->searchButton->click();
    auto *alert = qobject_cast<ui::AlertController *>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return alert->appearance() == ui::ViewController::Appearance::Appeared; }));
    // Five Tabs must all keep focus inside the alert; reaching the screen underneath would fail.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && alert->view()->isAncestorOf(focus)) << "Tab left the alert";
    }
    // Cycles to the text field within at most ten presses, whatever widget had focus first.
    for (int i = 0; i < 10 && QApplication::focusWidget() != alert->textFields().front(); ++i)
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), alert->textFields().front());
    // From the text field one Tab reaches Cancel; Space presses it.
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), alert->buttonForAction("Cancel")) << "Cancel stands first";
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->presentedViewController() == nullptr; }));
    MainQueue::runUntilIdle();
    // Still a stack of one, so no keystroke reached the capture button.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "Capture was pressed from under the alert";
    EXPECT_FALSE(pushedTextOptions());
}

TEST_F(CaptureScreenTest, TheZoomSliderClampsToTheCamera) {
    FakeCameraDevice::Options options;
    options.maxZoomFactor = 16;
    camera = std::make_shared<FakeCameraDevice>(options);
    show();
    ASSERT_TRUE(screen->didStart);
    // The camera allows 16, but the slider stops at 10.
    EXPECT_EQ(screen->zoomSlider->maximumValue(), 10.0f) << "at most 10, whatever the camera allows";
    const struct {
        float slider;
        double zoom;
        const char *line;
    } cases[] = {{12.0f, 10.0, "Value: 12"},
                 {0.5f, 1.0, "Value: 0.5"},
                 {2.5f, 2.5, "Value: 2.5"},
                 {1.162f, double(1.162f), "Value: 1.162"}};
    for (const auto &c : cases) {
        ::testing::internal::CaptureStdout();
        screen->zoomValueChanged(c.slider);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(std::string(c.line) + "\n"), std::string::npos) << console;
        EXPECT_DOUBLE_EQ(screen->videoCapture->currentZoomFactor, c.zoom);
    }
}

TEST_F(CaptureScreenTest, TheZoomSliderEndsAtTheCamerasMaximum) {
    FakeCameraDevice::Options options;
    options.maxZoomFactor = 4;
    camera = std::make_shared<FakeCameraDevice>(options);
    show();
    ASSERT_TRUE(screen->didStart);
    EXPECT_EQ(screen->zoomSlider->minimumValue(), 1.0f);
    EXPECT_EQ(screen->zoomSlider->maximumValue(), 4.0f);
}

TEST_F(CaptureScreenTest, ACameraThatCannotBeUsedSaysHowToChooseAnother) {
    // Looked up on each call, because every show() builds a new screen.
    const auto message = [&] { return screen->view()->findChild<QLabel *>(QStringLiteral("cameraMessage")); };
    FakeCameraDevice::Options busy;
    busy.openError = QStringLiteral("Device or resource busy");
    FakeCameraDevice::Options vanishing;
    vanishing.framesBeforeFailure = 2;
    const struct {
        std::optional<FakeCameraDevice::Options> camera;
        const char *says;
    } cases[] = {
        {std::nullopt, "could not be opened"}, {busy, "could not be opened"}, {vanishing, "stopped"}};
    for (const auto &c : cases) {
        camera = c.camera ? std::make_shared<FakeCameraDevice>(*c.camera) : nullptr;
        show();
        ASSERT_TRUE(MainQueue::runUntil([&] { return message()->isVisible(); })) << c.says;
        EXPECT_TRUE(message()->text().contains(QLatin1String(c.says))) << message()->text().toStdString();
        EXPECT_TRUE(message()->text().contains(QLatin1String("--camera")));
        EXPECT_TRUE(screen->drawingView->geometry().contains(message()->geometry())) << "over the picture";
    }

    // A camera with default options opens and keeps delivering frames.
    camera = std::make_shared<FakeCameraDevice>(FakeCameraDevice::Options{});
    show();
    // A recognition request shows that frames arrived from the working camera.
    ASSERT_TRUE(MainQueue::runUntil([&] { return recognizer->requests() > 0; }));
    EXPECT_FALSE(message()->isVisible()) << "a working camera shows no such line";
}

TEST_F(CaptureScreenTest, APhotosLinesBecomeTheText) {
    show();
    const struct {
        RecognizedText result;
        const char *text;
    } cases[] = {{resultOf({{{"a", "b"}, {"c"}}, {{"d"}, {"e"}}}), "a b\nc\nd\ne\n"}, {RecognizedText{}, ""}};
    for (const auto &c : cases) {
        // Answers every request, so the photo's recognition completes without a further call.
        recognizer->answerAlways(c.result);
        screen->photosButtonTapped();
        auto *picker = qobject_cast<ui::ImagePicker *>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing);
        QImage photo(200, 100, QImage::Format_RGB32);
        photo.fill(Qt::white);
        // The same photo stands as both the edited and the original image.
        screen->imagePickerDidFinishPicking(*picker, ui::PickedMedia{photo, photo});
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return qobject_cast<TextOptionsViewController *>(navigation->topViewController()); }));
        EXPECT_EQ(qobject_cast<TextOptionsViewController *>(navigation->topViewController())->text, c.text);
        navigation->popViewController(false);
        // Waits for the picker to go and the stack to return to one before the next case.
        MainQueue::runUntil([&] {
            return navigation->presentedViewController() == nullptr &&
                   navigation->viewControllers().size() == 1;
        });
    }
}

TEST_F(CaptureScreenTest, DeepLinksOpenTheFirstExactMatchOrStayPending) {
    // Second and Twin share a date, with Second first in the list.
    const QList<PersistedScan> scans{{"Newest", "n\n", Date(700000000.25)},
                                     {"Second", "s\n", Date(690000000.5)},
                                     {"Twin", "t\n", Date(690000000.5)}};
    Persistence().setScans(scans);

    // A link one millisecond off waits, across appearances, until a scan matches.
    const QUrl off = DeepLink::url(Date(690000000.501));
    DeepLink::handleDeepLink(off);
    show();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(AppFileOpener::url(), off);

    // A link for the second-newest date, arriving while the screen is registered: the front one of the twins.
    DeepLink::handleDeepLink(DeepLink::url(Date(690000000.5)));
    TextOptionsViewController *opened = pushedTextOptions();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text, "s\n");
    EXPECT_EQ(opened->persistedScan, scans[1]);
    // A link that opened a scan is cleared from AppFileOpener.
    EXPECT_FALSE(AppFileOpener::url());
}

TEST_F(CaptureScreenTest, TheSettingsButtonPushesANewSettingsScreenEachTime) {
    AppServices::configure();
    const UserSettings &settings = UserSettings::shared();
    settings.userDefaults.setBool(settings.sendUsageDataKey, true);
    show();
    auto *button = screen->view()->findChild<QPushButton *>("settingsButton");
    ASSERT_TRUE(button);
    const int before = EventLog::count("settings_tapped");
    button->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    QPointer<SettingsViewController> first =
        qobject_cast<SettingsViewController *>(navigation->topViewController());
    ASSERT_TRUE(first);
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    // The popped screen is deleted, so the next click must build a new one.
    EXPECT_FALSE(first) << "the screen goes with the stack";
    button->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(qobject_cast<SettingsViewController *>(navigation->topViewController()));
    EXPECT_EQ(EventLog::count("settings_tapped") - before, 2);
}

TEST_F(CaptureScreenTest, AGoodRatingAsksForAReviewAtEveryAppearance) {
    // Static because the handler below must be a capture-less lambda to convert to a plain
    // function pointer.
    static QStringList messages;
    messages.clear();
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    const UserSettings &settings = UserSettings::shared();
    // Without the success flag, the first appearance must not ask for a review.
    settings.userDefaults.removeObjectForKey(settings.successAchievedKey);
    show();
    EXPECT_FALSE(messages.contains("a store review was requested"));
    settings.userDefaults.setBool(settings.successAchievedKey, true);
    // Pushing and popping another screen makes the capture screen appear again.
    screen->scansButtonTapped();
    MainQueue::runUntilIdle();
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    // Restores the default handler before the checks, so their messages print normally.
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(messages.contains("a store review was requested"));
}
