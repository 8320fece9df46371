#pragma once

#include "SampleBufferDelegate.h"

#include <condition_variable>
#include <mutex>
#include <vector>

// Keeps what a video output delivers, for tests to wait on and inspect.
class FrameRecorder final : public SampleBufferDelegate {
public:
    void captureOutputDidOutputSampleBuffer(VideoDataOutput &, const SampleBuffer &sampleBuffer) override;
    void captureOutputDidDropSampleBuffer(VideoDataOutput &, const SampleBuffer &sampleBuffer) override;

    // Until `count` frames arrived (or a generous deadline); answers all that arrived.
    std::vector<SampleBuffer> waitFor(std::size_t count);
    std::vector<SampleBuffer> frames() const;
    std::vector<SampleBuffer> dropped() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<SampleBuffer> m_frames;
    std::vector<SampleBuffer> m_dropped;
};
