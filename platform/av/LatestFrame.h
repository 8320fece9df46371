#pragma once

#include "PixelBuffer.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <mutex>
#include <optional>

// The newest frame for a preview, posted from the capture thread; the widget is asked to repaint
// at most once per pending frame, and only while it exists.
class LatestFrame : public std::enable_shared_from_this<LatestFrame> {
public:
    // Capture thread.
    void post(const PixelBuffer &frame);
    // GUI thread.
    std::optional<PixelBuffer> frame() const;
    void setViewer(QWidget *viewer);

private:
    mutable std::mutex m_mutex;
    std::optional<PixelBuffer> m_frame;
    QPointer<QWidget> m_viewer;
    bool m_repaintPending = false;
};
