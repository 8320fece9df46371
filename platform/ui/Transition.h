#pragma once

#include <QWidget>

#include <functional>

namespace ui {

// Cross-dissolve animations. The changes take effect at once (so whoever reads the view sees the
// new state); only the picture fades from the old look to the new one.
class Transition {
public:
    // Applies `changes` to `view` and dissolves from a snapshot of its old look over `ms`.
    static void crossDissolve(QWidget *view, int ms, const std::function<void()> &changes);
    static void fadeIn(QWidget *view, int ms, std::function<void()> done);
    static void fadeOut(QWidget *view, int ms, std::function<void()> done);
};

} // namespace ui
