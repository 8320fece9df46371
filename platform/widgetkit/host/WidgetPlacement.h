#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace widgetkit {

// Where a new widget of `size` goes on `screen` (available geometry) so that it covers none of
// the `placed` windows, keeping `gap` from each and from the screen's edges: the highest such
// place, then the leftmost. None when the screen has no room left.
std::optional<QPoint> freeWidgetPlace(const QRect &screen, const std::vector<QRect> &placed, QSize size,
                                      int gap);

// A screen: all of it, and the part that panels leave free.
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// Where a widget saved at `saved` is shown on `screens`: where it was when it lies wholly on them;
// else moved the least onto the screen that shows most of it (the nearest when none shows any
// of it, as when its monitor was unplugged), within that screen's available area and `gap` from
// its edges. Where it was when no screen is known.
QPoint visibleWidgetPlace(const QRect &saved, const std::vector<ScreenArea> &screens, int gap);

} // namespace widgetkit
