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
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "SettingsViewController.h"
#include "StoryboardInstantiable.h"
#include "StoryboardScenes.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "ui/AlertController.h"
#include "ui/ImagePicker.h"
#include "ui/Window.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A result whose lines are given as words; each word is 40 × 20 pixels, lines 30 pixels apart.
RecognizedText resultOf(const QList<QList<QStringList>> &blocks) {
    RecognizedText text;
    qreal y = 10;
    for (const auto &lines : blocks) {
        RecognizedText::Block block;
        for (const QStringList &words : lines) {
            RecognizedText::Line line;
            line.text = words.join(u' ');
            qreal x = 10;
            for (const QString &word : words) {
                line.elements.append({QRectF(x, y, 40, 20), word});
                x += 50;
            }
            line.frame = QRectF(10, y, x - 10, 20);
            block.lines.append(line);
            y += 30;
        }
        block.frame = QRectF(10, block.lines.front().frame.top(), 600, y - block.lines.front().frame.top());
        text.blocks.append(block);
    }
    return text;
}

PixelBuffer frame() {
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return PixelBuffer(image);
}

class CaptureScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerStoryboardScenes();
        TextRecognizer::setShared(recognizer);
        CameraDevice::setDefaultDeviceProvider([this]() -> std::shared_ptr<CameraDevice> { return camera; });
        AppFileOpener::setUrl(std::nullopt);
    }

    // The capture screen at the root of the navigation stack, shown in a window.
    CaptureViewController *show() {
        auto capture = instantiateFromStoryboard<CaptureViewController>();
        EXPECT_TRUE(capture);
        screen = capture.get();
        auto stack = std::make_unique<MainNavigationController>(std::move(capture));
        navigation = stack.get();
        window.resize(800, 700);
        window.setRootViewController(std::move(stack));
        window.makeKeyAndVisible();
        MainQueue::runUntilIdle();
        return screen;
    }

    void recognize(std::optional<RecognizedText> result) {
        screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
        ASSERT_TRUE(recognizer->answer(std::move(result), result ? std::nullopt : std::optional<QString>("failed")));
        ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->isInference.load(); }));
        screen->drawingView->grab(); // draws, which rebuilds the drawn texts
    }

    TextOptionsViewController *pushedTextOptions() {
        MainQueue::runUntilIdle();
        return qobject_cast<TextOptionsViewController *>(navigation->topViewController());
    }

    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<CameraDevice> camera; // none unless a test sets one
    ui::Window window;
    CaptureViewController *screen = nullptr;
    ui::NavigationController *navigation = nullptr;
};

} // namespace

TEST_F(CaptureScreenTest, OneRecognitionAtATime) {
    show();
    EXPECT_FALSE(screen->didStart) << "no camera";
    screen->didOutputFrame(*screen->videoCapture, std::nullopt, MediaTime());
    EXPECT_FALSE(screen->isInference.load()) << "a frame without a buffer changes nothing";
    for (int i = 0; i < 3; ++i)
        screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
    EXPECT_EQ(recognizer->requests(), 1) << "frames during a recognition are dropped";
    EXPECT_EQ(recognizer->lastImage().size(), QSize(640, 480));
    ASSERT_TRUE(recognizer->answer(resultOf({{{"Total"}}})));
    ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->isInference.load(); }));
    screen->didOutputFrame(*screen->videoCapture, frame(), MediaTime());
    EXPECT_EQ(recognizer->requests(), 2) << "the next frame after the result starts the next recognition";
}

TEST_F(CaptureScreenTest, CaptureJoinsTheDrawnTextsAndKeepsThemAfterAFailure) {
    show();
    screen->captureButton->click();
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing recognised, nothing captured";

    recognize(resultOf({{{"Total", "12"}, {"Due"}}}));
    EXPECT_EQ(screen->drawingView->imageSize(), QSizeF(640, 480));
    recognize(std::nullopt);
    EXPECT_FALSE(screen->drawingView->visionText());
    EXPECT_EQ(screen->drawingView->imageSize(), QSizeF());

    const int impacts = ui::ImpactFeedbackGenerator::impactCount();
    screen->captureButton->click();
    TextOptionsViewController *textOptions = pushedTextOptions();
    ASSERT_TRUE(textOptions);
    EXPECT_EQ(textOptions->text, "Total 12 \nDue \n");
    EXPECT_FALSE(textOptions->persistedScan);
    EXPECT_EQ(ui::ImpactFeedbackGenerator::impactCount(), impacts + 1);
}

TEST_F(CaptureScreenTest, SlicingLimitsTheOverlayAndSurvivesAnotherScreen) {
    show();
    ASSERT_TRUE(screen->slicerView) << "the slicer is made at the first appearance";
    EXPECT_FALSE(screen->slicerContainer->isVisible());
    EXPECT_EQ(screen->slicerView->geometry(), screen->drawingView->rect().adjusted(20, 20, -20, -20));

    screen->sliceTapped();
    EXPECT_TRUE(screen->isSlicing);
    EXPECT_TRUE(screen->slicerContainer->isVisible());
    EXPECT_FALSE(screen->zoomSlider->isVisible());
    recognize(resultOf({{{"Total"}}}));
    const auto constraint = screen->drawingView->constrainToRect();
    ASSERT_TRUE(constraint);
    EXPECT_EQ(*constraint, screen->slicerView->sliceRect().translated(screen->slicerView->pos()));

    screen->scansButtonTapped();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    EXPECT_TRUE(screen->isSlicing);
    EXPECT_TRUE(screen->slicerContainer->isVisible());

    screen->sliceTapped();
    EXPECT_FALSE(screen->slicerContainer->isVisible());
    EXPECT_TRUE(screen->zoomSlider->isVisible());
    recognize(std::nullopt);
    EXPECT_TRUE(screen->drawingView->constrainToRect()) << "a failed recognition leaves the rectangle";
    recognize(resultOf({{{"Total"}}}));
    EXPECT_FALSE(screen->drawingView->constrainToRect());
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
        EXPECT_EQ(alert->message(), "Search for words on images!\nResults will appear highlighted on your live preview.");
        ASSERT_TRUE(MainQueue::runUntil([&] { return alert->appearance() == ui::ViewController::Appearance::Appeared; }));
        EXPECT_EQ(alert->textFields().front()->placeholderText(), "words to find");
        alert->textFields().front()->setText(c.typed);
        alert->chooseAction(c.action);
        ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->presentedViewController() == nullptr; }));
        EXPECT_EQ(screen->drawingView->highlightText(), c.highlight);
    }
}

TEST_F(CaptureScreenTest, TheZoomSliderClampsToTheCamera) {
    FakeCameraDevice::Options options;
    options.maxZoomFactor = 16;
    camera = std::make_shared<FakeCameraDevice>(options);
    show();
    ASSERT_TRUE(screen->didStart);
    const struct {
        float slider;
        double zoom;
        const char *line;
    } cases[] = {{12.0f, 10.0, "Value: 12"}, {0.5f, 1.0, "Value: 0.5"}, {2.5f, 2.5, "Value: 2.5"}};
    for (const auto &c : cases) {
        ::testing::internal::CaptureStdout();
        screen->zoomValueChanged(c.slider);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(std::string(c.line) + "\n"), std::string::npos) << console;
        EXPECT_DOUBLE_EQ(screen->videoCapture->currentZoomFactor, c.zoom);
    }
}

TEST_F(CaptureScreenTest, APhotosLinesBecomeTheText) {
    show();
    const struct {
        RecognizedText result;
        const char *text;
    } cases[] = {{resultOf({{{"a", "b"}, {"c"}}, {{"d"}, {"e"}}}), "a b\nc\nd\ne\n"}, {RecognizedText{}, ""}};
    for (const auto &c : cases) {
        recognizer->answerAlways(c.result);
        screen->photosButtonTapped();
        auto *picker = qobject_cast<ui::ImagePicker *>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing);
        QImage photo(200, 100, QImage::Format_RGB32);
        photo.fill(Qt::white);
        screen->imagePickerDidFinishPicking(*picker, ui::PickedMedia{photo, photo});
        ASSERT_TRUE(MainQueue::runUntil([&] { return qobject_cast<TextOptionsViewController *>(navigation->topViewController()); }));
        EXPECT_EQ(qobject_cast<TextOptionsViewController *>(navigation->topViewController())->text, c.text);
        navigation->popViewController(false);
        MainQueue::runUntil([&] { return navigation->presentedViewController() == nullptr && navigation->viewControllers().size() == 1; });
    }
}

TEST_F(CaptureScreenTest, DeepLinksOpenTheFirstExactMatchOrStayPending) {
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
    QPointer<SettingsViewController> first = qobject_cast<SettingsViewController *>(navigation->topViewController());
    ASSERT_TRUE(first);
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    EXPECT_FALSE(first) << "the screen goes with the stack";
    button->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(qobject_cast<SettingsViewController *>(navigation->topViewController()));
    EXPECT_EQ(EventLog::count("settings_tapped") - before, 2);
}

TEST_F(CaptureScreenTest, AGoodRatingAsksForAReviewAtEveryAppearance) {
    static QStringList messages;
    messages.clear();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    const UserSettings &settings = UserSettings::shared();
    show();
    EXPECT_FALSE(messages.contains("a store review was requested"));
    settings.userDefaults.setBool(settings.successAchievedKey, true);
    screen->scansButtonTapped();
    MainQueue::runUntilIdle();
    navigation->popViewController(false);
    MainQueue::runUntilIdle();
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(messages.contains("a store review was requested"));
}
