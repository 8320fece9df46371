// Writes pictures of the app's screens to PNG files for review:
//   lumquist-screenshots OUTPUT_DIR
// Each screen is drawn in the app's window at its default size and at its minimum size
// (NAME-WxH.png), after its transitions have finished. Runs without a display
// (QT_QPA_PLATFORM=offscreen), with a store of its own and the bundled sample video as the camera.
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "FeedbackViewController.h"
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "ModelStore.h"
#include "OnboardingViewControllerV2.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "SettingsViewController.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "TranslationModelsViewController.h"
#include "ViewController.h"
#include "presentFeedbackOrReview.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Longer than every transition of the app (the capture screen's fade-in takes 1 s).
constexpr int settleMs = 1300;

void runFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Shooter {
public:
    Shooter(QString folder, QSize size) : out(std::move(folder)), size(size) {}

    // A window of this size, shown with the controller as its root.
    std::unique_ptr<ui::Window> show(std::unique_ptr<ui::ViewController> root) const {
        auto window = std::make_unique<ui::Window>();
        window->resize(size);
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        return window;
    }

    struct ShownCapture {
        std::unique_ptr<ui::Window> window;
        CaptureViewController *screen;
        MainNavigationController *stack;
    };
    // The camera screen reading the sample video, in the app's navigation stack.
    ShownCapture showCapture() const {
        Services services;
        services.cameraDevice = [] { return CameraDevice::deviceForSource(CameraDevice::sampleVideoPath()); };
        auto capture = instantiateFromStoryboard<CaptureViewController>(services);
        CaptureViewController *screen = capture.get();
        auto navigation = std::make_unique<MainNavigationController>(std::move(capture));
        MainNavigationController *stack = navigation.get();
        return {show(std::move(navigation)), screen, stack};
    }

    // Waits for transitions to end, then writes the window's picture.
    bool save(ui::Window &window, const QString &name, int waitMs = settleMs) const {
        runFor(waitMs);
        const QString path =
            QStringLiteral("%1/%2-%3x%4.png").arg(out, name).arg(size.width()).arg(size.height());
        const bool saved = window.size() == size && window.grab().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
        return saved;
    }

    bool onboarding() const {
        auto controller = std::make_unique<OnboardingViewControllerV2>();
        OnboardingViewControllerV2 *screen = controller.get();
        auto window = show(std::move(controller));
        bool ok = save(*window, QStringLiteral("onboarding-1"));
        screen->continueButton->click();
        ok &= save(*window, QStringLiteral("onboarding-2"));
        screen->continueButton->click();
        ok &= save(*window, QStringLiteral("onboarding-3"));
        return ok;
    }

    bool launch() const {
        auto window = show(std::make_unique<ViewController>(Services()));
        return save(*window, QStringLiteral("launch"));
    }

    // The camera screen with the sample read live, then the screens it leads to.
    bool captureAndOnwards() const {
        auto [window, captureScreen, stack] = showCapture();
        bool ok = save(*window, QStringLiteral("capture"), 4000);

        captureScreen->sliceTapped();
        ok &= save(*window, QStringLiteral("capture-slicing"));
        captureScreen->sliceTapped();
        runFor(1500); // a recognition without the slice

        captureScreen->drawingView->grab();
        captureScreen->captureButtonTapped();
        ok &= save(*window, QStringLiteral("text-options"));

        // The language picker over the text-options screen, in both modes.
        if (auto *textOptions = qobject_cast<TextOptionsViewController *>(stack->topViewController())) {
            for (const bool translate : {false, true}) {
                translate ? textOptions->translateTapped() : textOptions->readTapped();
                ok &= save(*window, translate ? QStringLiteral("language-picker-translate")
                                              : QStringLiteral("language-picker-read"));
                if (auto *picker = qobject_cast<LanguageSelectViewController *>(window->topViewController()))
                    picker->bgTapped();
                runFor(600);
            }
        }

        Persistence().setScans(
            {{QStringLiteral("Invoice 2041"), QStringLiteral("Invoice 2041 Total 12.50\n"), Date::now()},
             {QStringLiteral("Recipe"), QStringLiteral("Flour 200 g\n"),
              Date(Date::now().timeIntervalSinceReferenceDate - 86400 * 3)}});
        stack->popViewController(false);
        runFor(300);
        captureScreen->scansButtonTapped();
        ok &= save(*window, QStringLiteral("saved-scans"));
        return ok;
    }

    // A camera that cannot be opened.
    bool captureWithoutCamera() const {
        Services services;
        services.cameraDevice = [missing = out + QStringLiteral("/no-such-camera.webm")] {
            return CameraDevice::deviceForSource(missing);
        };
        auto window = show(std::make_unique<MainNavigationController>(
            instantiateFromStoryboard<CaptureViewController>(services)));
        return save(*window, QStringLiteral("capture-no-camera"));
    }

    // The downloaded-models screen with two models, then with none.
    bool translationModels() const {
        for (const char *code : {"fr", "es"})
            QDir().mkpath(ModelStore::defaultRoot() + u'/' + QLatin1String(code));
        bool ok = true;
        for (bool empty : {false, true}) {
            if (empty)
                QDir(ModelStore::defaultRoot()).removeRecursively();
            auto window = show(std::make_unique<MainNavigationController>(
                std::make_unique<TranslationModelsViewController>(Services())));
            ok &= save(*window, empty ? QStringLiteral("translation-models-empty")
                                      : QStringLiteral("translation-models"));
        }
        return ok;
    }

    // The settings, and the rating screen over a text before and after a star is chosen.
    bool settingsAndRating() const {
        auto [window, captureScreen, stack] = showCapture();
        runFor(settleMs);
        captureScreen->settingsButtonTapped();
        bool ok = save(*window, QStringLiteral("settings"));

        stack->popViewController(false);
        runFor(300);
        captureScreen->showTextOptions(QStringLiteral("Invoice 2041\nTotal 12.50\n"));
        runFor(800);
        ui::ViewController *textOptions = stack->topViewController();
        if (!textOptions)
            return false;
        presentFeedbackOrReview(*textOptions, ui::Device::idiom());
        runFor(800);
        auto *feedback = qobject_cast<FeedbackViewController *>(window->topViewController());
        if (!feedback)
            return false;
        ok &= save(*window, QStringLiteral("rating"));
        feedback->starEvaluationView->selectStar(feedback->starEvaluationView->starImageViews->at(3));
        ok &= save(*window, QStringLiteral("rating-chosen"), 300);
        return ok;
    }

private:
    QString out;
    QSize size;
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    QApplication app(argc, argv);
    const QString out = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(out);

    const ui::Window probe;
    bool ok = true;
    for (const QSize size : {probe.size(), probe.minimumSize()}) {
        const Shooter shooter(out, size);
        ok &= shooter.onboarding();
        ok &= shooter.launch();
        ok &= shooter.captureAndOnwards();
        ok &= shooter.captureWithoutCamera();
        ok &= shooter.translationModels();
        ok &= shooter.settingsAndRating();
    }

    // The desktop widgets, drawn by their host from the same store, with and without margins.
    for (const char *family : {"small", "medium", "large"})
        for (const char *style : {"1", "2"}) {
            const QString path =
                QStringLiteral("%1/widget-%2-%3.png").arg(out, QLatin1String(family), QLatin1String(style));
            const bool written =
                QProcess::execute(QStringLiteral(LUMQUIST_WIDGET_HOST),
                                  {QStringLiteral("--render"), QLatin1String(family),
                                   QStringLiteral("--style"), QLatin1String(style), path}) == 0;
            std::printf("%s %s\n", written ? "wrote" : "could not write", qPrintable(path));
            ok &= written;
        }
    return ok ? 0 : 1;
}
