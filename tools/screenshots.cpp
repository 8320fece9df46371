// Writes pictures of the app's screens to PNG files for review:
//   lumquist-screenshots OUTPUT_DIR
// Runs without a display (QT_QPA_PLATFORM=offscreen), with a store of its own and the bundled
// sample video as the camera.
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "MainNavigationController.h"
#include "OnboardingViewControllerV2.h"
#include "Persistence.h"
#include "PersistedScansViewController.h"
#include "FeedbackViewController.h"
#include "SettingsViewController.h"
#include "StoryboardInstantiable.h"
#include "StoryboardScenes.h"
#include "TextOptionsViewController.h"
#include "TranslationModelsViewController.h"
#include "ModelStore.h"
#include "ViewController.h"
#include "presentFeedbackOrReview.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget *view, const QString &path) {
    QApplication::processEvents();
    const bool saved = view->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

bool save(ui::ViewController &controller, const QString &path) {
    QWidget *view = controller.view();
    view->resize(390, 844);
    view->show();
    return save(view, path);
}

void runFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    QApplication app(argc, argv);
    const QString out = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(out);
    registerStoryboardScenes();
    CameraDevice::setPreferredSource(CameraDevice::sampleVideoPath());
    bool ok = true;

    OnboardingViewControllerV2 onboarding;
    for (int page = 0; page < 3; ++page) {
        onboarding.currentPage = page;
        onboarding.view();
        onboarding.showPage();
        ok &= save(onboarding, QStringLiteral("%1/onboarding-%2.png").arg(out).arg(page + 1));
    }
    ViewController launch;
    ok &= save(launch, out + QStringLiteral("/launch.png"));

    // The camera screen with the sample read live, then the screens it leads to.
    ui::Window window;
    auto capture = instantiateFromStoryboard<CaptureViewController>();
    CaptureViewController *captureScreen = capture.get();
    auto navigation = std::make_unique<MainNavigationController>(std::move(capture));
    MainNavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    runFor(4000);
    ok &= save(&window, out + QStringLiteral("/capture.png"));

    captureScreen->drawingView->grab();
    captureScreen->captureButtonTapped();
    runFor(800);
    ok &= save(&window, out + QStringLiteral("/text-options.png"));

    Persistence().setScans({{QStringLiteral("Invoice 2041"), QStringLiteral("Invoice 2041 Total 12.50\n"), Date::now()},
                            {QStringLiteral("Recipe"), QStringLiteral("Flour 200 g\n"), Date(Date::now().timeIntervalSinceReferenceDate - 86400 * 3)}});
    stack->popViewController(false);
    runFor(300);
    captureScreen->scansButtonTapped();
    runFor(800);
    ok &= save(&window, out + QStringLiteral("/saved-scans.png"));

    // The downloaded-models screen with two models, then with none, at the window's default and
    // smallest sizes.
    for (const char *code : {"fr", "es"})
        QDir().mkpath(ModelStore::defaultRoot() + u'/' + QLatin1String(code));
    for (bool empty : {false, true}) {
        if (empty)
            QDir(ModelStore::defaultRoot()).removeRecursively();
        stack->pushViewController(std::make_unique<TranslationModelsViewController>(), false);
        const QString name = out + (empty ? QStringLiteral("/translation-models-empty") : QStringLiteral("/translation-models"));
        window.resize(960, 720);
        runFor(300);
        ok &= save(&window, name + QStringLiteral(".png"));
        window.resize(window.minimumSize());
        runFor(300);
        ok &= save(&window, name + QStringLiteral("-minimum.png"));
        stack->popViewController(false);
    }

    // The settings, and the rating screen over a text, at the window's default and smallest sizes.
    const QSize defaultSize = window.size();
    const auto both = [&](const QString &name) {
        window.resize(defaultSize);
        runFor(300);
        ok &= save(&window, QStringLiteral("%1/%2.png").arg(out, name));
        window.resize(window.minimumSize());
        runFor(300);
        ok &= save(&window, QStringLiteral("%1/%2-smallest.png").arg(out, name));
        window.resize(defaultSize);
    };
    stack->popViewController(false);
    runFor(300);
    captureScreen->settingsButtonTapped();
    runFor(800);
    both(QStringLiteral("settings"));

    stack->popViewController(false);
    runFor(300);
    captureScreen->showTextOptions(QStringLiteral("Invoice 2041\nTotal 12.50\n"));
    runFor(800);
    if (ui::ViewController *textOptions = stack->topViewController()) {
        presentFeedbackOrReview(*textOptions);
        runFor(800);
        if (auto *feedback = qobject_cast<FeedbackViewController *>(window.topViewController())) {
            both(QStringLiteral("rating"));
            feedback->starEvaluationView->selectStar(feedback->starEvaluationView->starImageViews->at(3));
            runFor(300);
            both(QStringLiteral("rating-chosen"));
        }
    }
    return ok ? 0 : 1;
}
