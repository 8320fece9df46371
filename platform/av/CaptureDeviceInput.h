#pragma once

#include <QString>

#include <memory>

class CameraDevice;
class FrameSource;

// A camera as a session's input. Creating it opens the camera, which is how an unusable one shows.
class CaptureDeviceInput {
public:
    // None, with `error` set, when the camera cannot be opened.
    static std::shared_ptr<CaptureDeviceInput> create(std::shared_ptr<CameraDevice> device, QString &error);

    CaptureDeviceInput(std::shared_ptr<CameraDevice> device, std::unique_ptr<FrameSource> source);
    ~CaptureDeviceInput();
    CaptureDeviceInput(const CaptureDeviceInput &) = delete;
    CaptureDeviceInput &operator=(const CaptureDeviceInput &) = delete;

    const std::shared_ptr<CameraDevice> &device() const { return m_device; }
    // The camera, opened: the one opened at creation the first time, a fresh one after that.
    std::unique_ptr<FrameSource> openSource(QString &error);

private:
    const std::shared_ptr<CameraDevice> m_device;
    std::unique_ptr<FrameSource> m_source;
};
