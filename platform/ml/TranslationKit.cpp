/*
 * Creates the kit once, an OnDeviceTranslationKit; every caller shares that pointer.
 */
#include "TranslationKit.h"

#include "OnDeviceTranslationKit.h"

std::shared_ptr<TranslationKit> TranslationKit::shared() {
    static const std::shared_ptr<TranslationKit> kit = std::make_shared<OnDeviceTranslationKit>();
    return kit;
}
