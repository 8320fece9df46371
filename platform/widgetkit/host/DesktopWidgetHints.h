#pragma once

class QWidget;

namespace widgetkit {

// What the desktop is told about a widget's window so that it treats it as desktop widgets are
// treated: listed in no taskbar and no pager, and shown on every workspace.
class DesktopWidgetHints {
public:
    // On X11, adds skip-taskbar and skip-pager to the window's _NET_WM_STATE and sets its
    // _NET_WM_DESKTOP to all desktops, before it is first shown; Qt keeps these when it adds its
    // own states. Elsewhere nothing: Qt has no flag for them.
    static void apply(QWidget &window);
};

} // namespace widgetkit
