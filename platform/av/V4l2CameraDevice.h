#pragma once

#include "CameraDevice.h"

// A V4L2 video capture device (/dev/videoN), read through libv4l2, which also converts the
// formats webcams deliver (MJPEG, YUYV) into plain RGB.
class V4l2CameraDevice final : public CameraDevice {
public:
    // None when the path is not a V4L2 device that captures video.
    static std::shared_ptr<V4l2CameraDevice> create(const QString &path);
    // The first capture device among /dev/video*, or none.
    static std::shared_ptr<V4l2CameraDevice> firstCamera();

    V4l2CameraDevice(const QString &path, const QString &name);

    QString path() const { return m_path; }
    std::unique_ptr<FrameSource> open(QString &error) override;

private:
    const QString m_path;
};
