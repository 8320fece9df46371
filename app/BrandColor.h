#pragma once

#include <QColor>

class QWidget;

// The product's blue: the launch screen's, the bar over pushed screens, the crop frame's and the
// main buttons'. Defined here alone.
inline QColor brandColor(float alpha = 1.0f) {
    return QColor::fromRgbF(63 / 255.0f, 133 / 255.0f, 244 / 255.0f, alpha);
}

// The layouts' style sheets name the colour as the code does: `brandColor`, or `brandColor(0.4)`
// for a translucent one. Puts the colour in for `view` and every widget in it; screens call this
// once their layout is set up.
void applyBrandColor(QWidget &view);
