/*
 * Binds the settings to the standard preference store and registers their defaults.
 */
#include "UserSettings.h"

// Usage data defaults to on and speech speed to 1.0; the other three keys get no default.
UserSettings::UserSettings() : userDefaults(Preferences::standard()) {
    userDefaults.registerDefaults({
        {sendUsageDataKey, PreferenceValue(true)},
        {speechSpeedKey, PreferenceValue(1.0)},
    });
}

UserSettings &UserSettings::shared() {
    // Function-local static, so the defaults are registered once, on first use.
    static UserSettings instance;
    return instance;
}
