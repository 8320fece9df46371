#include "ShadowPainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace widgetkit {

namespace {

// A sum of `window` samples scaled back to one sample, times an opacity out of 255, by a
// multiplication (a division per pixel would dominate the blur). Exact for a uniform window.
struct Average {
    explicit Average(int window, unsigned opacity = 255)
        : factor(((1u << 16) * opacity + 255u * unsigned(window) - 1) / (255u * unsigned(window))) {}
    uchar operator()(int sum) const { return uchar((unsigned(sum) * factor) >> 16); }
    unsigned factor;
};

bool sameRow(const uchar *a, const uchar *b, int width) {
    return std::memcmp(a, b, size_t(width)) == 0;
}

// One box-blur pass along each row: a sliding sum over 2 * radius + 1 samples. A row equal to the
// one above it (most rows of a filled shape) takes that row's result.
void blurRows(uchar *bits, int width, int height, qsizetype stride, int radius, std::vector<uchar> &line,
              std::vector<uchar> &previous) {
    const Average average(2 * radius + 1);
    line.resize(size_t(width));
    previous.resize(size_t(width));
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + y * stride;
        if (y > 0 && sameRow(row, previous.data(), width)) {
            std::copy(row - stride, row - stride + width, row);
            continue;
        }
        std::copy(row, row + width, line.begin());
        int sum = 0;
        for (int x = 0; x <= radius && x < width; ++x)
            sum += line[size_t(x)];
        for (int x = 0; x < width; ++x) {
            row[x] = average(sum);
            if (x - radius >= 0)
                sum -= line[size_t(x - radius)];
            if (x + radius + 1 < width)
                sum += line[size_t(x) + size_t(radius) + 1];
        }
        std::swap(line, previous);
    }
}

// The same along each column, a whole row at a time so that memory is read in order. A row whose
// whole window holds equal rows keeps its values (scaled by the opacity).
void blurColumns(uchar *bits, int width, int height, qsizetype stride, int radius, unsigned opacity,
                 std::vector<uchar> &copy, std::vector<int> &sums) {
    const Average average(2 * radius + 1, opacity);
    copy.assign(bits, bits + stride * height);
    const auto input = [&](int y) { return copy.data() + y * stride; };
    // equalAbove[y]: how many of rows 1..y equal the row above them.
    std::vector<int> equalAbove(size_t(height) + 1, 0);
    for (int y = 1; y < height; ++y)
        equalAbove[size_t(y) + 1] = equalAbove[size_t(y)] + (sameRow(input(y), input(y - 1), width) ? 1 : 0);
    uchar scaled[256];
    for (int v = 0; v < 256; ++v)
        scaled[v] = average(v * (2 * radius + 1));

    const auto addRow = [&](int y, int sign) {
        if (y < 0 || y >= height)
            return;
        const uchar *row = input(y);
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += sign * row[x];
    };
    std::optional<int> summed; // the row whose window `sums` holds
    for (int y = 0; y < height; ++y) {
        uchar *row = bits + y * stride;
        const bool uniform =
            y - radius >= 0 && y + radius < height &&
            equalAbove[size_t(y + radius) + 1] - equalAbove[size_t(y - radius) + 1] == 2 * radius;
        if (uniform) {
            if (opacity != 255)
                for (int x = 0; x < width; ++x)
                    row[x] = scaled[row[x]];
            continue;
        }
        if (summed != y - 1) { // nothing summed yet, or rows skipped since
            sums.assign(size_t(width), 0);
            for (int k = y - radius; k <= y + radius; ++k)
                addRow(k, 1);
        } else {
            addRow(y - radius - 1, -1);
            addRow(y + radius, 1);
        }
        summed = y;
        for (int x = 0; x < width; ++x)
            row[x] = average(sums[size_t(x)]);
    }
}

// The buffers of one shadow, kept by each thread from one drawing to the next: fresh buffers of
// this size cost a page fault per page every time, more than the blur itself.
struct Buffers {
    QImage coverage;
    std::vector<uchar> copy;
    std::vector<uchar> previous;
    std::vector<int> sums;

    // An image of this size and format, reusing the one held when it fits.
    static QImage &sized(QImage &image, QSize size, QImage::Format format) {
        if (image.size() != size || image.format() != format)
            image = QImage(size, format);
        return image;
    }
};

// A shadow made lately: the coverage it was made from, how it was blurred and tinted, and the
// result. The entries of a widget cast the same shadow at every draw, and blurring is most of the
// cost of drawing one.
struct MadeShadow {
    QImage coverage;
    double sigma = 0;
    QRgb color = 0;
    QImage tinted;
};

// Per thread, the most recent first: a few sizes and styles at once (the widgets of one host).
constexpr size_t kMadeShadows = 4;

// Blurs the coverage and scales it by the opacity (out of 255).
void blur(QImage &coverage, double sigma, unsigned opacity, Buffers &buffers) {
    // Three box passes of this half-width approximate a Gaussian of the given deviation; a
    // half-width of 0 leaves the coverage as it is.
    const int radius = std::max(0, int(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0 - 0.5)));
    const int passes = radius > 0 ? 3 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        if (radius > 0)
            blurRows(coverage.bits(), coverage.width(), coverage.height(), coverage.bytesPerLine(), radius,
                     buffers.copy, buffers.previous);
        blurColumns(coverage.bits(), coverage.width(), coverage.height(), coverage.bytesPerLine(), radius,
                    pass == passes ? opacity : 255u, buffers.copy, buffers.sums);
    }
}

} // namespace

void ShadowPainter::paint(QPainter &painter, const QRectF &bounds, const Shadow &shadow,
                          const std::function<void(QPainter &)> &drawContent) {
    if (shadow.color.alpha() == 0 || bounds.isEmpty())
        return;
    // The layer covers the target's own pixels, so the blur is measured in device pixels and the
    // shadow is put back without any resampling.
    const QTransform device = painter.deviceTransform();
    const double scale = std::max(0.01, std::hypot(device.m11(), device.m12()));
    const double margin = std::ceil(shadow.radius * 1.5) + 1;
    const QRect pixels = device.mapRect(bounds.adjusted(-margin, -margin, margin, margin)).toAlignedRect();

    // A shadow inside the content of another gets buffers of its own.
    thread_local Buffers kept;
    thread_local bool inUse = false;
    Buffers fresh;
    Buffers &buffers = inUse ? fresh : kept;
    const bool outermost = !inUse;
    inUse = true;

    QImage &coverage = Buffers::sized(buffers.coverage, pixels.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter layer(&coverage);
        layer.setRenderHints(painter.renderHints());
        layer.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        drawContent(layer);
    }
    if (outermost)
        inUse = false;

    // The same coverage blurred and tinted alike gives the same pixels: made once, drawn again.
    thread_local std::deque<MadeShadow> made;
    const double sigma = shadow.radius / 2.0 * scale;
    const QRgb color = shadow.color.rgba();
    auto found = std::find_if(made.begin(), made.end(), [&](const MadeShadow &entry) {
        return entry.sigma == sigma && entry.color == color && entry.coverage == coverage;
    });
    if (found == made.end()) {
        MadeShadow entry{coverage.copy(), sigma, color,
                         QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied)};
        blur(coverage, sigma, unsigned(shadow.color.alpha()), buffers);
        // The shadow's own pixels, premultiplied, so that drawing it is a plain blend (Qt would convert
        // a coverage image first, on worker threads).
        QRgb tint[256];
        for (int a = 0; a < 256; ++a)
            tint[a] = qPremultiply(qRgba(shadow.color.red(), shadow.color.green(), shadow.color.blue(), a));
        for (int y = 0; y < entry.tinted.height(); ++y) {
            const uchar *from = coverage.constScanLine(y);
            auto *to = reinterpret_cast<QRgb *>(entry.tinted.scanLine(y));
            for (int x = 0; x < entry.tinted.width(); ++x)
                to[x] = tint[from[x]];
        }
        if (made.size() == kMadeShadows)
            made.pop_back();
        made.push_front(std::move(entry));
    } else if (found != made.begin()) {
        std::rotate(made.begin(), found, found + 1);
    }
    const QImage &tinted = made.front().tinted;
    const QPoint offset = QPointF(shadow.x * scale, shadow.y * scale).toPoint();
    painter.save();
    // Device pixels: the world transform undoes the scale the device itself adds.
    const qreal deviceRatio = painter.device()->devicePixelRatio();
    painter.setTransform(QTransform::fromScale(1 / deviceRatio, 1 / deviceRatio));
    painter.drawImage(pixels.topLeft() + offset, tinted);
    painter.restore();
}

} // namespace widgetkit
