#pragma once

#include <QWidget>

#include <memory>

class CaptureSession;
class LatestFrame;

// The live picture of a session: paints the newest frame scaled to fit the widget whole, centred,
// with black bars where the shapes differ.
class VideoPreviewLayer : public QWidget {
public:
    explicit VideoPreviewLayer(const std::shared_ptr<CaptureSession> &session, QWidget *parent = nullptr);
    ~VideoPreviewLayer() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const std::shared_ptr<LatestFrame> m_latest;
};
