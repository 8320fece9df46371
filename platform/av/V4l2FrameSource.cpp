/*
 * Captures frames from a V4L2 device with plain read() calls. open asks for BGR24 at the standard
 * frame size, accepts whatever size the driver answers with, and sizes one buffer to hold a whole
 * frame. read polls that descriptor until a whole frame arrives, a stop is requested, an error
 * occurs or the camera has been silent too long. It then stamps the frame with the steady clock,
 * crops it to 4:3 around the centre and scales it to the standard size.
 */
#include "V4l2FrameSource.h"

#include "AvLogging.h"

#include <QImage>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>

#include <cerrno>
#include <chrono>

namespace {
// A camera that sends nothing for this long is taken as gone.
constexpr auto kSilenceLimit = std::chrono::seconds(5);
// The poll timeout bounds how long a stop request or the silence deadline can go unnoticed: about
// 100 ms.
constexpr int kPollMilliseconds = 100;
} // namespace

std::unique_ptr<V4l2FrameSource> V4l2FrameSource::open(const QString &path, QString &error) {
    const int fd = v4l2_open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        error = qt_error_string(errno);
        return nullptr;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = PixelBuffer::kWidth;
    format.fmt.pix.height = PixelBuffer::kHeight;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may answer with another size; libv4l2 converts to BGR24 whatever the device sends.
    if (v4l2_ioctl(fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24 ||
        format.fmt.pix.width == 0 || format.fmt.pix.height == 0) {
        error = QStringLiteral("the camera offers no picture format that can be read");
        // No object owns the descriptor yet, so each failure path closes it here.
        v4l2_close(fd);
        return nullptr;
    }
    const int width = int(format.fmt.pix.width);
    const int height = int(format.fmt.pix.height);
    // A driver may report a bytesperline of 0 or less than a packed row, so a row is at least
    // width × 3 bytes: 640 pixels give 1920.
    const int bytesPerLine = std::max(int(format.fmt.pix.bytesperline), width * 3);
    // The buffer holds sizeimage, or at least every row: 1920 × 480 = 921600 bytes for 640 × 480.
    const int frameBytes = std::max(int(format.fmt.pix.sizeimage), bytesPerLine * height);
    // From here the source owns fd, and its destructor closes it.
    return std::unique_ptr<V4l2FrameSource>(new V4l2FrameSource(fd, width, height, bytesPerLine, frameBytes));
}

V4l2FrameSource::V4l2FrameSource(int fd, int width, int height, int bytesPerLine, int frameBytes)
    : m_fd(fd), m_width(width), m_height(height), m_bytesPerLine(bytesPerLine),
      m_buffer(frameBytes, Qt::Uninitialized) {}

V4l2FrameSource::~V4l2FrameSource() {
    v4l2_close(m_fd);
}

std::optional<SampleBuffer> V4l2FrameSource::read(std::stop_token stop, QString &error) {
    using namespace std::chrono;
    // The deadline is set once per call, and short frames or EAGAIN do not push it back, so a
    // camera that sends only partial frames also times out after 5 s.
    const auto giveUp = steady_clock::now() + kSilenceLimit;
    for (;;) {
        if (stop.stop_requested())
            return std::nullopt;
        if (steady_clock::now() > giveUp) {
            error = QStringLiteral("no picture for %1 s").arg(duration_cast<seconds>(kSilenceLimit).count());
            return std::nullopt;
        }
        pollfd ready{m_fd, POLLIN, 0};
        const int polled = poll(&ready, 1, kPollMilliseconds);
        // An interrupted poll is treated like a timeout and loops back to check stop and the
        // deadline.
        if (polled < 0 && errno != EINTR) {
            error = qt_error_string(errno);
            return std::nullopt;
        }
        if (polled <= 0)
            continue;
        if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            error = QStringLiteral("the camera went away");
            return std::nullopt;
        }
        // v4l2_read returns the number of bytes it read; EAGAIN means no frame was ready despite
        // the poll.
        const int got = v4l2_read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            error = qt_error_string(errno);
            return std::nullopt;
        }
        // Anything shorter than every row is skipped: at 640 × 480 with 1920-byte rows, a read of
        // fewer than 921600 bytes is discarded.
        if (got < m_bytesPerLine * m_height)
            continue; // a short frame: wait for a whole one
        break;
    }
    // The timestamp is the steady clock in nanoseconds, on a timescale of one billion, taken when
    // the frame was read.
    const MediaTime time = MediaTime::make(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(), 1'000'000'000);

    // This QImage wraps m_buffer without copying it, so it is only valid until the next read fills
    // the buffer again.
    const QImage raw(reinterpret_cast<const uchar *>(m_buffer.constData()), m_width, m_height, m_bytesPerLine,
                     QImage::Format_BGR888);
    // Crop to 4:3 around the centre, then scale to the standard frame.
    QRect crop(0, 0, m_width, m_height);
    // A wider frame loses its sides: 1280 × 720 keeps 960 × 720 from x = 160. A taller one loses
    // top and bottom: 480 × 640 keeps 480 × 360 from y = 140.
    if (m_width * 3 > m_height * 4)
        crop = QRect((m_width - m_height * 4 / 3) / 2, 0, m_height * 4 / 3, m_height);
    else if (m_width * 3 < m_height * 4)
        crop = QRect(0, (m_height - m_width * 3 / 4) / 2, m_width, m_width * 3 / 4);
    // copy() detaches the picture from m_buffer before the next read reuses it.
    QImage picture = raw.copy(crop).convertToFormat(QImage::Format_RGB32);
    // The crop has already fixed the shape, so scaling only changes the size, and it is skipped
    // when the size already matches.
    if (picture.size() != QSize(PixelBuffer::kWidth, PixelBuffer::kHeight))
        picture = picture.scaled(PixelBuffer::kWidth, PixelBuffer::kHeight, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    return SampleBuffer{time, PixelBuffer(picture)};
}
