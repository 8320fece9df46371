#pragma once

#include "IntentResponse.h"
#include "MarginStyleIntentResponseCode.h"

// The answer to a margin-style intent. The code is not archived: a restored response reads 0.
class MarginStyleIntentResponse : public IntentResponse {
public:
    static constexpr const char *runtimeName = "MarginStyleIntentResponse";

    MarginStyleIntentResponse() = default;
    MarginStyleIntentResponse(MarginStyleIntentResponseCode code, std::optional<UserActivity> userActivity);
    explicit MarginStyleIntentResponse(QDataStream &archive) : IntentResponse(archive) {}

    MarginStyleIntentResponseCode code() const { return responseCode; }
    void setCode(MarginStyleIntentResponseCode code) { responseCode = code; }

private:
    MarginStyleIntentResponseCode responseCode = MarginStyleIntentResponseCode::unspecified;
};
