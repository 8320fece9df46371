/*
 * Gates each analytics event on the user's usage-data setting.
 */
#include "UsageEvents.h"

#include "UserSettings.h"

void UsageEvents::send(const QString &name, const std::optional<AnalyticsParameters> &parameters) {
    const UserSettings &settings = UserSettings::shared();
    // Falls back to true, the default registered when UserSettings is first created.
    if (!settings.userDefaults.boolForKey(settings.sendUsageDataKey))
        return;
    Analytics::logEvent(name, parameters);
}
