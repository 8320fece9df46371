#pragma once

#include "UserActivity.h"

#include <QDataStream>

#include <optional>

// The answer to an intent. A subclass adds its code; the base keeps the user activity.
class IntentResponse {
public:
    IntentResponse() = default;
    // Restores what encode wrote of the base (the user activity).
    explicit IntentResponse(QDataStream &archive);
    virtual ~IntentResponse() = default;
    IntentResponse(const IntentResponse &) = default;
    IntentResponse &operator=(const IntentResponse &) = default;

    void encode(QDataStream &archive) const;

    std::optional<UserActivity> userActivity;
};
