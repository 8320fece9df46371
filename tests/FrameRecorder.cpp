/*
 * Collects delivered and dropped sample buffers under one mutex. Each delivery wakes `waitFor`,
 * which returns all frames received so far.
 */
#include "FrameRecorder.h"

#include <chrono>

void FrameRecorder::captureOutputDidOutputSampleBuffer(VideoDataOutput &, const SampleBuffer &sampleBuffer) {
    std::lock_guard lock(m_mutex);
    m_frames.push_back(sampleBuffer);
    // Only deliveries notify; dropped buffers never wake a waiter.
    m_arrived.notify_all();
}

void FrameRecorder::captureOutputDidDropSampleBuffer(VideoDataOutput &, const SampleBuffer &sampleBuffer) {
    std::lock_guard lock(m_mutex);
    m_dropped.push_back(sampleBuffer);
}

std::vector<SampleBuffer> FrameRecorder::waitFor(std::size_t count) {
    std::unique_lock lock(m_mutex);
    // Returns after 20 seconds even when fewer than `count` frames arrived, so callers must check
    // the size they get back.
    m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_frames.size() >= count; });
    return m_frames;
}

std::vector<SampleBuffer> FrameRecorder::frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::vector<SampleBuffer> FrameRecorder::dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}
