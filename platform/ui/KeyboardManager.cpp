/*
 * The shared instance is a function-local static, created on first call.
 */
#include "KeyboardManager.h"

namespace ui {

KeyboardManager &KeyboardManager::shared() {
    static KeyboardManager manager;
    return manager;
}

} // namespace ui
