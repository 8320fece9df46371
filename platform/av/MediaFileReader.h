#pragma once

#include "MediaTime.h"
#include "PixelBuffer.h"

#include <QString>

#include <memory>
#include <optional>

// Decodes the video stream of a file (or a still image) frame by frame, each fitted into a
// PixelBuffer::kWidth x kHeight BGRA frame with black bars where the shapes differ.
class MediaFileReader {
public:
    struct Frame {
        PixelBuffer picture;
        MediaTime presentationTime; // from the start of the stream
    };

    // Larger pictures are refused before anything is decoded: they would take seconds and
    // gigabytes only to be scaled down to one small frame.
    static constexpr qint64 kMaximumPixels = 64'000'000;

    // None, with `error` set, when the file has no decodable video or its pictures are too large.
    static std::unique_ptr<MediaFileReader> open(const QString &path, QString &error);
    ~MediaFileReader();
    MediaFileReader(const MediaFileReader &) = delete;
    MediaFileReader &operator=(const MediaFileReader &) = delete;

    // The next frame in presentation order; none at the end of the stream.
    std::optional<Frame> next();

private:
    class Impl;
    explicit MediaFileReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
