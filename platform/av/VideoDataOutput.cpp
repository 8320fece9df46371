/*
 * Passes frames from the capture thread to a delegate on the delegate's dispatch queue. m_mutex
 * guards the settings and a count of frames in flight. When that count reaches its limit, deliver
 * posts a single drop note in place of the frame. callDelegate runs on the queue and holds
 * m_callbackMutex while the delegate works, so setSampleBufferDelegate waits for a running
 * callback. waitUntilIdle blocks until the count falls back to zero.
 */
#include "VideoDataOutput.h"

#include "DispatchQueue.h"
#include "SampleBufferDelegate.h"

void VideoDataOutput::setVideoSettings(PixelFormatType pixelFormat) {
    std::lock_guard lock(m_mutex);
    m_pixelFormat = pixelFormat;
}

PixelFormatType VideoDataOutput::videoSettings() const {
    std::lock_guard lock(m_mutex);
    return m_pixelFormat;
}

void VideoDataOutput::setAlwaysDiscardsLateVideoFrames(bool discard) {
    std::lock_guard lock(m_mutex);
    m_discardLateFrames = discard;
}

bool VideoDataOutput::alwaysDiscardsLateVideoFrames() const {
    std::lock_guard lock(m_mutex);
    return m_discardLateFrames;
}

void VideoDataOutput::setSampleBufferDelegate(SampleBufferDelegate *delegate, DispatchQueue *queue) {
    // Both locks are taken in the same order as in callDelegate. The callback mutex is recursive,
    // so a delegate can detach itself from inside its own callback.
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
    m_queue = queue;
}

void VideoDataOutput::deliver(const SampleBuffer &sample) {
    std::lock_guard lock(m_mutex);
    if (!m_delegate || !m_queue)
        return;
    // With late frames discarded the limit is 1, so a frame is posted only after the previous one
    // has been handled; otherwise up to 4 frames wait.
    const int limit = m_discardLateFrames ? 1 : kQueuedFrameLimit;
    if (m_inFlight >= limit) {
        // One drop note waits at a time: a stalled delegate must not pile them up.
        if (!m_dropNotePending) {
            m_dropNotePending = true;
            // shared_from_this keeps the output alive until the posted work runs, so it must be
            // owned by a shared_ptr.
            m_queue->async([self = shared_from_this(), sample] { self->callDelegate(sample, true); });
        }
        return;
    }
    // The count goes up before the work is posted, so the decrement in callDelegate always comes
    // after it.
    ++m_inFlight;
    m_queue->async([self = shared_from_this(), sample] { self->callDelegate(sample, false); });
}

void VideoDataOutput::callDelegate(const SampleBuffer &sample, bool dropped) {
    {
        std::lock_guard callbacks(m_callbackMutex);
        SampleBufferDelegate *delegate;
        {
            std::lock_guard lock(m_mutex);
            // The delegate is read under m_mutex but called with it released, so a callback can
            // call the setters.
            delegate = m_delegate;
        }
        if (delegate) {
            if (dropped)
                delegate->captureOutputDidDropSampleBuffer(*this, sample);
            else
                delegate->captureOutputDidOutputSampleBuffer(*this, sample);
        }
    }
    // The count is settled even when no delegate is attached, so each frame posted is counted down
    // exactly once.
    std::lock_guard lock(m_mutex);
    if (dropped) {
        m_dropNotePending = false;
    } else {
        --m_inFlight;
        m_idle.notify_all();
    }
}

void VideoDataOutput::waitUntilIdle(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // Returns when no frames are in flight or a stop is requested.
    m_idle.wait(lock, stop, [this] { return m_inFlight == 0; });
}
