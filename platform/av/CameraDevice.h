#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class FrameSource;

// A camera: a V4L2 device or a file played as one. Zooming crops the centre of the picture, up to
// the maximum factor the device declares. Configuration (zoom) happens on the main thread under the
// configuration lock; the capture thread only reads the zoom factor.
class CameraDevice {
public:
    static constexpr double kDefaultMaxZoomFactor = 4.0;

    explicit CameraDevice(QString name, double maxZoomFactor = kDefaultMaxZoomFactor);
    virtual ~CameraDevice();
    CameraDevice(const CameraDevice &) = delete;
    CameraDevice &operator=(const CameraDevice &) = delete;

    // The camera to use when none was chosen: LUMQUIST_CAMERA, else the first V4L2 capture device,
    // else the bundled sample video. None when the chosen source is unusable or nothing is found.
    static std::shared_ptr<CameraDevice> defaultDevice();
    // The camera a source names (a device path such as /dev/video0, or a video or image file), or
    // none when it is not a usable camera, video or image.
    static std::shared_ptr<CameraDevice> deviceForSource(const QString &source);
    // The sample video installed with the program, or empty when it cannot be found.
    static QString sampleVideoPath();

    // Where a user of cameras gets its camera; the app's is defaultDevice().
    using Provider = std::function<std::shared_ptr<CameraDevice>()>;

    QString localizedName() const { return m_name; }

    double maxVideoZoomFactor() const { return m_maxZoomFactor; }
    double videoZoomFactor() const { return m_zoomFactor.load(); }
    // Needs the configuration lock; a factor outside 1 ... max is refused.
    void setVideoZoomFactor(double factor);

    // Answers none when locked, else the description of why the lock was refused.
    virtual std::optional<QString> lockForConfiguration();
    void unlockForConfiguration();

    // Opens the camera for capturing; none with `error` set when it cannot be used now.
    virtual std::unique_ptr<FrameSource> open(QString &error) = 0;

private:
    const QString m_name;
    const double m_maxZoomFactor;
    std::atomic<double> m_zoomFactor{1.0};
    std::atomic<bool> m_locked{false};
};
