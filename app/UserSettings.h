#pragma once

#include "Preferences.h"

#include <QString>

// The user's settings in the standard store. Creating the shared instance registers the two
// defaults, so every reader goes through it.
class UserSettings {
public:
    static UserSettings &shared();

    Preferences &userDefaults;
    const QString sendUsageDataKey = QStringLiteral("SEND_USAGE_DATA");
    const QString successAchievedKey = QStringLiteral("SUCCESS_ACHIEVED");
    const QString lastLanguageCodeKey = QStringLiteral("LAST_LANGUAGE_CODE");
    const QString speechSpeedKey = QStringLiteral("SPEECH_SPEED");
    const QString didShowOnboardingKey = QStringLiteral("DID_SHOW_ONBOARDING");

private:
    UserSettings();
};
