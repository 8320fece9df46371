#include "LatestFrame.h"

void LatestFrame::post(const PixelBuffer &frame) {
    std::lock_guard lock(m_mutex);
    m_frame = frame;
    if (!m_viewer || m_repaintPending)
        return;
    m_repaintPending = true;
    // The viewer clears itself here under the same lock before it dies, so it is alive while posting.
    QMetaObject::invokeMethod(
        m_viewer.data(),
        [self = shared_from_this()] {
            QWidget *viewer;
            {
                std::lock_guard lock(self->m_mutex);
                self->m_repaintPending = false;
                viewer = self->m_viewer.data();
            }
            if (viewer)
                viewer->update();
        },
        Qt::QueuedConnection);
}

std::optional<PixelBuffer> LatestFrame::frame() const {
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void LatestFrame::setViewer(QWidget *viewer) {
    std::lock_guard lock(m_mutex);
    m_viewer = viewer;
}
