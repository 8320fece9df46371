/*
 * Keeps only the newest frame posted by the capture thread and asks the viewer to repaint through
 * a queued call on the viewer's thread. A pending flag folds a burst of posts into one queued
 * repaint, which then reads whatever frame is newest.
 */
#include "LatestFrame.h"

void LatestFrame::post(const PixelBuffer &frame) {
    std::lock_guard lock(m_mutex);
    m_frame = frame;
    // While a repaint is already queued, a new post only replaces the frame.
    if (!m_viewer || m_repaintPending)
        return;
    m_repaintPending = true;
    // The viewer clears itself here under the same lock before it dies, so it is alive while posting.
    QMetaObject::invokeMethod(
        m_viewer.data(),
        [self = shared_from_this()] {
            std::function<void()> repaint;
            {
                std::lock_guard lock(self->m_mutex);
                // Cleared before the repaint runs, so a frame posted during the repaint queues
                // another one.
                self->m_repaintPending = false;
                if (self->m_viewer)
                    repaint = self->m_repaint;
            }
            if (repaint)
                repaint();
        },
        Qt::QueuedConnection);
}

std::optional<PixelBuffer> LatestFrame::frame() const {
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void LatestFrame::setViewer(QObject *viewer, std::function<void()> repaint) {
    std::lock_guard lock(m_mutex);
    m_viewer = viewer;
    // Clearing the viewer also drops its repaint function.
    m_repaint = viewer ? std::move(repaint) : nullptr;
}
