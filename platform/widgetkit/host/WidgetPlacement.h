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

} // namespace widgetkit
