/*
 * Plays a file camera's decoded frames against the device's ticks. Opening decodes the first frame
 * and reads one more ahead; when there is none, the picture is still. Each read takes the next
 * tick, steps through frames whose presentation time is at or before that tick's offset from the
 * loop start, and reopens the file once the last frame has shown for its duration. The sample's
 * time is the device tick over 30, not the video's own time, so it keeps rising across loops.
 */
#include "FileFrameSource.h"

#include "FileCameraDevice.h"

std::unique_ptr<FileFrameSource> FileFrameSource::open(FileCameraDevice &device, QString &error) {
    auto reader = MediaFileReader::open(device.path(), error);
    if (!reader)
        return nullptr;
    auto first = reader->next();
    // A file that opens but yields no frame is refused here rather than at the first read.
    if (!first) {
        error = QStringLiteral("no picture could be decoded");
        return nullptr;
    }
    return std::unique_ptr<FileFrameSource>(
        new FileFrameSource(device, std::move(reader), std::move(*first)));
}

FileFrameSource::FileFrameSource(FileCameraDevice &device, std::unique_ptr<MediaFileReader> reader,
                                 MediaFileReader::Frame first)
    : m_device(device), m_reader(std::move(reader)), m_shown(std::move(first.picture)),
      m_shownTime(first.presentationTime),
      m_frameDuration(MediaTime::make(1, FileCameraDevice::kFramesPerSecond)) {
    m_upcoming = m_reader->next();
    // Only a file with exactly one frame is still; its read never advances or rewinds.
    m_still = !m_upcoming;
}

bool FileFrameSource::waitsForConsumer() const {
    return m_device.pacing() == FileCameraDevice::Pacing::WhenTaken;
}

std::optional<SampleBuffer> FileFrameSource::read(std::stop_token stop, QString &error) {
    const std::optional<std::int64_t> tick = m_device.nextTick(stop);
    if (!tick)
        return std::nullopt;
    // The first tick anchors the loop, so playback starts at the video's beginning even when
    // real-time ticks are already well past 0.
    if (m_loopStartTick < 0)
        m_loopStartTick = *tick;
    if (!m_still && !advanceTo(*tick, error))
        return std::nullopt;
    return SampleBuffer{MediaTime::make(*tick, FileCameraDevice::kFramesPerSecond), m_shown};
}

bool FileFrameSource::advanceTo(std::int64_t tick, QString &error) {
    // With the loop started at tick 30, tick 45 gives a position of 15/30 = 0.5 s into the video.
    const MediaTime position = MediaTime::make(tick - m_loopStartTick, FileCameraDevice::kFramesPerSecond);
    while (m_upcoming && m_upcoming->presentationTime <= position) {
        // The frame duration follows the gap between consecutive frames, starting at 1/30 s; zero
        // or negative gaps keep the previous duration.
        const MediaTime step = m_upcoming->presentationTime - m_shownTime;
        if (step > MediaTime::make(0, 1))
            m_frameDuration = step;
        m_shown = std::move(m_upcoming->picture);
        m_shownTime = m_upcoming->presentationTime;
        m_upcoming = m_reader->next();
    }
    // After the last frame has had its time, start over.
    if (!m_upcoming && position - m_shownTime >= m_frameDuration)
        return rewind(tick, error);
    return true;
}

bool FileFrameSource::rewind(std::int64_t tick, QString &error) {
    // Reopening is the one way back to the start that every container and image format allows.
    auto reader = MediaFileReader::open(m_device.path(), error);
    std::optional<MediaFileReader::Frame> first;
    if (reader)
        first = reader->next();
    // On failure, the error from open stays, or a decode message is set when there is none; the
    // old reader and picture are kept and read() answers none, which ends the capture.
    if (!first) {
        if (error.isEmpty())
            error = QStringLiteral("no picture could be decoded");
        return false;
    }
    m_reader = std::move(reader);
    m_shown = std::move(first->picture);
    m_shownTime = first->presentationTime;
    m_upcoming = m_reader->next();
    // The new loop is anchored at this tick, so the first frame shows at the tick that rewound;
    // the last learned frame duration carries over.
    m_loopStartTick = tick;
    return true;
}
