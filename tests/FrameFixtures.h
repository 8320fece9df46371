#pragma once

#include "RecognizedText.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QStringList>

// Camera frames made from a picture of a page: the same page under fresh sensor noise, moved, or
// with one word replaced; and pages printed small, as a page held at reading distance shows.
namespace FrameFixtures {

// The font of `family` whose x-height comes nearest `xHeight` pixels.
QFont printFont(const QString &family, int xHeight);
// A 640x480 page of the given lines in `family` with an x-height of `xHeight` pixels, grey ink on
// grey paper. Needs a QGuiApplication for its fonts.
QImage printedPage(const QStringList &lines, const QString &family, int xHeight, int ink = 30,
                   int paper = 225);

// Gaussian noise of the given standard deviation in grey levels, the same on each channel, drawn
// afresh for each seed.
QImage withNoise(const QImage &image, unsigned seed, double sigma = 6);
// The picture moved by `by` pixels; the strip it uncovers keeps what was there.
QImage moved(const QImage &image, QPoint by);
// The word framed by `target` replaced by the one framed by `source`.
QImage withWordReplaced(const QImage &image, const QRectF &target, const QRectF &source);
// Every word's frame, in reading order.
QList<QRectF> wordFrames(const RecognizedText &text);

} // namespace FrameFixtures
