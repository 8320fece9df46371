#include "FrameSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

FrameSummary::FrameSummary(const QImage &image) : gray(image.convertToFormat(QImage::Format_Grayscale8)) {
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        std::int64_t sum = 0;
        for (int x = 0; x < gray.width(); ++x)
            sum += line[x];
        total += sum;
    }
}

bool FrameSummary::showsSameAs(const FrameSummary &other) const {
    return largestChange(other) <= double(kMaxLocalChange);
}

double FrameSummary::largestChange(const FrameSummary &other) const {
    if (gray.size() != other.gray.size() || gray.isNull())
        return std::numeric_limits<double>::infinity();
    const int width = gray.width();
    const int height = gray.height();
    // A camera's exposure moves every pixel alike; that changes no reading.
    const auto brighter = int(std::lround(double(total - other.total) / (double(width) * double(height))));
    // The squared differences of two rows at a time; a window is two neighbours in each. A frame
    // one pixel wide or high takes its one pixel twice.
    std::vector<std::int32_t> above(static_cast<size_t>(width));
    std::vector<std::int32_t> row(static_cast<size_t>(width));
    const auto squares = [&](int y, std::vector<std::int32_t> &out) {
        const uchar *mine = gray.constScanLine(y);
        const uchar *theirs = other.gray.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::int32_t difference = std::int32_t(mine[x]) - std::int32_t(theirs[x]) - brighter;
            out[size_t(x)] = difference * difference;
        }
    };
    std::int32_t largest = 0;
    squares(0, above);
    for (int y = std::min(1, height - 1); y < height; ++y) {
        squares(y, row);
        for (int x = 0; x < width; ++x) {
            const size_t left = size_t(x), right = size_t(std::min(x + 1, width - 1));
            largest = std::max(largest, above[left] + above[right] + row[left] + row[right]);
        }
        std::swap(above, row);
    }
    return double(largest);
}
