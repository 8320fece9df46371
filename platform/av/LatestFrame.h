#pragma once

#include "PixelBuffer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The newest frame for a preview, posted from the capture thread; the viewer is asked to repaint
// at most once per pending frame, and only while it exists.
class LatestFrame : public std::enable_shared_from_this<LatestFrame> {
public:
    // Capture thread.
    void post(const PixelBuffer &frame);
    // GUI thread.
    std::optional<PixelBuffer> frame() const;
    // `repaint` runs in `viewer`'s thread for a new frame, while the viewer lives; null: no viewer.
    void setViewer(QObject *viewer, std::function<void()> repaint = {});

private:
    mutable std::mutex m_mutex;
    std::optional<PixelBuffer> m_frame;
    QPointer<QObject> m_viewer;
    std::function<void()> m_repaint;
    bool m_repaintPending = false;
};
