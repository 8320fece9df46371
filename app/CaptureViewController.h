#pragma once

#include "AppFileOpenerDelegate.h"
#include "DrawingView.h"
#include "RecognizedText.h"
#include "Services.h"
#include "SlicerView.h"
#include "TextRecognizer.h"
#include "VideoCapture.h"
#include "VideoCaptureDelegate.h"
#include "ui/ImagePickerDelegate.h"
#include "ui/ImpactFeedbackGenerator.h"
#include "ui/Slider.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <mutex>

namespace Ui {
class CaptureViewController;
}

// The main screen: the live camera picture with the recognised text drawn over it, and the
// controls around it (search, slice, zoom, photo import, capture, settings, saved scans).
class CaptureViewController : public ui::ViewController,
                              public VideoCaptureDelegate,
                              public AppFileOpenerDelegate,
                              public ui::ImagePickerDelegate {
    Q_OBJECT
public:
    explicit CaptureViewController(Services services, QObject *parent = nullptr);
    ~CaptureViewController() override;

    const Services services;

    QPointer<QPushButton> searchButton;
    QPointer<QWidget> videoPreviewView;
    QPointer<DrawingView> drawingView;
    QPointer<QPushButton> captureButton;
    QPointer<QWidget> overlayView;
    QPointer<QWidget> slicerContainer;
    QPointer<ui::Slider> zoomSlider;
    // Created on first use, from the camera queue or the main thread.
    std::shared_ptr<TextRecognizer> textRecognizer();
    std::unique_ptr<VideoCapture> videoCapture;
    std::atomic<bool> isInference{false};
    bool didStart = false;
    ui::ImpactFeedbackGenerator impactFeedback{ui::ImpactFeedbackGenerator::Style::Medium};
    // Owned by slicerContainer once installed.
    QPointer<SlicerView> slicerView;
    bool isSlicing = false;

    void settingsButtonTapped();
    void scansButtonTapped();
    void searchButtonTapped();
    void sliceTapped();
    void captureButtonTapped();
    void zoomValueChanged(float value);
    void photosButtonTapped();
    void setUpVideoCapture();
    void showTextOptions(const QString &text);
    void openURL(const QUrl &url) override;
    void installSlicer();

    // The camera queue's side of the recognition loop.
    void didOutputFrame(VideoCapture &capture, const std::optional<PixelBuffer> &pixelBuffer,
                        const MediaTime &timestamp) override;
    void recognizeFrame(const PixelBuffer &pixelBuffer);
    void handleRecognitionResult(const std::optional<RecognizedText> &result,
                                 const std::optional<QString> &error, const QImage &image);
    void attachPreview(bool success);

    void imagePickerDidCancel(ui::ImagePicker &picker) override;
    void imagePickerDidFinishPicking(ui::ImagePicker &picker, const ui::PickedMedia &media) override;
    void handlePhotoRecognitionResult(const std::optional<RecognizedText> &result,
                                      const std::optional<QString> &error);

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearch(const QString &words);
    void cancelSearch();
    void requestReviewIfEarned();
    QRect slicerFrame() const;
    // A line over the preview when the camera cannot be used, saying how to choose another.
    void showCameraFailure(bool whileRunning);

    std::unique_ptr<Ui::CaptureViewController> layout;
    std::once_flag recognizerCreated;
    std::shared_ptr<TextRecognizer> recognizer;
    // The last frame's recognition, asked for on the camera queue (which ends before this screen
    // does), and the last imported photo's.
    RecognitionRequest frameRequest;
    RecognitionRequest photoRequest;
    // The camera wrapper's weak reference to this screen; the camera is shut down before it goes.
    std::shared_ptr<VideoCaptureDelegate> delegateHandle;
    // Set on the main thread when the failure line shows; the next frame clears it.
    std::atomic<bool> cameraFailed{false};
};
