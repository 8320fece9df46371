#pragma once

#include <QColor>

namespace ui {

// How a navigation bar looks. The blur has no counterpart on a desktop; the bar is drawn in its
// translucent background colour.
struct NavigationBarAppearance {
    QColor backgroundColor = QColor(247, 247, 247);
    QColor shadowColor = QColor(0, 0, 0, 77);
    QColor titleColor = Qt::black;
    bool blurredBackground = false;

    friend bool operator==(const NavigationBarAppearance &, const NavigationBarAppearance &) = default;
};

} // namespace ui
