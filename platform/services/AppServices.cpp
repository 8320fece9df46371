#include "AppServices.h"

#include "Analytics.h"

#include <atomic>

namespace {
std::atomic<bool> configured{false};
}

void AppServices::configure() {
    if (configured.exchange(true))
        return;
    Analytics::start();
}

bool AppServices::isConfigured() { return configured.load(); }
