#pragma once

#include "RemoteSettings.h"

#include <QString>

#include <concepts>

// A remote on/off switch, described by a type that derives from FeatureToggle<itself> and has three
// static members: key (text, the key of the remote value), defaultValue (Boolean, the state when
// the remote value is empty or not a Boolean) and description (text, what the switch is for; for
// people only: nothing reads it). Every such type gets isEnabled().
//
//   struct LargeCaptureButton : FeatureToggle<LargeCaptureButton> {
//       static inline const QString key = QStringLiteral("large_capture_button");
//       static constexpr bool defaultValue = false;
//       static inline const QString description = QStringLiteral("A capture button twice the size");
//   };
//   if (LargeCaptureButton::isEnabled()) …
template <typename Self> struct FeatureToggle {
    // The remote value of key read as a Boolean, or defaultValue. Synchronous, from any thread.
    static bool isEnabled();
};

template <typename Self> bool FeatureToggle<Self>::isEnabled() {
    static_assert(
        requires {
            { Self::key } -> std::convertible_to<QString>;
            { Self::defaultValue } -> std::convertible_to<bool>;
            { Self::description } -> std::convertible_to<QString>;
        },
        "a feature toggle needs the static members key (text), defaultValue (bool) and description (text)");
    return RemoteSettings::shared().value(
        ScenarioParameter<bool>(QString(Self::key), bool(Self::defaultValue)));
}
