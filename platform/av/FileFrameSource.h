#pragma once

#include "FrameSource.h"
#include "MediaFileReader.h"

#include <memory>

class FileCameraDevice;

// Plays a file camera's video: each tick shows the video's frame for that moment, and at the end
// the video starts over. A file with a single picture shows it forever.
class FileFrameSource final : public FrameSource {
public:
    static std::unique_ptr<FileFrameSource> open(FileCameraDevice &device, QString &error);

    std::optional<SampleBuffer> read(std::stop_token stop, QString &error) override;
    bool waitsForConsumer() const override;

private:
    FileFrameSource(FileCameraDevice &device, std::unique_ptr<MediaFileReader> reader,
                    MediaFileReader::Frame first);
    bool rewind(std::int64_t tick, QString &error);
    bool advanceTo(std::int64_t tick, QString &error);

    FileCameraDevice &m_device;
    std::unique_ptr<MediaFileReader> m_reader;
    PixelBuffer m_shown;
    MediaTime m_shownTime;
    MediaTime m_frameDuration;
    std::optional<MediaFileReader::Frame> m_upcoming;
    std::int64_t m_loopStartTick = -1; // set by the first read
    bool m_still = false;
};
