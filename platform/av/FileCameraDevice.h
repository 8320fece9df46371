#pragma once

#include "CameraDevice.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>

// A video or still image played as a camera, looping, at 30 frames a second. Frame n of the
// device's life has the presentation time n/30 s. In real time, n follows the clock from the
// device's creation (frames the reader was too slow for are skipped, and a stop leaves a gap);
// when paced by the consumer, n counts the frames delivered.
class FileCameraDevice final : public CameraDevice {
public:
    static constexpr int kFramesPerSecond = 30;
    enum class Pacing { RealTime, WhenTaken };

    // None when the file holds no decodable picture.
    static std::shared_ptr<FileCameraDevice> create(const QString &path, Pacing pacing = Pacing::RealTime,
                                                    double maxZoomFactor = kDefaultMaxZoomFactor);

    FileCameraDevice(const QString &path, Pacing pacing, double maxZoomFactor);

    QString path() const { return m_path; }
    Pacing pacing() const { return m_pacing; }
    std::unique_ptr<FrameSource> open(QString &error) override;

    // The tick of the next frame, waiting for its time in real time; none when stopped first.
    std::optional<std::int64_t> nextTick(std::stop_token stop);

private:
    const QString m_path;
    const Pacing m_pacing;
    const std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::int64_t m_lastTick = -1;
};
