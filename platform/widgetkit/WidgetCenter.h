#pragma once

#include <QString>

// The app's side of the widgets: asks the widget host, a process of its own, to rebuild every
// widget from the stored data. The request travels over a local socket; with no host listening it
// is simply not delivered (a host reads the store when it starts anyway).
class WidgetCenter {
public:
    static WidgetCenter &shared();

    // Safe from any thread; never blocks for long.
    void reloadAllTimelines();

    // The socket the widget host listens on.
    static QString socketPath();

    // The line a reload request consists of.
    static constexpr const char *reloadMessage = "reload-all-timelines\n";
};
