#pragma once

#include "PixelBuffer.h"
#include "SampleBuffer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

class DispatchQueue;
class SampleBufferDelegate;

// Hands a session's frames to a delegate on the delegate's dispatch queue. While discarding late
// frames, a frame that arrives while the delegate still works on the previous one is dropped.
class VideoDataOutput : public std::enable_shared_from_this<VideoDataOutput> {
public:
    VideoDataOutput() = default;
    VideoDataOutput(const VideoDataOutput &) = delete;
    VideoDataOutput &operator=(const VideoDataOutput &) = delete;

    void setVideoSettings(PixelFormatType pixelFormat);
    PixelFormatType videoSettings() const;
    void setAlwaysDiscardsLateVideoFrames(bool discard);
    bool alwaysDiscardsLateVideoFrames() const;

    // The delegate is not owned. Once this returns, no callback runs into the previous delegate
    // (one in progress is waited for), so a delegate detaches itself before it dies.
    void setSampleBufferDelegate(SampleBufferDelegate *delegate, DispatchQueue *queue);

    // Capture thread: offers a frame to the delegate.
    void deliver(const SampleBuffer &sample);
    // Capture thread: waits until the delegate has finished every frame handed to it, or stop.
    void waitUntilIdle(std::stop_token stop);

private:
    // Frames queued for the delegate when late frames are kept: a small pool, as a camera has.
    static constexpr int kQueuedFrameLimit = 4;

    void callDelegate(const SampleBuffer &sample, bool dropped);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_idle;
    PixelFormatType m_pixelFormat = PixelFormatType::BGRA32;
    bool m_discardLateFrames = true;
    SampleBufferDelegate *m_delegate = nullptr;
    DispatchQueue *m_queue = nullptr;
    int m_inFlight = 0;
    bool m_dropNotePending = false;
    // Held while a callback runs, so that detaching waits for it.
    std::recursive_mutex m_callbackMutex;
};
