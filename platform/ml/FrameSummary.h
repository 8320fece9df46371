#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// A small likeness of a frame: the mean grey level of each cell of kCell x kCell pixels. A camera's
// noise averages out inside a cell, while a moved page or a changed word changes the cells it
// covers; a mean over the whole frame would miss one word.
class FrameSummary {
public:
    static constexpr int kCell = 16;
    // The largest difference of a cell's mean grey level (0-255) that two frames of one scene
    // show, chosen by measurement on the test pages: fresh Gaussian noise of sigma 6 moved a cell by
    // at most 3.4 levels (2.3 on a camera's picture; a pure white page clips the noise), a page moved
    // by 3 pixels or any one word replaced moved some cell by 8.3 or more.
    static constexpr double kMaxCellDifference = 5.0;

    explicit FrameSummary(const QImage &image);

    // The same size, and no cell further than kMaxCellDifference from its counterpart.
    bool showsSameAs(const FrameSummary &other) const;
    // The largest difference of a cell's mean grey level; infinite for frames of different sizes.
    double largestDifference(const FrameSummary &other) const;

private:
    QSize size;
    std::vector<float> means; // row by row
};
