/*
 * Asks the X server, screen by screen, whether a compositing manager holds that screen's
 * selection. Without an X11 connection it answers true at once.
 */
#include "DesktopCompositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace widgetkit {

bool DesktopCompositor::isRunning() {
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        // With only_if_exists set to 1 the atom is looked up without being created, so the check
        // leaves no new atoms on the server. For screen 0 the name is _NET_WM_CM_S0.
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, name.size(), name.c_str()),
                                  nullptr),
            &std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue; // never interned: nobody has owned it
        // xcb replies are malloc'd, hence std::free as the deleter for both.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                          nullptr),
            &std::free);
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

} // namespace widgetkit
