#pragma once

#include "RemoteConfig.h"
#include "ScenarioParameter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

// The app's access to the remote values: one fetch and activation per launch, typed lookups with
// a default given at each lookup, and a console dump of the active values. No defaults are
// registered with the client: a key that the source does not deliver gives the caller's default.
class RemoteSettings {
public:
    // Made on first use, from any thread, over the process's remote-configuration client.
    static RemoteSettings &shared();

    // Over a client of the caller's choosing; the app uses shared().
    explicit RemoteSettings(RemoteConfig &remoteConfig);

    // Fetches (values at most an hour old come from the client's cache), activates what was
    // fetched, writes the outcome to the console and then calls the completion, exactly once.
    // Returns at once; the outcome and the completion run on the client's callback thread.
    void fetch(std::function<void()> completion);

    // The remote value of the key read as T, or the parameter's default. T is text (QString),
    // Boolean ("true" or "1", "false" or "0", in any case, nothing trimmed) or a signed 64-bit
    // integer (an optional sign and ASCII digits, the whole text, within range); for every other
    // type the result is always the default.
    template <typename T> T value(const ScenarioParameter<T> &parameter) const;

    // Every active key with its value, to the console.
    void printAllConfigs() const;

    static constexpr qint64 expirationDuration = 3600;

private:
    static std::optional<bool> booleanValue(const QString &text);
    static std::optional<std::int64_t> integerValue(const QString &text);

    RemoteConfig &remoteConfig;
};

template <typename T> T RemoteSettings::value(const ScenarioParameter<T> &parameter) const {
    const QString text = remoteConfig.configValue(parameter.key);
    if (text.isEmpty())
        return parameter.defaultValue;
    if constexpr (std::is_same_v<T, QString>) {
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return booleanValue(text).value_or(parameter.defaultValue);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == sizeof(std::int64_t)) {
        if (const std::optional<std::int64_t> number = integerValue(text))
            return T(*number);
        return parameter.defaultValue;
    } else {
        return parameter.defaultValue;
    }
}
