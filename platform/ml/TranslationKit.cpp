#include "TranslationKit.h"

#include "OnDeviceTranslationKit.h"

#include <mutex>

namespace {

struct SharedKit {
    std::mutex mutex;
    std::shared_ptr<TranslationKit> kit;
};

SharedKit &sharedKit() {
    static SharedKit holder;
    return holder;
}

} // namespace

std::shared_ptr<TranslationKit> TranslationKit::shared() {
    SharedKit &holder = sharedKit();
    std::lock_guard lock(holder.mutex);
    if (!holder.kit)
        holder.kit = std::make_shared<OnDeviceTranslationKit>();
    return holder.kit;
}

void TranslationKit::setShared(std::shared_ptr<TranslationKit> kit) {
    SharedKit &holder = sharedKit();
    std::lock_guard lock(holder.mutex);
    holder.kit = std::move(kit);
}
