/*
 * A test camera whose open and lockForConfiguration follow the Options. open runs the whileOpening
 * hook, then either fails with openError or returns a FakeFrameSource. lockForConfiguration counts
 * each call, then fails with lockError or defers to CameraDevice.
 */
#include "FakeCameraDevice.h"

#include "FrameSource.h"

#include <thread>

namespace {
class FakeFrameSource final : public FrameSource {
public:
    FakeFrameSource(int framesBeforeFailure, QString failure)
        : m_framesBeforeFailure(framesBeforeFailure), m_failure(std::move(failure)) {}

    std::optional<SampleBuffer> read(std::stop_token stop, QString &error) override {
        // Checked before the failure count, so a stopped read returns nothing and leaves error
        // untouched.
        if (stop.stop_requested())
            return std::nullopt;
        // With -1 frames never fail; with 3, reads give frames 0 to 2 and every later read fails,
        // since m_next stops advancing.
        if (m_framesBeforeFailure >= 0 && m_next >= m_framesBeforeFailure) {
            error = m_failure;
            return std::nullopt;
        }
        // A camera's pace, roughly: no test should spin a core.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QImage picture(PixelBuffer::kWidth, PixelBuffer::kHeight, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Frames sit 1/30 s apart, so index 3 is at 0.1 s.
        return SampleBuffer{MediaTime::make(m_next++, 30), PixelBuffer(picture)};
    }
    bool waitsForConsumer() const override { return true; }

private:
    const int m_framesBeforeFailure;
    const QString m_failure;
    std::int64_t m_next = 0;
};
} // namespace

FakeCameraDevice::FakeCameraDevice(Options options)
    : CameraDevice(QStringLiteral("Fake"), options.maxZoomFactor), m_options(std::move(options)) {}

std::unique_ptr<FrameSource> FakeCameraDevice::open(QString &error) {
    if (m_options.whileOpening)
        m_options.whileOpening();
    if (m_options.openError) {
        error = *m_options.openError;
        return nullptr;
    }
    return std::make_unique<FakeFrameSource>(m_options.framesBeforeFailure, m_options.failure);
}

std::optional<QString> FakeCameraDevice::lockForConfiguration() {
    // Counted even when the lock then fails.
    ++m_lockCount;
    if (m_options.lockError)
        return m_options.lockError;
    return CameraDevice::lockForConfiguration();
}
