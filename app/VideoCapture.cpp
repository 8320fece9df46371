#include "VideoCapture.h"

#include "CaptureDeviceInput.h"
#include "Console.h"
#include "VideoCaptureDelegate.h"

#include <algorithm>

namespace {
constexpr double kZoomLimit = 10.0;
}

VideoCapture::VideoCapture(CameraDevice::Provider cameraDevice) : cameraDevice(std::move(cameraDevice)) {}

VideoCapture::~VideoCapture() {
    // No frame may reach this object once it is going: detaching waits for a callback in progress,
    // and the frames still queued then find no delegate.
    videoOutput->setSampleBufferDelegate(nullptr, nullptr);
    // The preview is ours until a view adopts it.
    if (previewLayer && !previewLayer->parent())
        delete previewLayer.data();
}

void VideoCapture::configureSession(SessionPreset preset, const std::function<void(bool)> &completion) {
    // A failure below leaves this configuration open; the session then never starts.
    captureSession->beginConfiguration();
    captureSession->setSessionPreset(preset);

    captureDevice = cameraDevice ? cameraDevice() : nullptr;
    if (!captureDevice) {
        Console::print(QStringLiteral("Error: no video devices available"));
        return;
    }
    QString error;
    const std::shared_ptr<CaptureDeviceInput> input = CaptureDeviceInput::create(captureDevice, error);
    if (!input) {
        Console::print(QStringLiteral("Error: could not create AVCaptureDeviceInput"));
        return;
    }
    if (captureSession->canAddInput(*input))
        captureSession->addInput(input);

    // The preview always fits the whole picture; desktop frames come upright, so there is no
    // orientation to set on it or on the output.
    previewLayer = new VideoPreviewLayer(captureSession);

    videoOutput->setVideoSettings(PixelFormatType::BGRA32);
    videoOutput->setAlwaysDiscardsLateVideoFrames(true);
    videoOutput->setSampleBufferDelegate(this, &queue);
    if (captureSession->canAddOutput(*videoOutput))
        captureSession->addOutput(videoOutput);

    captureSession->commitConfiguration();
    completion(true);
}

void VideoCapture::startSession() {
    {
        std::lock_guard lock(wanted->mutex);
        wanted->running = true;
    }
    if (captureSession->isRunning())
        return;
    DispatchQueue::global(QualityOfService::UserInteractive)
        .async([session = std::weak_ptr<CaptureSession>(captureSession), wanted = wanted] {
            // A stop that came after this start was asked for wins, and so does one that comes
            // while the camera opens: this start then stops what it opened.
            const auto alive = session.lock();
            if (!alive)
                return;
            {
                std::lock_guard lock(wanted->mutex);
                if (!wanted->running)
                    return;
                ++wanted->starting;
            }
            alive->startRunning();
            std::unique_lock lock(wanted->mutex);
            --wanted->starting;
            if (wanted->running)
                return;
            lock.unlock();
            alive->stopRunning();
        });
}

void VideoCapture::stopSession() {
    {
        std::lock_guard lock(wanted->mutex);
        wanted->running = false;
        // A start that is opening the camera stops it once open.
        if (wanted->starting > 0)
            return;
    }
    if (captureSession->isRunning())
        captureSession->stopRunning();
}

void VideoCapture::setZoomFactor(double factor) {
    if (!captureDevice)
        return; // no camera: the zoom stays as it is
    if (const std::optional<QString> error = captureDevice->lockForConfiguration()) {
        Console::print(*error);
        return;
    }
    captureDevice->setVideoZoomFactor(factor);
    captureDevice->unlockForConfiguration();
}

double VideoCapture::maxZoomFactor() const {
    if (!captureDevice)
        return 1.0;
    const double maximum = captureDevice->maxVideoZoomFactor();
    return maximum > kZoomLimit ? kZoomLimit : maximum;
}

void VideoCapture::applyZoom(double value) {
    if (value == currentZoomFactor || !captureDevice)
        return;
    const double upper = maxZoomFactor();
    const double lower = value > 1.0 ? value : 1.0;
    const double factor = upper < lower ? upper : lower;
    currentZoomFactor = factor;
    setZoomFactor(factor);
}

void VideoCapture::captureOutputDidOutputSampleBuffer(VideoDataOutput &, const SampleBuffer &sampleBuffer) {
    const MediaTime timestamp = sampleBuffer.presentationTimeStamp;
    // An invalid difference (no frame kept yet, or an invalid stamp) orders after the interval: kept.
    const MediaTime difference = timestamp - lastTimestamp;
    const MediaTime interval = MediaTime::make(1, fps);
    if (difference < interval)
        return;
    lastTimestamp = timestamp;
    if (const std::shared_ptr<VideoCaptureDelegate> receiver = delegate.lock())
        receiver->didOutputFrame(*this, sampleBuffer.imageBuffer, timestamp);
}

void VideoCapture::captureOutputDidDropSampleBuffer(VideoDataOutput &, const SampleBuffer &) {}
