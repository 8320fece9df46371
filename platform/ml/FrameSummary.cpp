#include "FrameSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

FrameSummary::FrameSummary(const QImage &image) : size(image.size()) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int columns = (gray.width() + kCell - 1) / kCell;
    const int rows = (gray.height() + kCell - 1) / kCell;
    std::vector<std::uint32_t> sums(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        std::uint32_t *row = sums.data() + size_t(y / kCell) * size_t(columns);
        for (int x = 0; x < gray.width(); ++x)
            row[x / kCell] += line[x];
    }
    means.resize(sums.size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Cells at the right and bottom edges may be cut short.
            const int pixels = (std::min(gray.width(), (column + 1) * kCell) - column * kCell) *
                               (std::min(gray.height(), (row + 1) * kCell) - row * kCell);
            const size_t cell = size_t(row) * size_t(columns) + size_t(column);
            means[cell] = float(sums[cell]) / float(pixels);
        }
}

bool FrameSummary::showsSameAs(const FrameSummary &other) const {
    return largestDifference(other) <= kMaxCellDifference;
}

double FrameSummary::largestDifference(const FrameSummary &other) const {
    if (size != other.size || size.isEmpty())
        return std::numeric_limits<double>::infinity();
    float largest = 0;
    for (size_t cell = 0; cell < means.size(); ++cell)
        largest = std::max(largest, std::abs(means[cell] - other.means[cell]));
    return double(largest);
}
