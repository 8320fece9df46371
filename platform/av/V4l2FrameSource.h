#pragma once

#include "FrameSource.h"

#include <QByteArray>

#include <memory>

// Reads frames from an open V4L2 device as 24-bit BGR (libv4l2 converts) and turns them into
// BGRA frames of the standard size, cropped to 4:3 where the device's shape differs.
class V4l2FrameSource final : public FrameSource {
public:
    static std::unique_ptr<V4l2FrameSource> open(const QString &path, QString &error);
    ~V4l2FrameSource() override;
    V4l2FrameSource(const V4l2FrameSource &) = delete;
    V4l2FrameSource &operator=(const V4l2FrameSource &) = delete;

    std::optional<SampleBuffer> read(std::stop_token stop, QString &error) override;

private:
    V4l2FrameSource(int fd, int width, int height, int bytesPerLine, int frameBytes);

    const int m_fd;
    const int m_width;
    const int m_height;
    const int m_bytesPerLine;
    QByteArray m_buffer;
};
