/*
 * Tests start-up: the scene delegate shows the onboarding on a first launch and the launch
 * controller afterwards, and the launch controller acts on the camera authorization status by
 * presenting the capture screen inside the main navigation controller, prompting, or showing an
 * alert whose button opens the settings URL. LaunchTest swaps in services with no camera, a
 * recognizer that never answers, a prompt answered on another thread as grant says, and a URL
 * opener that records what it is asked to open. Further tests check the storyboard's class check,
 * the navigation bar look, the brand colour painted by the layouts, links taken in at start and
 * from a second start, and the console text of a second start given options.
 */
#include "AppDelegate.h"
#include "AppFileOpener.h"
#include "AppServices.h"
#include "BrandColor.h"
#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "EventLog.h"
#include "FakeTextRecognizer.h"
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "OnboardingViewControllerV2.h"
#include "SceneDelegate.h"
#include "StoryboardInstantiable.h"
#include "TestEnvironment.h"
#include "UserSettings.h"
#include "ViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/PermissionsPage.h"
#include "ui/SingleInstance.h"
#include "ui/Storyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A storyboard whose capture identifier is built as ViewController, so asking it for a
// CaptureViewController must fail.
const char *storyboardWithWrongCapture = R"({"initial": "ViewController", "scenes": {
    "ViewController": {"class": "ViewController", "layout": "ViewController.ui"},
    "CaptureViewController": {"class": "ViewController", "layout": "ViewController.ui"}}})";

class LaunchTest : public ::testing::Test {
protected:
    // The launch controller as the window's root, shown.
    ui::ViewController *launch() { return launch(scenes); }
    // Marks the onboarding as shown so connecting the scene makes the launch controller the root;
    // the delegate's window keeps that root after the local scene goes.
    static ui::ViewController *launch(SceneDelegate &delegate) {
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.setBool(settings.didShowOnboardingKey, true);
        ui::WindowScene scene;
        delegate.sceneWillConnect(scene);
        return delegate.window->rootViewController();
    }

    // Waits for something to be presented and returns it only if it is an alert, else null.
    ui::AlertController *shownAlert(ui::ViewController *launchController) {
        MainQueue::runUntil([&] { return launchController->presentedViewController() != nullptr; });
        return qobject_cast<ui::AlertController *>(launchController->presentedViewController());
    }

    // The capture screen without a camera, a recognizer that never answers, a prompt that answers
    // what `grant` says, and the URLs the screens open kept here.
    Services fixtureServices() {
        Services made;
        // The camera factory gives an empty pointer, so the capture screen runs with no camera.
        made.cameraDevice = [] { return std::shared_ptr<CameraDevice>(); };
        auto recognizer = std::make_shared<FakeTextRecognizer>();
        // Every call hands out the same recognizer.
        made.textRecognizer = [recognizer] { return recognizer; };
        // Counts prompts and answers from a detached thread, so the code under test must get the
        // answer back to the main thread itself. grant is copied when the prompt runs, so tests
        // set it before launching.
        made.cameraPrompt = [this](std::function<void(bool)> answer) {
            ++prompts;
            std::thread([answer, granted = grant] { answer(granted); }).detach(); // answers on another thread
        };
        // Records each URL and reports success at once when a completion is given.
        made.openURL = [this](const QUrl &url, const std::function<void(bool)> &done) {
            opened.append(url);
            if (done)
                done(true);
        };
        return made;
    }

    // Built before scenes, which is declared after it and takes it. The lambdas read opened, grant
    // and prompts only when called, after construction has ended.
    const Services services = fixtureServices();
    SceneDelegate scenes{services};
    QList<QUrl> opened;
    bool grant = false;
    int prompts = 0;
};

} // namespace

TEST_F(LaunchTest, FirstLaunchRunsTheOnboardingThenTheLaunchController) {
    // Denied keeps the launch controller from moving on to the camera during this test.
    CameraAuthorization::setStatus(CameraAuthorization::Status::Denied);
    const UserSettings &settings = UserSettings::shared();
    settings.userDefaults.removeObjectForKey(settings.didShowOnboardingKey);
    ui::WindowScene scene;
    scenes.sceneWillConnect(scene);
    // With the flag removed the root is the onboarding, not the launch controller.
    auto *onboarding = qobject_cast<OnboardingViewControllerV2 *>(scenes.window->rootViewController());
    ASSERT_TRUE(onboarding);
    EXPECT_EQ(onboarding->delegate, &scenes);
    EXPECT_TRUE(settings.userDefaults.boolForKey(settings.didShowOnboardingKey))
        << "written at the first appearance";

    const struct {
        const char *title;
        const char *message;
        const char *button;
        const char *image;
        double overlay;
    } pages[] = {
        {"Welcome to Lumquist", "The easiest way to grab\ntext from images", "Continue", "intro1", 0.15},
        {"Capture instead of typing", "Just point your camera at any text\nand see results in real time",
         "Continue", "intro2", 0.15},
        {"Do more with your text", "You can save, edit, translate and\neven hear it out loud", "Start",
         "intro3", 0.0},
    };
    // Each of the three Continue clicks should give one impact.
    const int impactsBefore = ui::ImpactFeedbackGenerator::impactCount();
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(onboarding->currentPage, page);
        EXPECT_EQ(onboarding->titleLabel->text().toStdString(), pages[page].title);
        EXPECT_EQ(onboarding->descriptionLabel->text().toStdString(), pages[page].message);
        EXPECT_EQ(onboarding->continueButton->text().toStdString(), pages[page].button);
        EXPECT_EQ(onboarding->backgroundImageView->image(), ui::ImageView::named(pages[page].image));
        EXPECT_FALSE(onboarding->backgroundImageView->image().isNull());
        EXPECT_DOUBLE_EQ(onboarding->overlayView->alpha(), pages[page].overlay);
        // The first two clicks advance pages; the third, below, finishes.
        if (page < 2)
            onboarding->continueButton->click();
    }
    // Catches the onboarding's deletion once the root is replaced.
    QPointer<OnboardingViewControllerV2> guard(onboarding);
    onboarding->continueButton->click();
    EXPECT_EQ(ui::ImpactFeedbackGenerator::impactCount() - impactsBefore, 3);
    EXPECT_TRUE(qobject_cast<ViewController *>(scenes.window->rootViewController()))
        << "the launch controller";
    EXPECT_TRUE(guard.isNull()) << "the onboarding is released";
}

TEST_F(LaunchTest, OnboardingEndsOnceAndSendsItsEventAtEveryAppearance) {
    struct CountingDelegate : OnboardingDelegate {
        int calls = 0;
        void didFinishOnboarding() override { ++calls; }
    } delegate;
    AppServices::configure();
    const int started = EventLog::count("started_tutorial");
    OnboardingViewControllerV2 onboarding;
    onboarding.delegate = &delegate;
    // Two appear and disappear cycles should log two "started_tutorial" events.
    for (int appearance = 0; appearance < 2; ++appearance) {
        onboarding.beginAppearanceTransition(true, false);
        onboarding.endAppearanceTransition();
        onboarding.beginAppearanceTransition(false, false);
        onboarding.endAppearanceTransition();
    }
    // Three clicks from page 0 pass the last page: the third finishes, disables the button and
    // leaves currentPage at 3.
    for (int i = 0; i < 3; ++i)
        onboarding.continueButton->click();
    onboarding.continueButton->click(); // disabled: no effect
    // The click on the disabled button did not call the delegate again.
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_FALSE(onboarding.continueButton->isEnabled());
    EXPECT_EQ(onboarding.currentPage, 3);

    EXPECT_EQ(EventLog::count("started_tutorial") - started, 2);
}

TEST_F(LaunchTest, ALaterLaunchShowsTheLaunchController) {
    CameraAuthorization::setStatus(CameraAuthorization::Status::Denied);
    EXPECT_TRUE(qobject_cast<ViewController *>(launch()));
}

TEST_F(LaunchTest, AuthorisedPresentsTheCaptureScreenInTheNavigationController) {
    CameraAuthorization::setStatus(CameraAuthorization::Status::Authorized);
    ui::ViewController *launchController = launch();
    EXPECT_EQ(launchController->presentedViewController(), nullptr) << "queued, not inline";
    // The presentation comes from work posted to the main queue, so the queue runs until it shows.
    ASSERT_TRUE(MainQueue::runUntil([&] { return launchController->presentedViewController() != nullptr; }));
    auto *navigation = qobject_cast<MainNavigationController *>(launchController->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle, ui::ModalPresentationStyle::FullScreen);
    EXPECT_TRUE(qobject_cast<CaptureViewController *>(navigation->topViewController()));
    // Waits until the capture screen has fully appeared, so no transition is left running.
    EXPECT_TRUE(MainQueue::runUntil([&] {
        return navigation->topViewController()->appearance() == ui::ViewController::Appearance::Appeared;
    }));
}

// With status not determined the launch controller prompts once; a grant presents the capture
// screen, a refusal the alert, and the stored status follows the answer.
TEST_F(LaunchTest, APromptAnswerPresentsOrExplains) {
    for (bool granted : {true, false}) {
        CameraAuthorization::setStatus(CameraAuthorization::Status::NotDetermined);
        grant = granted;
        prompts = 0;
        // A fresh scene delegate per case, so the previous case's window and presentations cannot
        // answer for this one.
        SceneDelegate fresh(services);
        ui::ViewController *launchController = launch(fresh);
        // The prompt answers on another thread, so the result is waited for on the main queue.
        ASSERT_TRUE(
            MainQueue::runUntil([&] { return launchController->presentedViewController() != nullptr; }));
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(bool(qobject_cast<MainNavigationController *>(launchController->presentedViewController())),
                  granted);
        EXPECT_EQ(bool(qobject_cast<ui::AlertController *>(launchController->presentedViewController())),
                  !granted);
        EXPECT_EQ(CameraAuthorization::status(),
                  granted ? CameraAuthorization::Status::Authorized : CameraAuthorization::Status::Denied);
    }
}

// Both Denied and Restricted give the same single-button alert; its OK opens only the settings URL
// and then the alert goes away.
TEST_F(LaunchTest, DeniedOrRestrictedShowsTheAlertWhoseOkOpensTheSettingsPage) {
    for (auto status : {CameraAuthorization::Status::Denied, CameraAuthorization::Status::Restricted}) {
        CameraAuthorization::setStatus(status);
        SceneDelegate fresh(services);
        ui::AlertController *alert = shownAlert(launch(fresh));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Camera Access");
        EXPECT_EQ(alert->message(), "Lumquist needs camera access in order to work");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions().front().style, ui::AlertController::ActionStyle::Default);
        // Cleared so only the URL opened by this OK is checked.
        opened.clear();
        alert->buttonForAction("OK")->click();
        ASSERT_TRUE(MainQueue::runUntil([&] { return !opened.isEmpty(); }));
        EXPECT_EQ(opened, QList<QUrl>{QUrl(ui::Application::openSettingsURLString)});
        EXPECT_TRUE(MainQueue::runUntil(
            [&] { return fresh.window->rootViewController()->presentedViewController() == nullptr; }));
    }
}

// Denied, then allowed on the privacy page: on to the camera without a restart, whether the alert
// was answered first or is still up.
TEST_F(LaunchTest, AccessAllowedLaterOnThePrivacyPageGoesOnToTheCamera) {
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "alert answered" : "alert still up");
        CameraAuthorization::setStatus(CameraAuthorization::Status::Denied);
        SceneDelegate fresh(services);
        ui::ViewController *launchController = launch(fresh);
        ui::AlertController *alert = shownAlert(launchController);
        ASSERT_TRUE(alert);
        if (answered) {
            alert->buttonForAction("OK")->click();
            ASSERT_TRUE(
                MainQueue::runUntil([&] { return launchController->presentedViewController() == nullptr; }));
        }

        // Ticking this page's camera box grants access; the launch controller must notice and
        // present the capture screen whether or not the alert was answered.
        ui::PermissionsPage page; // what the settings URL opens
        auto *access = page.findChild<QCheckBox *>("cameraAccess");
        ASSERT_TRUE(access);
        EXPECT_FALSE(access->isChecked());
        access->setChecked(true);
        ASSERT_TRUE(MainQueue::runUntil([&] {
            return qobject_cast<MainNavigationController *>(launchController->presentedViewController()) !=
                   nullptr;
        }));
        auto *navigation =
            qobject_cast<MainNavigationController *>(launchController->presentedViewController());
        EXPECT_TRUE(qobject_cast<CaptureViewController *>(navigation->topViewController()));
        // Drains work posted by this case before the next case builds its own delegate.
        MainQueue::runUntilIdle();
    }
}

TEST_F(LaunchTest, ACaptureIdentifierHoldingAnotherClassPresentsNothing) {
    // Installs the storyboard under a name the copied services then use.
    ui::Storyboard::install("WrongCapture", storyboardWithWrongCapture);
    Services wrong = services;
    wrong.storyboard = QStringLiteral("WrongCapture");
    // Instantiation checks the scene's class, so a ViewController scene cannot stand in for the
    // capture screen.
    EXPECT_FALSE(instantiateFromStoryboard<CaptureViewController>(wrong));
    EXPECT_TRUE(instantiateFromStoryboard<ViewController>(wrong));
    CameraAuthorization::setStatus(CameraAuthorization::Status::Authorized);
    SceneDelegate fresh(wrong);
    ui::ViewController *launchController = launch(fresh);
    // Everything the launch posted has run.
    ASSERT_TRUE(MainQueue::runUntilIdle());
    // The launch with the class mismatch ends with nothing presented.
    EXPECT_EQ(launchController->presentedViewController(), nullptr);
}

TEST_F(LaunchTest, TheNavigationBarLook) {
    MainNavigationController navigation(std::make_unique<ui::ViewController>());
    // Loading the view applies the bar's appearance.
    navigation.view();
    ui::NavigationBar *bar = navigation.navigationBar();
    const ui::NavigationBarAppearance appearance = bar->standardAppearance();
    // The background is given as fractions of 255; the channel checks below show they round to 63,
    // 133 and 244.
    EXPECT_EQ(appearance.backgroundColor, QColor::fromRgbF(63 / 255.0f, 133 / 255.0f, 244 / 255.0f, 0.9f));
    EXPECT_EQ(appearance.backgroundColor.red(), 63);
    EXPECT_EQ(appearance.backgroundColor.green(), 133);
    EXPECT_EQ(appearance.backgroundColor.blue(), 244);
    EXPECT_NEAR(appearance.backgroundColor.alphaF(), 0.9, 0.002);
    EXPECT_NEAR(appearance.shadowColor.alphaF(), 0.5, 0.002);
    EXPECT_EQ(appearance.shadowColor.red(), 170);
    EXPECT_EQ(appearance.titleColor, QColor(Qt::white));
    EXPECT_TRUE(appearance.blurredBackground);
    // Scroll-edge and standard appearance are the same, so the bar looks the same at any scroll
    // position.
    EXPECT_EQ(bar->scrollEdgeAppearance(), appearance);
    EXPECT_EQ(bar->tintColor(), QColor(Qt::white));
}

// The layouts name the brand colour, and show the one the code defines.
TEST_F(LaunchTest, TheLayoutsShowTheBrandColour) {
    // The launch, capture, onboarding and language screens; only the three with a brand-coloured
    // part are painted.
    std::vector<std::unique_ptr<ui::ViewController>> screens;
    screens.push_back(std::make_unique<ViewController>(services));
    screens.push_back(std::make_unique<CaptureViewController>(services));
    screens.push_back(std::make_unique<OnboardingViewControllerV2>());
    screens.push_back(std::make_unique<LanguageSelectViewController>());
    const std::string brand = brandColor().name().toStdString();
    for (auto &screen : screens) {
        QWidget *view = screen->view();
        QList<QWidget *> widgets = view->findChildren<QWidget *>();
        widgets.prepend(view);
        // Any stylesheet still holding the name "brandColor" was not resolved to a colour.
        for (const QWidget *widget : widgets)
            EXPECT_FALSE(widget->styleSheet().contains(QLatin1String("brandColor")))
                << screen->metaObject()->className() << " " << widget->objectName().toStdString();
        // The launch screen's background, the capture button and the language picker's button.
        const char *named = screen->inherits("CaptureViewController")          ? "captureButton"
                            : screen->inherits("LanguageSelectViewController") ? "actionButton"
                                                                               : nullptr;
        // The onboarding has no brand-coloured part, so it is only checked for the name.
        if (!named && !screen->inherits("ViewController"))
            continue;
        ui::Window window;
        // The window takes over the screen; view stays valid because the window keeps the
        // controller alive.
        window.setRootViewController(std::move(screen));
        const QWidget *painted = named ? view->findChild<QWidget *>(QLatin1String(named)) : view;
        ASSERT_TRUE(painted);
        const QImage picture = window.grab().toImage();
        // A point in the middle of the widget, 3 pixels below its top, in window coordinates.
        const QPoint inside = painted->mapTo(&window, QPoint(painted->width() / 2, 3));
        // The grabbed pixel there must be exactly the colour brandColor defines.
        EXPECT_EQ(QColor(picture.pixel(inside)).name().toStdString(), brand)
            << window.rootViewController()->metaObject()->className();
    }
}

// The app is started with a link, and once running a helper process starts a second time with
// another link; both must reach AppFileOpener in turn.
TEST(DeepLinkIntake, URLsAtStartAndFromASecondStartReachTheHolder) {
    struct NoScene : ui::WindowSceneDelegate {
        void sceneWillConnect(ui::WindowScene &) override {}
    };
    // Cleared so a link from an earlier test cannot pass for either one.
    AppFileOpener::setUrl(std::nullopt);
    QList<std::optional<QUrl>> seen;
    // Once running: a second start hands over its link, then the app quits.
    QTimer::singleShot(0, [&] {
        // The first timer tick, once the app is running, records the start link and only then has
        // the helper forward the second.
        seen.append(AppFileOpener::url());
        QProcess::startDetached(TestEnvironment::helperPath(),
                                {QStringLiteral("forward-url"), QStringLiteral("lumquist://deeplink/2.5")});
    });
    QTimer poll;
    // Polls every 20 ms and quits once the forwarded link has replaced the first.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (AppFileOpener::url() == QUrl("lumquist://deeplink/2.5"))
            QApplication::quit();
    });
    poll.start(20);
    // Ends with this test: a deadline left pending would quit whichever event loop runs next.
    QTimer deadline;
    deadline.setSingleShot(true);
    // Quits after 10 s whatever happens, so a lost link fails the test instead of hanging it.
    QObject::connect(&deadline, &QTimer::timeout, &QApplication::quit);
    deadline.start(10000);
    // Blocks until quit; NoScene makes no window.
    ui::Application::run({QStringLiteral("lumquist://deeplink/1.0")}, std::make_unique<AppDelegate>(),
                         std::make_unique<NoScene>());
    // One entry means the start link was read once, before the forwarded one arrived.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front(), QUrl("lumquist://deeplink/1.0"));
    EXPECT_EQ(AppFileOpener::url(), QUrl("lumquist://deeplink/2.5"));
}

// A second start hands its link to the running Lumquist and brings it forward; options it was
// given (a camera) cannot be applied there, and the console says so instead of ending silently.
TEST(SecondStart, SaysOnTheConsoleThatItsOptionsWereNotApplied) {
    // This process holds the single instance, so each app started below finds one running and
    // forwards to it.
    ui::SingleInstance running;
    ASSERT_EQ(running.start(QUrl()), ui::SingleInstance::Start::Running);
    QList<QUrl> received;
    // Collects each URL forwarded to this instance.
    QObject::connect(&running, &ui::SingleInstance::received, [&](const QUrl &url) { received.append(url); });
    const struct {
        QStringList arguments;
        QUrl forwarded;
        bool optionsNamed;
    } cases[] = {
        {{"--camera", "/dev/video7"}, QUrl(), true},
        {{"--camera=sample.mp4", "lumquist://deeplink/4.5"}, QUrl("lumquist://deeplink/4.5"), true},
        {{"lumquist://deeplink/4.5"}, QUrl("lumquist://deeplink/4.5"), false},
        {{}, QUrl(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        received.clear();
        QProcess second;
        // Starts the real app with the case's arguments; it must exit normally with code 0 within
        // 30 s.
        second.start(QStringLiteral(LUMQUIST_APP), c.arguments);
        ASSERT_TRUE(MainQueue::runUntil([&] { return second.state() == QProcess::NotRunning; },
                                        std::chrono::seconds(30)));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        ASSERT_TRUE(MainQueue::runUntil([&] { return !received.isEmpty(); }));
        // Every second start forwards exactly one URL; an empty URL when it was given no link
        // still asks for the running app to come forward.
        EXPECT_EQ(received, QList<QUrl>{c.forwarded}) << "the running Lumquist is asked to come forward";
        const QString console = QString::fromLocal8Bit(second.readAllStandardError());
        // Only starts given an option must report on stderr that the app was already running, was
        // asked forward, and that --camera was not applied.
        if (c.optionsNamed) {
            EXPECT_TRUE(console.contains(QLatin1String("Lumquist is already running")))
                << console.toStdString();
            EXPECT_TRUE(console.contains(QLatin1String("asked to come forward"))) << console.toStdString();
            EXPECT_TRUE(console.contains(QLatin1String("--camera was not applied"))) << console.toStdString();
        } else {
            EXPECT_FALSE(console.contains(QLatin1String("not applied"))) << console.toStdString();
        }
    }
}
