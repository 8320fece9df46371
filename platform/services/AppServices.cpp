/*
 * Sets up crash reports, the analytics log and remote configuration, once per process.
 */
#include "AppServices.h"

#include "Analytics.h"
#include "CrashReports.h"
#include "RemoteConfig.h"

#include <atomic>

namespace {
std::atomic<bool> configured{false};
}

void AppServices::configure() {
    // The atomic exchange lets only the first caller proceed.
    if (configured.exchange(true))
        return;
    CrashReports::install();
    Analytics::start();
    RemoteConfig::remoteConfig();
}

bool AppServices::isConfigured() {
    return configured.load();
}
