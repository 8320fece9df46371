#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace widgetkit {

// The version of the widget platform the host stands in for. Views choose between older and newer
// ways of drawing by it. The host's setting "platformVersion" (17.0 unless changed) reaches the
// plug-in, which has code of its own, through the process environment.
struct PlatformVersion {
    int majorVersion = 17;
    int minorVersion = 0;
    int patchVersion = 0;

    static constexpr const char *environmentVariable = "LUMQUIST_WIDGET_PLATFORM_VERSION";

    // The running version: the environment's, or 17.0 when it holds none or one that does not read.
    // A host process stands in for one platform, so it has one running version; it is kept in the
    // environment because that is what the plug-in, with code of its own, reads when it loads.
    static PlatformVersion running();
    // Sets this process's version (the host does so once at start, from its setting).
    static void setRunning(const PlatformVersion &version);

    // "17", "16.4", "17.0.1"; none for anything else.
    static std::optional<PlatformVersion> fromString(const QString &text);
    QString toString() const;

    bool isAtLeast(const PlatformVersion &other) const { return *this >= other; }

    friend auto operator<=>(const PlatformVersion &, const PlatformVersion &) = default;
};

} // namespace widgetkit
