#pragma once

namespace widgetkit {

// Whether the desktop composites windows, so that a window's transparent parts show what lies
// below. Without a compositor they show black, and a window with rounded corners is cut to its
// shape instead.
class DesktopCompositor {
public:
    // On X11, whether any screen's compositing manager selection has an owner. Elsewhere (Wayland,
    // which always composites; no display at all) true.
    static bool isRunning();
};

} // namespace widgetkit
