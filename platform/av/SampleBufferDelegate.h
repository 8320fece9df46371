#pragma once

#include "SampleBuffer.h"

class VideoDataOutput;

// Receives a video output's frames, on the dispatch queue given with the delegate.
class SampleBufferDelegate {
public:
    virtual ~SampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(VideoDataOutput &output,
                                                    const SampleBuffer &sampleBuffer) = 0;
    // A frame the output discarded because the delegate was still busy with an earlier one.
    virtual void captureOutputDidDropSampleBuffer(VideoDataOutput &output,
                                                  const SampleBuffer &sampleBuffer) = 0;
};
