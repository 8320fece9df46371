#include "WidgetPlacement.h"

#include <algorithm>

namespace widgetkit {

std::optional<QPoint> freeWidgetPlace(const QRect &screen, const std::vector<QRect> &placed, QSize size,
                                      int gap) {
    // A free place that is highest, then leftmost, has its top and its left edge against the
    // screen's margin or against a placed window's far side.
    std::vector<int> lefts{screen.left() + gap}, tops{screen.top() + gap};
    for (const QRect &window : placed) {
        lefts.push_back(window.right() + 1 + gap);
        tops.push_back(window.bottom() + 1 + gap);
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(tops.begin(), tops.end());
    const QRect room = screen.adjusted(gap, gap, -gap, -gap);
    for (const int top : tops)
        for (const int left : lefts) {
            const QRect candidate(QPoint(left, top), size);
            if (!room.contains(candidate))
                continue;
            const QRect kept = candidate.adjusted(-gap + 1, -gap + 1, gap - 1, gap - 1);
            if (std::none_of(placed.begin(), placed.end(),
                             [&](const QRect &window) { return window.intersects(kept); }))
                return candidate.topLeft();
        }
    return std::nullopt;
}

} // namespace widgetkit
