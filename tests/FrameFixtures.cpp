/*
 * Builds test frames with Qt's painter: a page is printed in a font chosen by its x-height, then
 * copies of a frame are changed by noise, by a shift, or by one word pasted over another.
 * `wordFrames` flattens a recognition result into its element frames in block, line, element
 * order.
 */
#include "FrameFixtures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace FrameFixtures {

QFont printFont(const QString &family, int xHeight) {
    QFont font(family);
    double nearest = std::numeric_limits<double>::infinity();
    // Tries each pixel size from 4 up to below eight times the x-height, so an x-height of 10
    // tries sizes 4 to 79. With an x-height of 2 or less the loop never runs and the family's
    // default font is returned.
    for (int pixels = 4; pixels < 8 * xHeight; ++pixels) {
        QFont candidate(family);
        candidate.setPixelSize(pixels);
        const double off = std::abs(QFontMetricsF(candidate).xHeight() - xHeight);
        // The strict comparison keeps the smaller size when two sizes are equally close.
        if (off < nearest) {
            nearest = off;
            font = candidate;
        }
    }
    return font;
}

QImage printedPage(const QStringList &lines, const QString &family, int xHeight, int ink, int paper) {
    const QFont font = printFont(family, xHeight);
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(qRgb(paper, paper, paper));
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(QColor(ink, ink, ink));
    const QFontMetricsF metrics(font);
    // The first baseline sits one ascent below y 16, so the tallest letters of the top line begin
    // near y 16.
    QPointF origin(24, 16 + metrics.ascent());
    for (const QString &line : lines) {
        painter.drawText(origin, line);
        origin.ry() += metrics.lineSpacing();
    }
    return page;
}

QImage withNoise(const QImage &image, unsigned seed, double sigma) {
    QImage noisy = image.convertToFormat(QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, sigma);
    const auto add = [](int value, int delta) { return std::clamp(value + delta, 0, 255); };
    for (int y = 0; y < noisy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // One rounded delta per pixel is added to all three channels, so a grey pixel stays
            // grey; each channel is clamped to 0..255. The same seed always gives the same noise.
            const int delta = int(std::lround(noise(random)));
            line[x] =
                qRgb(add(qRed(line[x]), delta), add(qGreen(line[x]), delta), add(qBlue(line[x]), delta));
        }
    }
    return noisy;
}

QImage moved(const QImage &image, QPoint by) {
    // The result starts as the whole picture, so the strip the shift uncovers keeps its old
    // pixels.
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&result);
    painter.drawImage(by, image);
    return result;
}

QImage withWordReplaced(const QImage &image, const QRectF &target, const QRectF &source) {
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&result);
    // The word is wiped with the paper just above it, and the other put in its place at its own
    // size, on the same middle line.
    const QRect wiped = target.toAlignedRect();
    // The fill colour is sampled two pixels above the target's top-left corner, clamped to row 0.
    painter.fillRect(wiped, result.pixelColor(wiped.left(), std::max(0, wiped.top() - 2)));
    QRectF placed = source;
    // Example: a target at y 50 and 40 high has its centre at 70; a source 30 high is placed with
    // its top at 70 - 15 = 55.
    placed.moveTopLeft(QPointF(target.left(), target.center().y() - source.height() / 2));
    // The word is read from the unchanged input, so the wipe cannot erase a source that overlaps
    // the target.
    painter.drawImage(placed, image, source);
    return result;
}

QList<QRectF> wordFrames(const RecognizedText &text) {
    QList<QRectF> frames;
    for (const RecognizedText::Block &block : text.blocks)
        for (const RecognizedText::Line &line : block.lines)
            for (const RecognizedText::Element &element : line.elements)
                frames.append(element.frame);
    return frames;
}

} // namespace FrameFixtures
