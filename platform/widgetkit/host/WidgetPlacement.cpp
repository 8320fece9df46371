#include "WidgetPlacement.h"

#include <QRegion>

#include <algorithm>
#include <cmath>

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

namespace {
// How far a rectangle lies from another: 0 when they touch or overlap.
double distance(const QRect &a, const QRect &b) {
    const int dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const int dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return std::hypot(double(dx), double(dy));
}

qint64 area(const QRect &rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}
} // namespace

QPoint visibleWidgetPlace(const QRect &saved, const std::vector<ScreenArea> &screens, int gap) {
    if (screens.empty())
        return saved.topLeft();
    QRegion shown;
    for (const ScreenArea &screen : screens)
        shown += screen.geometry;
    if (shown.intersected(saved) == QRegion(saved))
        return saved.topLeft();
    // The screen showing most of it, else the nearest.
    const auto best =
        std::min_element(screens.begin(), screens.end(), [&](const ScreenArea &a, const ScreenArea &b) {
            const qint64 seenA = area(a.geometry.intersected(saved)),
                         seenB = area(b.geometry.intersected(saved));
            if (seenA != seenB)
                return seenA > seenB;
            return distance(a.geometry, saved) < distance(b.geometry, saved);
        });
    const QRect room = best->available.adjusted(gap, gap, -gap, -gap);
    // Against the left and top edges when it is larger than the room.
    const int x = std::max(room.left(), std::min(saved.left(), room.right() + 1 - saved.width()));
    const int y = std::max(room.top(), std::min(saved.top(), room.bottom() + 1 - saved.height()));
    return {x, y};
}

} // namespace widgetkit
