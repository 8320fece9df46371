#include "ShadowPainter.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace widgetkit {

namespace {

// One box-blur pass over one row or column of 8-bit coverage, `stride` bytes between samples.
void boxBlurLine(uchar *data, int count, int stride, int radius, std::vector<uchar> &scratch) {
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        if (i >= 0 && i < count)
            sum += scratch[size_t(i)];
    for (int i = 0; i < count; ++i) {
        data[i * stride] = uchar(sum / window);
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        if (leaving >= 0)
            sum -= scratch[size_t(leaving)];
        if (entering < count)
            sum += scratch[size_t(entering)];
    }
}

void blur(QImage &coverage, double sigma) {
    // Three box passes of this half-width approximate a Gaussian of the given deviation.
    const int radius = int(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0 - 0.5));
    if (radius < 1)
        return;
    std::vector<uchar> scratch;
    const int width = coverage.width();
    const int height = coverage.height();
    const int stride = int(coverage.bytesPerLine());
    uchar *bits = coverage.bits();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxBlurLine(bits + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            boxBlurLine(bits + x, height, stride, radius, scratch);
    }
}

} // namespace

void ShadowPainter::paint(QPainter &painter, const QRectF &bounds, const Shadow &shadow,
                          const std::function<void(QPainter &)> &drawContent) {
    if (shadow.color.alpha() == 0 || bounds.isEmpty())
        return;
    // The layer has the pixels of the target, so the blur is measured in device pixels.
    const double scale = std::max(0.01, std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12()));
    const double margin = std::ceil(shadow.radius * 1.5) + 1;
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));

    QImage coverage(pixels, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter layer(&coverage);
        layer.setRenderHints(painter.renderHints());
        layer.scale(scale, scale);
        layer.translate(-area.topLeft());
        drawContent(layer);
    }
    blur(coverage, shadow.radius / 2.0 * scale);

    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow.color);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, coverage);
    }
    tinted.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft() + QPointF(shadow.x, shadow.y), tinted);
}

} // namespace widgetkit
