#pragma once

#include "Analytics.h"

#include <QString>

#include <optional>

// Every usage event of the app goes through here: it is sent only while the user allows usage
// data ("SEND_USAGE_DATA", read anew for each event).
class UsageEvents {
public:
    static void send(const QString &name,
                     const std::optional<AnalyticsParameters> &parameters = std::nullopt);
};
