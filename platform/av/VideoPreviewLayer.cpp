/*
 * Shows a session's newest frame. The session feeds a LatestFrame shared with this widget, its
 * viewer callback schedules a repaint, and paintEvent draws the frame letterboxed.
 */
#include "VideoPreviewLayer.h"

#include "CaptureSession.h"
#include "LatestFrame.h"

#include <QPainter>

VideoPreviewLayer::VideoPreviewLayer(const std::shared_ptr<CaptureSession> &session, QWidget *parent)
    : QWidget(parent), m_latest(std::make_shared<LatestFrame>()) {
    // Every paint fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_latest->setViewer(this, [this] { update(); });
    session->addPreview(m_latest);
}

VideoPreviewLayer::~VideoPreviewLayer() {
    // Clears the viewer set in the constructor, so the callback stops pointing at this widget.
    m_latest->setViewer(nullptr);
}

void VideoPreviewLayer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (const auto frame = m_latest->frame()) {
        const QImage image = frame->toImage();
        // Example: a 640 × 480 image in an 800 × 400 widget becomes 533 × 400, drawn at x = 133.
        const QRect target = QRect(QPoint(), image.size().scaled(size(), Qt::KeepAspectRatio));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target.translated((width() - target.width()) / 2, (height() - target.height()) / 2),
                          image);
    }
}
