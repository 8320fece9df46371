#pragma once

#include "SampleBuffer.h"

#include <QString>

#include <optional>
#include <stop_token>

// An opened camera, read by a capture session's thread. Frames are PixelBuffer::kWidth x kHeight.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Blocks until the next frame. Answers none when `stop` was requested, or when the camera
    // failed or went away, with `error` saying why.
    virtual std::optional<SampleBuffer> read(std::stop_token stop, QString &error) = 0;
    // True when the next frame should wait until every output has finished with this one
    // (a file read as fast as it is consumed).
    virtual bool waitsForConsumer() const { return false; }
};
