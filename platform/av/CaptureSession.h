#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CaptureDeviceInput;
class FrameSource;
class LatestFrame;
class VideoDataOutput;

// The sizes a session can deliver; the camera stand-in makes 640 x 480 frames only.
enum class SessionPreset { Vga640x480 };

// Connects a camera input to video outputs and previews. While running, a capture thread of its own
// reads the camera, applies the camera's zoom (a centre crop) and hands each frame to the outputs
// and previews. A camera that fails or goes away ends the run with a console line.
// Configure and start/stop from one thread at a time (the main thread; a start may come from a
// worker); the capture thread only reads.
class CaptureSession {
public:
    CaptureSession();
    ~CaptureSession(); // stops the capture thread
    CaptureSession(const CaptureSession &) = delete;
    CaptureSession &operator=(const CaptureSession &) = delete;

    // Configuration changes are grouped between these; the session does not start while a
    // configuration is open.
    void beginConfiguration();
    void commitConfiguration();

    void setSessionPreset(SessionPreset preset);
    SessionPreset sessionPreset() const;

    // One camera per session.
    bool canAddInput(const CaptureDeviceInput &input) const;
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    bool canAddOutput(const VideoDataOutput &output) const;
    void addOutput(std::shared_ptr<VideoDataOutput> output);
    void addPreview(std::weak_ptr<LatestFrame> preview);

    void startRunning();
    void stopRunning();
    bool isRunning() const;

    // Told when the camera cannot start (`whileRunning` false) or fails while running (true), with
    // the reason; called on the thread that found it (the starting thread or the capture thread).
    using RuntimeErrorHandler = std::function<void(bool whileRunning, const QString &error)>;
    void setRuntimeErrorHandler(RuntimeErrorHandler handler);

private:
    void capture(std::stop_token stop, std::shared_ptr<FrameSource> source);
    void reportRuntimeError(bool whileRunning, const QString &error);

    mutable std::mutex m_mutex; // the fields below; not held while a frame is delivered
    int m_openConfigurations = 0;
    SessionPreset m_preset = SessionPreset::Vga640x480;
    std::shared_ptr<CaptureDeviceInput> m_input;
    std::vector<std::shared_ptr<VideoDataOutput>> m_outputs;
    std::vector<std::weak_ptr<LatestFrame>> m_previews;
    RuntimeErrorHandler m_runtimeErrorHandler;

    std::mutex m_runMutex; // start and stop
    std::atomic<bool> m_running{false};
    std::jthread m_thread;
};
