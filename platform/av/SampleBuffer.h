#pragma once

#include "MediaTime.h"
#include "PixelBuffer.h"

#include <optional>

// What a video output hands its delegate: a frame's presentation time and, usually, its picture.
struct SampleBuffer {
    MediaTime presentationTimeStamp;
    std::optional<PixelBuffer> imageBuffer;
};
