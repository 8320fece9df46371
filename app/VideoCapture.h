#pragma once

#include "CameraDevice.h"
#include "CaptureSession.h"
#include "DispatchQueue.h"
#include "MediaTime.h"
#include "SampleBufferDelegate.h"
#include "VideoDataOutput.h"
#include "VideoPreviewLayer.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class VideoCaptureDelegate;

// The capture screen's camera: one session with the default camera as input, a video output whose
// frames arrive on the camera queue, and a preview. At most `fps` frames a second of presentation
// time reach the delegate. Everything but the frame callbacks runs on the main thread.
class VideoCapture final : public SampleBufferDelegate {
public:
    explicit VideoCapture(CameraDevice::Provider cameraDevice = &CameraDevice::defaultDevice);
    ~VideoCapture() override;
    VideoCapture(const VideoCapture &) = delete;
    VideoCapture &operator=(const VideoCapture &) = delete;

    // Created by configureSession, parentless; the owner places it in a view, which then owns it.
    QPointer<VideoPreviewLayer> previewLayer;
    std::weak_ptr<VideoCaptureDelegate> delegate;
    // Set before configureSession; 1 ... INT32_MAX.
    std::int64_t fps = 15;
    double currentZoomFactor = 1.0;
    // Where configureSession gets its camera.
    const CameraDevice::Provider cameraDevice;
    std::shared_ptr<CameraDevice> captureDevice;
    const std::shared_ptr<CaptureSession> captureSession = std::make_shared<CaptureSession>();
    const std::shared_ptr<VideoDataOutput> videoOutput = std::make_shared<VideoDataOutput>();
    DispatchQueue queue{QStringLiteral("com.orvalt.camera-queue")};
    // Read and written on the camera queue only.
    MediaTime lastTimestamp;
    // Whether the session should run, as the last start or stop asked, and how many starts are
    // opening the camera. A start checks it before and after opening; the lock is never held
    // while a camera opens, so a stop on the main thread never waits for a slow device.
    struct WantedState {
        std::mutex mutex;
        bool running = false;
        int starting = 0;
    };
    const std::shared_ptr<WantedState> wanted = std::make_shared<WantedState>();

    // Calls the completion with true when configured; on failure prints why and never calls it.
    void configureSession(SessionPreset preset, const std::function<void(bool)> &completion);
    void startSession();
    void stopSession();
    void setZoomFactor(double factor);
    void applyZoom(double value);
    // The largest factor applyZoom applies: the camera's maximum, at most 10; 1 without a camera.
    double maxZoomFactor() const;

    void captureOutputDidOutputSampleBuffer(VideoDataOutput &output,
                                            const SampleBuffer &sampleBuffer) override;
    void captureOutputDidDropSampleBuffer(VideoDataOutput &output, const SampleBuffer &sampleBuffer) override;
};
