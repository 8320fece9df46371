#pragma once

#include <QString>

#include <functional>

namespace ui {

// Which program the desktop opens links of a scheme with ("mailto", "https"), as xdg-mime says.
class DesktopHandlers {
public:
    // Asks off the main thread (the desktop may take seconds to answer); `answer` hears on the main
    // queue whether the desktop names a program, or for web links has a fallback browser.
    static void find(const QString &scheme, std::function<void(bool found)> answer);
    // The desktop's program for the scheme (its desktop file's name), empty for none. Blocks for
    // up to a few seconds: never on the main thread.
    static QString handlerFor(const QString &scheme);
};

} // namespace ui
