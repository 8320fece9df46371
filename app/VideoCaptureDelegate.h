#pragma once

#include "MediaTime.h"
#include "PixelBuffer.h"

#include <optional>

class VideoCapture;

// Receives the frames the camera wrapper keeps, on its camera queue.
class VideoCaptureDelegate {
public:
    virtual ~VideoCaptureDelegate() = default;
    virtual void didOutputFrame(VideoCapture &capture, const std::optional<PixelBuffer> &frame,
                                const MediaTime &timestamp) = 0;
};
