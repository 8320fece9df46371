#pragma once

#include <QColor>

// The product's blue: the launch screen's, the bar over pushed screens and the crop frame's. The
// layouts' style sheets write it as rgb(63, 133, 244).
inline QColor brandColor(float alpha = 1.0f) { return QColor::fromRgbF(63 / 255.0f, 133 / 255.0f, 244 / 255.0f, alpha); }
