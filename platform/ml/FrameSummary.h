#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

// A frame's grey levels, to tell whether another frame could read differently. Two frames differ
// where some 2x2 pixels changed by more than a camera's noise would change them: the sum of their
// squared grey differences, once the frames' difference in overall brightness (the camera's
// exposure) is taken out, is above kMaxLocalChange. A window this small keeps the ink of one
// changed character at the smallest print read (an x-height of 5 pixels) from being averaged away
// with the paper around it, and four pixels together stand out of the noise where one pixel alone
// would not.
class FrameSummary {
public:
    // The largest sum of squared grey differences (0-255 levels) over 2x2 pixels that two frames of
    // one scene show. Fresh Gaussian noise of sigma 6 on both frames gives each pixel a difference
    // of sigma 8.5, so a window's sum is 72 times a chi-square of 4 degrees: 4800 is 67 times 72,
    // met by one window in 10^13, which is once in 10^7 frames of 640x480 (measured on the test
    // pages: at most 3,200). One character changed at an x-height of 5 pixels gives 11,000 or more,
    // a page moved by one pixel 38,000 or more (ink 120 levels under the paper).
    static constexpr std::int32_t kMaxLocalChange = 4800;

    explicit FrameSummary(const QImage &image);

    // The same size, and no 2x2 pixels changed by more than kMaxLocalChange.
    bool showsSameAs(const FrameSummary &other) const;
    // The largest sum of squared grey differences over 2x2 pixels, the difference in overall
    // brightness taken out; infinite for frames of different sizes.
    double largestChange(const FrameSummary &other) const;

private:
    QImage gray;
    std::int64_t total = 0; // of every pixel's grey level
};
