#pragma once

namespace ui {

// Keeps focused text fields above an on-screen keyboard, with a toolbar over it. A desktop
// keyboard covers nothing, so there is nothing to do: the switches are kept as settings.
class KeyboardManager {
public:
    static KeyboardManager &shared();

    bool enable = false;
    bool enableAutoToolbar = false;
};

} // namespace ui
