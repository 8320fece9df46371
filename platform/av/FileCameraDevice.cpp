/*
 * Builds file cameras after checking that the file opens as media, and hands out frame ticks.
 * Paced by the consumer, ticks simply count up from 0; in real time they follow the clock from the
 * device's creation at 30 a second, waiting for each tick's moment and skipping ticks that have
 * already passed.
 */
#include "FileCameraDevice.h"

#include "AvLogging.h"
#include "FileFrameSource.h"
#include "MediaFileReader.h"

#include <QFileInfo>

#include <condition_variable>

std::shared_ptr<FileCameraDevice> FileCameraDevice::create(const QString &path, Pacing pacing,
                                                           double maxZoomFactor) {
    // Only the headers are read here, on the caller's thread; pictures are decoded once the
    // session runs, on its own thread.
    QString error;
    // The reader opened here is thrown away; the call only checks the file.
    if (!MediaFileReader::open(path, error)) {
        qCWarning(lcAv) << "not a usable video or image:" << path << error;
        return nullptr;
    }
    return std::make_shared<FileCameraDevice>(path, pacing, maxZoomFactor);
}

FileCameraDevice::FileCameraDevice(const QString &path, Pacing pacing, double maxZoomFactor)
    : CameraDevice(QFileInfo(path).fileName(), maxZoomFactor), m_path(path), m_pacing(pacing) {}

std::unique_ptr<FrameSource> FileCameraDevice::open(QString &error) {
    return FileFrameSource::open(*this, error);
}

std::optional<std::int64_t> FileCameraDevice::nextTick(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    // Consumer pacing answers 0, 1, 2, ... with no waiting.
    if (m_pacing == Pacing::WhenTaken)
        return ++m_lastTick;

    using namespace std::chrono;
    const auto elapsed = steady_clock::now() - m_origin;
    // With 1.05 s elapsed, due is 31; after tick 20 the next tick is 31 (21 to 30 are skipped),
    // but after tick 31 it is 32, due at about 1.067 s.
    const std::int64_t due = duration_cast<nanoseconds>(elapsed).count() * kFramesPerSecond / 1'000'000'000;
    const std::int64_t tick = std::max(m_lastTick + 1, due);
    // The tick's moment counted from the origin; when it is already past, the wait below returns
    // at once.
    const auto at = m_origin + duration_cast<steady_clock::duration>(
                                   nanoseconds(tick * 1'000'000'000 / kFramesPerSecond));
    std::condition_variable_any wake;
    // The predicate is always false, so only the deadline or a stop ends the wait; m_mutex is
    // released while waiting.
    wake.wait_until(lock, stop, at, [] { return false; }); // wakes early only when stopped
    if (stop.stop_requested())
        return std::nullopt;
    // Only a tick that was waited out is recorded, so a stopped wait leaves m_lastTick unchanged.
    m_lastTick = tick;
    return tick;
}
