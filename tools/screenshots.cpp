// Writes pictures of the app's screens to PNG files for review:
//   lumquist-screenshots OUTPUT_DIR
// Each screen, and each alert, sheet and dialog a user can meet over it, is drawn in the app's
// window at its default size and at its minimum size (NAME-WxH.png), after its transitions have
// finished; a dialog of its own window is drawn over the middle of the app's. Runs without a
// display (QT_QPA_PLATFORM=offscreen), with a store of its own; the camera is a still frame of the
// bundled sample video, so that the boxes sit on the words as they do over a page held still.
#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "FeedbackViewController.h"
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "MediaFileReader.h"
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
#include "ui/AlertController.h"
#include "ui/ImagePicker.h"
#include "ui/ProgressHUD.h"
#include "ui/ShareSheet.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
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

// A frame of the sample video from where its drift turns, written as a picture for the camera.
QString stillOfSampleVideo(const QString &folder) {
    QString error;
    const std::unique_ptr<MediaFileReader> reader =
        MediaFileReader::open(CameraDevice::sampleVideoPath(), error);
    std::optional<MediaFileReader::Frame> frame;
    for (int i = 0; reader && i <= 30; ++i) // one second in
        if (auto next = reader->next())
            frame = std::move(next);
    const QString path = folder + QStringLiteral("/still.png");
    if (!frame || !frame->picture.toImage().save(path)) {
        std::printf("could not take a still of the sample video %s\n", qPrintable(error));
        return CameraDevice::sampleVideoPath();
    }
    return path;
}

// The alert on top of the window, if one is.
ui::AlertController *topAlert(const ui::Window &window) {
    return qobject_cast<ui::AlertController *>(window.topViewController());
}

class Shooter {
public:
    Shooter(QString folder, QSize size, QString camera)
        : out(std::move(folder)), size(size), camera(std::move(camera)) {}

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
        services.cameraDevice = [camera = camera] { return CameraDevice::deviceForSource(camera); };
        auto capture = instantiateFromStoryboard<CaptureViewController>(services);
        CaptureViewController *screen = capture.get();
        auto navigation = std::make_unique<MainNavigationController>(std::move(capture));
        MainNavigationController *stack = navigation.get();
        return {show(std::move(navigation)), screen, stack};
    }

    // Waits for transitions to end, then writes the window's picture, with `dialog` (a window of
    // its own) drawn over its middle.
    bool save(ui::Window &window, const QString &name, int waitMs = settleMs,
              QWidget *dialog = nullptr) const {
        runFor(waitMs);
        const QString path =
            QStringLiteral("%1/%2-%3x%4.png").arg(out, name).arg(size.width()).arg(size.height());
        QPixmap picture = window.grab();
        if (dialog) {
            QPainter painter(&picture);
            const QRect at(
                QPoint((size.width() - dialog->width()) / 2, (size.height() - dialog->height()) / 2),
                dialog->size());
            painter.drawPixmap(at.topLeft(), dialog->grab());
            painter.setPen(QColor(0, 0, 0, 90));
            painter.drawRect(at.adjusted(-1, -1, 0, 0));
        }
        const bool saved = window.size() == size && picture.save(path);
        std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
        return saved;
    }

    // Writes the alert on top of the window, then chooses `action` on it.
    bool saveAlert(ui::Window &window, const QString &name, const QString &action) const {
        runFor(settleMs);
        ui::AlertController *alert = topAlert(window);
        if (!alert) {
            std::printf("no alert for %s\n", qPrintable(name));
            return false;
        }
        const bool ok = save(window, name, 0);
        alert->chooseAction(action);
        runFor(600);
        return ok;
    }

    bool onboarding() const {
        auto controller = std::make_unique<OnboardingViewControllerV2>();
        OnboardingViewControllerV2 *screen = controller.get();
        auto window = show(std::move(controller));
        bool ok = save(*window, QStringLiteral("onboarding-1"));
        screen->continueButton->click();
        ok &= save(*window, QStringLiteral("onboarding-transition"), 150); // half way
        ok &= save(*window, QStringLiteral("onboarding-2"));
        screen->continueButton->click();
        ok &= save(*window, QStringLiteral("onboarding-3"));
        return ok;
    }

    // The launch screen at a first start: the camera question, the alert after a No, and the
    // privacy page that the alert's OK opens.
    bool launch() const {
        CameraAuthorization::setStatus(CameraAuthorization::Status::NotDetermined);
        auto window = show(std::make_unique<ViewController>(Services()));
        bool ok = save(*window, QStringLiteral("launch"));
        auto *prompt = qobject_cast<QMessageBox *>(findTopLevel(QStringLiteral("cameraPrompt")));
        if (!prompt) {
            std::printf("no camera prompt\n");
            return false;
        }
        ok &= save(*window, QStringLiteral("camera-prompt"), 0, prompt);
        prompt->button(QMessageBox::No)->click();
        runFor(300);
        if (!topAlert(*window))
            return false;
        ok &= save(*window, QStringLiteral("camera-access-alert"));
        topAlert(*window)->chooseAction(QStringLiteral("OK"));
        runFor(600);
        QPointer<QDialog> privacy = qobject_cast<QDialog *>(findTopLevel(QString(), "ui::PermissionsPage"));
        if (!privacy) {
            std::printf("no privacy page\n");
            return false;
        }
        ok &= save(*window, QStringLiteral("privacy"), 0, privacy);
        privacy->close();
        CameraAuthorization::setStatus(CameraAuthorization::Status::Authorized);
        return ok;
    }

    // The camera screen with the sample read live, then the screens it leads to.
    bool captureAndOnwards() const {
        auto [window, captureScreen, stack] = showCapture();
        bool ok = save(*window, QStringLiteral("capture"), 4000);

        captureScreen->sliceTapped();
        ok &= save(*window, QStringLiteral("capture-slicing"));
        captureScreen->sliceTapped();
        runFor(1500); // a recognition without the slice

        captureScreen->searchButtonTapped();
        ok &= saveAlert(*window, QStringLiteral("alert-search"), QStringLiteral("Cancel"));
        runFor(1500);

        captureScreen->photosButtonTapped();
        if (auto *picker = qobject_cast<ui::ImagePicker *>(window->topViewController())) {
            picker->pickFile(camera); // before it appears: no file dialog
            ok &= save(*window, QStringLiteral("photo-crop"));
            picker->cancel();
            runFor(600);
        }
        runFor(1500);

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
        if (auto *list = qobject_cast<PersistedScansViewController *>(stack->topViewController())) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(list->tableView, &down); // a row chosen, as for Delete
            ok &= save(*window, QStringLiteral("saved-scans-chosen"), 300);
            list->present(PersistedScansViewController::deleteFailure(
                              list->scans.front(), {Preferences::WriteResult::Status::Busy, QString()},
                              Preferences::standard().path()),
                          true);
            ok &= saveAlert(*window, QStringLiteral("alert-delete-failed-busy"), QStringLiteral("OK"));
        }

        stack->popViewController(false);
        runFor(300);
        Persistence().setScans({});
        captureScreen->scansButtonTapped();
        ok &= save(*window, QStringLiteral("saved-scans-empty"));
        return ok;
    }

    // What the text-options screen presents: its alerts, the share sheet and the translation's
    // progress display.
    bool textOptionsPresenting() const {
        auto [window, captureScreen, stack] = showCapture();
        runFor(settleMs);
        captureScreen->showTextOptions(QStringLiteral("Invoice 2041\nTotal 12.50\n"));
        runFor(800);
        auto *textOptions = qobject_cast<TextOptionsViewController *>(stack->topViewController());
        if (!textOptions)
            return false;

        textOptions->copyTapped();
        bool ok = saveAlert(*window, QStringLiteral("alert-copied"), QStringLiteral("OK"));

        textOptions->saveTapped();
        runFor(settleMs);
        if (ui::AlertController *alert = topAlert(*window); alert && !alert->textFields().isEmpty())
            alert->textFields().front()->setText(QStringLiteral("Invoice 2041"));
        ok &= saveAlert(*window, QStringLiteral("alert-save"), QStringLiteral("Save"));
        ok &= saveAlert(*window, QStringLiteral("alert-saved"), QStringLiteral("OK"));
        textOptions->showSaveFailure({Preferences::WriteResult::Status::Busy, QString()});
        ok &= saveAlert(*window, QStringLiteral("alert-save-failed-busy"), QStringLiteral("OK"));
        textOptions->showSaveFailure({Preferences::WriteResult::Status::ReadOnly, QString()});
        ok &= saveAlert(*window, QStringLiteral("alert-save-failed-read-only"), QStringLiteral("OK"));
        textOptions->showSaveFailure({Preferences::WriteResult::Status::Full, QString()});
        ok &= saveAlert(*window, QStringLiteral("alert-save-failed-full"), QStringLiteral("OK"));
        stack->present(
            TextOptionsViewController::saveFailureAfterClosing(
                {QStringLiteral("Invoice 2041"), QStringLiteral("Invoice 2041\nTotal 12.50\n"), Date::now()},
                {Preferences::WriteResult::Status::Busy, QString()}, Preferences::standard().path()),
            true);
        ok &= saveAlert(*window, QStringLiteral("alert-save-failed-after-closing"), QStringLiteral("OK"));
        textOptions->showSavedOnlyForThisRun();
        ok &= saveAlert(*window, QStringLiteral("alert-saved-for-this-run"), QStringLiteral("OK"));

        textOptions->shareTapped();
        auto *sheet = qobject_cast<ui::ShareSheet *>(window->topViewController());
        ok &= sheet && save(*window, QStringLiteral("share-sheet"));
        if (sheet)
            sheet->cancel();
        runFor(600);

        QPointer<ui::ProgressHUD> progress = new ui::ProgressHUD(textOptions->view());
        progress->setTitle(QStringLiteral("Downloading Translator"));
        progress->setDetail(QStringLiteral("Please keep the app open"));
        progress->setProgress(0.4f);
        progress->showIn(textOptions->view(), false);
        ok &= save(*window, QStringLiteral("progress"));
        delete progress.data();

        textOptions->showTranslationError();
        ok &= saveAlert(*window, QStringLiteral("alert-translation-failed"), QStringLiteral("OK"));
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
            // Pushed, as the settings screen pushes it: with the Back button.
            auto navigation =
                std::make_unique<MainNavigationController>(std::make_unique<ui::ViewController>());
            MainNavigationController *stack = navigation.get();
            auto window = show(std::move(navigation));
            stack->pushViewController(std::make_unique<TranslationModelsViewController>(Services()), false);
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
        if (auto *settings = qobject_cast<SettingsViewController *>(stack->topViewController()))
            for (const bool sent : {true, false}) {
                settings->showMailResult(sent);
                ok &= saveAlert(*window,
                                sent ? QStringLiteral("alert-mail-sent") : QStringLiteral("alert-mail-error"),
                                QStringLiteral("OK"));
            }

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

    // Where the keyboard is, as Tab shows it: on the camera screen's Capture and zoom, the text
    // screen's buttons and Save (and Save hovered), the settings' switch, the language picker, the
    // rating's stars and an alert's main button.
    bool keyboardFocus() const {
        auto [window, captureScreen, stack] = showCapture();
        runFor(settleMs);
        // Focus as Tab gives it, which also tells the styles to show it.
        const auto focus = [](QWidget *control) {
            control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            control->setFocus(Qt::TabFocusReason);
        };
        const auto tab = [] {
            if (QWidget *focus = QApplication::focusWidget()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(focus, &press);
            }
        };
        focus(captureScreen->captureButton);
        bool ok = save(*window, QStringLiteral("focus-capture"), 300);
        focus(captureScreen->zoomSlider);
        ok &= save(*window, QStringLiteral("focus-zoom"), 300);

        captureScreen->settingsButtonTapped();
        runFor(settleMs);
        if (auto *settings = qobject_cast<SettingsViewController *>(stack->topViewController())) {
            focus(settings->usageSwitch);
            ok &= save(*window, QStringLiteral("focus-settings-switch"), 300);
        }
        stack->popViewController(false);
        runFor(300);

        captureScreen->showTextOptions(QStringLiteral("Invoice 2041\nTotal 12.50\n"));
        runFor(800);
        auto *textOptions = qobject_cast<TextOptionsViewController *>(stack->topViewController());
        if (!textOptions)
            return false;
        focus(textOptions->copyButton);
        ok &= save(*window, QStringLiteral("focus-text-options"), 300);
        QPushButton *saveButton = stack->navigationBar()->rightButton();
        focus(saveButton);
        ok &= save(*window, QStringLiteral("focus-save"), 300);
        focus(textOptions->copyButton);
        saveButton->setAttribute(Qt::WA_UnderMouse, true);
        saveButton->update();
        ok &= save(*window, QStringLiteral("hover-save"), 300);
        saveButton->setAttribute(Qt::WA_UnderMouse, false);

        textOptions->readTapped();
        runFor(settleMs);
        tab();
        ok &= save(*window, QStringLiteral("focus-language-picker"), 300);
        if (auto *picker = qobject_cast<LanguageSelectViewController *>(window->topViewController()))
            picker->bgTapped();
        runFor(600);

        textOptions->copyTapped();
        ok &= saveAlert(*window, QStringLiteral("focus-alert"), QStringLiteral("OK"));

        presentFeedbackOrReview(*textOptions, ui::Device::idiom());
        runFor(800);
        ok &= save(*window, QStringLiteral("focus-rating"), 300);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        if (QWidget *focus = QApplication::focusWidget()) {
            QApplication::sendEvent(focus, &right);
            QApplication::sendEvent(focus, &right);
        }
        ok &= save(*window, QStringLiteral("focus-rating-third-star"), 300);
        return ok;
    }

private:
    // A window of its own, as dialogs are, by object name or class.
    static QWidget *findTopLevel(const QString &name, const char *className = nullptr) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && (name.isEmpty() || widget->objectName() == name) &&
                (!className || widget->inherits(className)))
                return widget;
        return nullptr;
    }

    QString out;
    QSize size;
    QString camera;
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lumquist")); // as the program's dialogs name it
    const QString out = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(out);

    const QString camera = stillOfSampleVideo(store.path());
    const ui::Window probe;
    bool ok = true;
    for (const QSize size : {probe.size(), probe.minimumSize()}) {
        const Shooter shooter(out, size, camera);
        ok &= shooter.onboarding();
        ok &= shooter.launch();
        ok &= shooter.captureAndOnwards();
        ok &= shooter.textOptionsPresenting();
        ok &= shooter.captureWithoutCamera();
        ok &= shooter.translationModels();
        ok &= shooter.settingsAndRating();
        ok &= shooter.keyboardFocus();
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
