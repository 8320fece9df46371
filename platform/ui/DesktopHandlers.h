#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace ui {

// Which program the desktop opens links of a scheme with ("mailto", "https"), as xdg-mime says.
class DesktopHandlers {
public:
    // How long the desktop is given to answer: a loaded desktop takes seconds.
    static constexpr std::chrono::milliseconds lookupLimit{3000};

    // Asks off the main thread; `answer` hears on the main queue whether a program may take the
    // link: false only when the desktop answered that it has none (and, for web links, no
    // fallback browser is there). A look-up that fails or does not answer within `limit` says
    // nothing either way: the caller then tries to open the link.
    static void find(const QString &scheme, std::function<void(bool mayOpen)> answer,
                     std::chrono::milliseconds limit = lookupLimit);
    // The desktop's program for the scheme (its desktop file's name), empty when the desktop
    // answered that it has none; no value when it did not answer (xdg-mime missing, failing or
    // slower than `limit`). Blocks for up to `limit`: never on the main thread.
    static std::optional<QString> handlerFor(const QString &scheme,
                                             std::chrono::milliseconds limit = lookupLimit);
};

} // namespace ui
