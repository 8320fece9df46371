/*
 * Runs the capture screen: camera frames are recognized as text one at a time and drawn on the
 * overlay, optionally confined to the slicer's rectangle. The capture button, a picked photo or a
 * matching deep link leads to the text-options screen. Frames arrive on the camera's queue, and
 * the two flags that path shares with the main thread are atomic. loadView wires the widgets,
 * viewDidLoad sets up the camera, viewWillAppear places the slicer and restarts the session, and
 * viewDidAppear takes over deep links.
 */
#include "CaptureViewController.h"

#include "AppFileOpener.h"
#include "BrandColor.h"
#include "CaptureAnalytics.h"
#include "Console.h"
#include "DeepLink.h"
#include "DispatchQueue.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "SettingsViewController.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "UsageEvents.h"
#include "UserSettings.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Transition.h"
#include "ui_CaptureViewController.h"

#include <QLayout>

#include <algorithm>
#include <charconv>

namespace {

// Fade-in and fade-out of the preview and the overlay, in milliseconds.
constexpr int appearMs = 1000;
constexpr int disappearMs = 300;
// The slicer frame sits 20 inside the picture; with handleReach 24, the handles stand at most 4
// beyond it, which is the room the camera area keeps.
constexpr int slicerInset = 20;
// The slicer's handles reach this far past the picture's edge; the camera area keeps the room.
constexpr int slicerOverhang = SlicerView::handleReach - slicerInset;

// The shortest text that reads back to the same float; widened to a double first, 1.162f would
// print as 1.1619999408721924.
QString shortestText(float value) {
    char buffer[32];
    // The float overload of to_chars writes the shortest round-trip form; 32 bytes hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

// The handle points at this screen with a deleter that does nothing, so the camera can hold it
// without ever deleting the screen.
CaptureViewController::CaptureViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)),
      delegateHandle(this, [](VideoCaptureDelegate *) {}) {}

CaptureViewController::~CaptureViewController() {
    // No frame may reach this screen once it starts going: the camera and its queue go first.
    videoCapture.reset();
    delegateHandle.reset();
    // Its recognitions in flight are stopped rather than waited for; their results would find no
    // screen. Other clients of the shared recognizer keep theirs.
    frameRequest.cancel();
    photoRequest.cancel();
}

std::shared_ptr<TextRecognizer> CaptureViewController::textRecognizer() {
    // call_once makes the shared recognizer at most once, even when the camera queue and the main
    // thread ask for it at the same moment.
    std::call_once(recognizerCreated, [this] { recognizer = services.textRecognizer(); });
    return recognizer;
}

void CaptureViewController::loadView() {
    applyBrandColor(*loadLayout(layout));
    searchButton = layout->searchButton;
    videoPreviewView = layout->videoPreviewView;
    drawingView = layout->drawingView;
    captureButton = layout->captureButton;
    overlayView = layout->overlayView;
    slicerContainer = layout->slicerContainer;
    zoomSlider = layout->zoomSlider;
    zoomSlider->setUpright(true);
    layout->cameraMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Margins of slicerOverhang (4) on every side keep room for the handles beyond the picture.
    layout->cameraArea->setContentsMargins(slicerOverhang, slicerOverhang, slicerOverhang, slicerOverhang);
    layout->cameraArea->setOutset(slicerContainer, slicerOverhang);
    layout->cameraArea->layoutChildren();
    slicerContainer->installEventFilter(this);
    // Hidden while slicing, the slider keeps its place, so the picture does not move.
    QSizePolicy sliderPolicy = zoomSlider->sizePolicy();
    sliderPolicy.setRetainSizeWhenHidden(true);
    zoomSlider->setSizePolicy(sliderPolicy);

    connect(searchButton, &QPushButton::clicked, this, &CaptureViewController::searchButtonTapped);
    connect(layout->sliceButton, &QPushButton::clicked, this, &CaptureViewController::sliceTapped);
    connect(layout->photosButton, &QPushButton::clicked, this, &CaptureViewController::photosButtonTapped);
    connect(captureButton, &QPushButton::clicked, this, &CaptureViewController::captureButtonTapped);
    connect(layout->scansButton, &QPushButton::clicked, this, &CaptureViewController::scansButtonTapped);
    connect(layout->settingsButton, &QPushButton::clicked, this,
            &CaptureViewController::settingsButtonTapped);
    connect(zoomSlider, &ui::Slider::valueChanged, this, &CaptureViewController::zoomValueChanged);
}

void CaptureViewController::viewDidLoad() {
    setUpVideoCapture();
}

void CaptureViewController::setUpVideoCapture() {
    videoCapture = std::make_unique<VideoCapture>(services.cameraDevice);
    videoCapture->delegate = delegateHandle;
    // Five frames a second; frames that arrive while a recognition runs are dropped, not queued.
    videoCapture->fps = 5;
    QPointer<CaptureViewController> self(this);
    // Posts to the main queue before touching widgets, and the weak pointer drops the call once
    // the screen is gone.
    videoCapture->captureSession->setRuntimeErrorHandler([self](bool whileRunning, const QString &) {
        DispatchQueue::main().async([self, whileRunning] {
            if (self)
                self->showCameraFailure(whileRunning);
        });
    });
    // attachPreview runs as the configuration's completion and is the only place that sets
    // didStart.
    videoCapture->configureSession(SessionPreset::Vga640x480,
                                   [this](bool success) { attachPreview(success); });
    // If the completion has not reported success by now, the failure message is shown.
    if (!didStart)
        showCameraFailure(false);
}

void CaptureViewController::showCameraFailure(bool whileRunning) {
    // Set before the message is shown, so the next good frame hides it again (see didOutputFrame).
    cameraFailed.store(true);
    layout->cameraMessage->setText(
        (whileRunning ? QStringLiteral("The camera stopped.")
                      : QStringLiteral("The camera could not be opened.")) +
        QStringLiteral("\nTo use another, start Lumquist with --camera DEVICE|FILE."));
    layout->cameraMessage->show();
}

void CaptureViewController::attachPreview(bool success) {
    // On failure didStart stays false, so appearing, disappearing and photo import leave the
    // session alone.
    if (!success)
        return;
    if (VideoPreviewLayer *preview = videoCapture->previewLayer) {
        preview->setParent(videoPreviewView);
        videoPreviewView->layout()->addWidget(preview); // follows the view's bounds
    }
    // The slider spans what the camera can do, so none of its travel is dead.
    zoomSlider->setMaximumValue(float(videoCapture->maxZoomFactor()));
    videoCapture->startSession();
    didStart = true;
}

void CaptureViewController::viewWillAppear(bool) {
    Persistence().scans(); // refreshes the widgets' copy
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    // Makes the slicer on the first appearance only; later calls return at once.
    installSlicer();
    // Restarts a session stopped by viewWillDisappear and fades the preview and overlay in over a
    // second.
    if (didStart) {
        videoCapture->startSession();
        QPointer<CaptureViewController> self(this);
        ui::Transition::crossDissolve(view(), appearMs, [self] {
            if (!self)
                return;
            self->videoPreviewView->setVisible(true);
            self->drawingView->setVisible(true);
        });
    }
}

void CaptureViewController::viewDidAppear(bool) {
    // Registering is enough for later URLs, because setUrl calls openURL on this screen while it
    // lives; a URL that arrived earlier is opened here.
    AppFileOpener::setDelegate(this);
    if (const auto &pending = AppFileOpener::url())
        openURL(*pending);
    requestReviewIfEarned();
}

void CaptureViewController::viewWillDisappear(bool) {
    if (!didStart)
        return;
    videoCapture->stopSession();
    QPointer<CaptureViewController> self(this);
    ui::Transition::crossDissolve(view(), disappearMs, [self] {
        if (!self)
            return;
        self->videoPreviewView->setVisible(false);
        self->drawingView->setVisible(false);
    });
}

// The recognition loop. Frames arrive on the camera queue; one recognition at a time.

void CaptureViewController::didOutputFrame(VideoCapture &, const std::optional<PixelBuffer> &pixelBuffer,
                                           const MediaTime &) {
    // exchange clears the flag, so only the first good frame after a failure posts the hide; the
    // main queue checks again in case a new failure came in meanwhile.
    if (pixelBuffer && cameraFailed.exchange(false)) {
        // The camera works again (started anew after a failure).
        QPointer<CaptureViewController> self(this);
        DispatchQueue::main().async([self] {
            if (self && !self->cameraFailed.load())
                self->layout->cameraMessage->hide();
        });
    }
    // Frames that come while a recognition runs, and empty frames, are dropped.
    if (isInference.load() || !pixelBuffer)
        return;
    // Cleared when the result is handled, or at once below when the frame gives no image.
    isInference.store(true);
    recognizeFrame(*pixelBuffer);
}

void CaptureViewController::recognizeFrame(const PixelBuffer &pixelBuffer) {
    // A copy of its own: the camera reuses nothing, but the recognizer keeps the image for a while.
    const QImage image = pixelBuffer.toImage().convertToFormat(QImage::Format_RGB32);
    // Without this reset, one bad frame would stop recognition for good.
    if (image.isNull()) {
        isInference.store(false);
        return;
    }
    QPointer<CaptureViewController> self(this);
    // The request is kept so that the destructor can cancel it; the frame travels with the
    // callback so its size reaches the overlay.
    frameRequest = textRecognizer()->process(
        image, [self, image](std::optional<RecognizedText> result, std::optional<QString> error) {
            if (self)
                self->handleRecognitionResult(result, error, image);
        });
}

void CaptureViewController::handleRecognitionResult(const std::optional<RecognizedText> &result,
                                                    const std::optional<QString> &error,
                                                    const QImage &image) {
    // A failed or empty recognition clears the overlay's text and size.
    if (error || !result) {
        drawingView->setImageSize(QSizeF());
        drawingView->setVisionText(std::nullopt);
        drawingView->update();
    } else {
        drawingView->setImageSize(image.size());
        drawingView->setVisionText(result);
        drawingView->update();
        // The slice rectangle is in the slicer's own coordinates, whose origin is the frame's top
        // left in the container. Example: frame at (24, 24), container at (10, 60) of the screen,
        // overlay at (10, 56): the offset is (24, 28), so a slice at (100, 50) becomes (124, 78).
        if (isSlicing && slicerView) {
            // From the slicer's coordinates into the overlay's, through the screen they share.
            const QPointF offset =
                drawingView->mapFrom(view(), slicerContainer->mapTo(view(), slicerView->frame().topLeft()));
            drawingView->setConstrainToRect(slicerView->sliceRect().translated(offset));
        } else {
            drawingView->setConstrainToRect(std::nullopt);
        }
    }
    // Cleared last, so the next frame starts only after the overlay is updated.
    isInference.store(false);
}

void CaptureViewController::captureButtonTapped() {
    const QStringList entries = drawingView->allText();
    if (entries.isEmpty())
        return;
    // Entries are joined with spaces, and the space after a newline is removed: {"Hello\n",
    // "World"} gives "Hello\nWorld".
    showTextOptions(entries.join(QLatin1Char(' ')).replace(QStringLiteral("\n "), QStringLiteral("\n")));
}

void CaptureViewController::showTextOptions(const QString &text) {
    auto textOptions = TextOptionsViewController::make(services, text, std::nullopt);
    // When the options screen cannot be made, nothing else happens: no feedback and no event.
    if (!textOptions)
        return;
    impactFeedback.impactOccurred();
    CaptureAnalytics::capturedText(text);
    TextOptionsViewController::push(*this, std::move(textOptions));
}

// Search.

void CaptureViewController::searchButtonTapped() {
    // The session stays stopped while the alert is up; each action starts it again through
    // applySearch or cancelSearch.
    videoCapture->stopSession();
    UsageEvents::send(QStringLiteral("search_tapped"));
    auto alert = std::make_unique<ui::AlertController>(
        QStringLiteral("Search"),
        QStringLiteral("Search for words on images!\nResults will appear highlighted on your live preview."));
    alert->addTextField([](QLineEdit &field) { field.setPlaceholderText(QStringLiteral("words to find")); });
    ui::AlertController *shown = alert.get();
    QPointer<CaptureViewController> self(this);
    alert->addAction({QStringLiteral("Search"), ui::AlertController::ActionStyle::Default, [self, shown] {
                          // The alert lives until its handler has run.
                          const QLineEdit *field = shown->textFields().value(0);
                          const QString words = field ? field->text() : QString();
                          // If the screen is gone, only the event is sent and the session is not
                          // restarted.
                          if (self)
                              self->applySearch(words);
                          else
                              UsageEvents::send(QStringLiteral("searched_text"));
                      }});
    alert->addAction({QStringLiteral("Cancel"), ui::AlertController::ActionStyle::Cancel, [self] {
                          if (self)
                              self->cancelSearch();
                          else
                              UsageEvents::send(QStringLiteral("search_dismissed"));
                      }});
    present(std::move(alert), true);
}

void CaptureViewController::applySearch(const QString &words) {
    drawingView->setHighlightText(words);
    UsageEvents::send(QStringLiteral("searched_text"));
    videoCapture->startSession();
}

void CaptureViewController::cancelSearch() {
    drawingView->setHighlightText(QString());
    UsageEvents::send(QStringLiteral("search_dismissed"));
    videoCapture->startSession();
}

// Slicing and zoom.

void CaptureViewController::sliceTapped() {
    // Slicing shows the slicer and hides the zoom slider; the next recognition result reads
    // isSlicing to confine the overlay.
    isSlicing = !isSlicing;
    slicerContainer->setVisible(isSlicing);
    zoomSlider->setVisible(!isSlicing);
    layout->sliceButton->setChecked(isSlicing);
    UsageEvents::send(QStringLiteral("tapped_slice"));
}

void CaptureViewController::installSlicer() {
    if (slicerView)
        return;
    // The overlay gets its final bounds, also while the screen is not shown yet.
    view()->layout()->activate();
    layout->cameraArea->layoutChildren();
    const QImage top = ui::ImageView::named(QStringLiteral("topImage"));
    const QImage bottom = ui::ImageView::named(QStringLiteral("bottomImage"));
    // Both handle images are needed; without them no slicer is made, and recognition is never
    // confined.
    if (!top.isNull() && !bottom.isNull()) {
        slicerView = new SlicerView(brandColor(), top, bottom, slicerFrame(), slicerContainer);
        slicerView->show();
    }
    slicerContainer->setVisible(false);
}

// The overlay's bounds inset by 20, in the container's coordinates.
QRect CaptureViewController::slicerFrame() const {
    // For a container of 400 by 300, the inset 4 + 20 = 24 gives a frame at (24, 24), 352 by 252;
    // the slicer widget, 24 larger on each side, then fills the container.
    const int inset = slicerOverhang + slicerInset;
    return slicerContainer->rect().adjusted(inset, inset, -inset, -inset);
}

// The overlay's bounds change after the slicer is made (the navigation bar slides away, the
// window is resized): the slicer follows them, keeping its place on the picture.
bool CaptureViewController::eventFilter(QObject *watched, QEvent *event) {
    // setFrame ignores an unchanged frame, so repeated resizes to the same size cost nothing.
    if (watched == slicerContainer && event->type() == QEvent::Resize && slicerView)
        slicerView->setFrame(slicerFrame());
    return ui::ViewController::eventFilter(watched, event);
}

void CaptureViewController::zoomValueChanged(float value) {
    UsageEvents::send(QStringLiteral("applied_zoom"));
    Console::print(QStringLiteral("Value: ") + shortestText(value));
    videoCapture->applyZoom(double(value));
}

// Photo import.

void CaptureViewController::photosButtonTapped() {
    if (didStart)
        videoCapture->stopSession();
    auto picker = std::make_unique<ui::ImagePicker>();
    picker->allowsEditing = true;
    picker->delegate = this;
    present(std::move(picker), true);
}

void CaptureViewController::imagePickerDidCancel(ui::ImagePicker &picker) {
    picker.dismiss(true);
    if (didStart)
        videoCapture->startSession();
}

void CaptureViewController::imagePickerDidFinishPicking(ui::ImagePicker &picker,
                                                        const ui::PickedMedia &media) {
    // The session restarts before anything is checked, so an empty pick still brings the preview
    // back.
    if (didStart)
        videoCapture->startSession();
    picker.dismiss(true);
    // Only the edited image is read; without one, nothing is recognized.
    if (!media.editedImage || media.editedImage->isNull())
        return;
    UsageEvents::send(QStringLiteral("captured_text_from_photo"));
    QPointer<CaptureViewController> self(this);
    photoRequest = textRecognizer()->process(
        *media.editedImage, [self](std::optional<RecognizedText> result, std::optional<QString> error) {
            if (self)
                self->handlePhotoRecognitionResult(result, error);
        });
}

void CaptureViewController::handlePhotoRecognitionResult(const std::optional<RecognizedText> &result,
                                                         const std::optional<QString> &error) {
    if (error || !result)
        return;
    QString text;
    // Lines in order, each ending in a newline: blocks with the lines "A" and "B" give "A\nB\n".
    for (const RecognizedText::Block &block : result->blocks)
        for (const RecognizedText::Line &line : block.lines)
            text += line.text + QLatin1Char('\n');
    showTextOptions(text);
}

// The other screens.

void CaptureViewController::settingsButtonTapped() {
    UsageEvents::send(QStringLiteral("settings_tapped"));
    auto settings = instantiateFromStoryboard<SettingsViewController>(services);
    if (!settings)
        return;
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(settings), true);
}

void CaptureViewController::scansButtonTapped() {
    UsageEvents::send(QStringLiteral("tapped_persisted_scans"));
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::make_unique<PersistedScansViewController>(services), true);
}

// Deep links.

void CaptureViewController::openURL(const QUrl &url) {
    // A fresh read of the saved scans; the first scan whose date matches the URL wins.
    const QList<PersistedScan> scans = Persistence().scans();
    const auto match = std::find_if(scans.cbegin(), scans.cend(), [&](const PersistedScan &scan) {
        return DeepLink::matches(url, scan.date);
    });
    // With no match, or a failed push, the URL stays pending and is tried again when this screen
    // next appears.
    if (match == scans.cend())
        return;
    if (!TextOptionsViewController::push(*this, services, match->contents, *match))
        return;
    // Clearing calls notifyDelegate, which returns at once because no URL is left.
    AppFileOpener::setUrl(std::nullopt);
}

void CaptureViewController::requestReviewIfEarned() {
    const UserSettings &settings = UserSettings::shared();
    // A review is asked for only after the success flag was set and while the screen is in a
    // window.
    if (!settings.userDefaults.boolForKey(settings.successAchievedKey))
        return;
    if (!window())
        return;
    ui::Application::requestReview();
}
