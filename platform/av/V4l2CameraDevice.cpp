/*
 * Finds V4L2 devices that capture video. create opens a path only long enough to ask the driver
 * what it can do, then closes it and keeps just the path and the card name. firstCamera tries each
 * /dev/video* entry in numeric order and returns the first that create accepts. open does not
 * reuse that descriptor: it hands the path to V4l2FrameSource, which opens the device again to
 * capture.
 */
#include "V4l2CameraDevice.h"

#include "AvLogging.h"
#include "V4l2FrameSource.h"

#include <QDir>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>

std::shared_ptr<V4l2CameraDevice> V4l2CameraDevice::create(const QString &path) {
    const int fd = v4l2_open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        qCWarning(lcAv) << "cannot open" << path << ":" << qt_error_string(errno);
        return nullptr;
    }
    v4l2_capability capability{};
    // The descriptor is closed whether or not the query succeeded; only the answer in capability
    // is kept.
    const bool queried = v4l2_ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    v4l2_close(fd);
    // When the driver sets V4L2_CAP_DEVICE_CAPS, device_caps describes this node alone, while
    // capabilities covers the whole physical device, which may also have nodes that do not
    // capture.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!queried || !(caps & V4L2_CAP_VIDEO_CAPTURE)) {
        qCWarning(lcAv) << path << "is not a video capture device";
        return nullptr;
    }
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(capability.card));
    // A driver that leaves the card name empty gets its path as its name.
    return std::make_shared<V4l2CameraDevice>(path, name.isEmpty() ? path : name);
}

std::shared_ptr<V4l2CameraDevice> V4l2CameraDevice::firstCamera() {
    QDir dev(QStringLiteral("/dev"));
    QStringList names = dev.entryList({QStringLiteral("video*")}, QDir::System);
    // video2 before video10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter names sort first, so "video2" (6 characters) comes before "video10" (7); names
        // of equal length compare as strings.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // create logs a warning for each entry it turns down, so a scan can log several before it
    // finds a camera.
    for (const QString &name : names)
        if (auto camera = create(dev.filePath(name)))
            return camera;
    return nullptr;
}

V4l2CameraDevice::V4l2CameraDevice(const QString &path, const QString &name)
    : CameraDevice(name), m_path(path) {}

std::unique_ptr<FrameSource> V4l2CameraDevice::open(QString &error) {
    return V4l2FrameSource::open(m_path, error);
}
