/*
 * Delegating to the default constructor first gives every field its default before the code and
 * activity are set.
 */
#include "MarginStyleIntentResponse.h"

MarginStyleIntentResponse::MarginStyleIntentResponse(MarginStyleIntentResponseCode code,
                                                     std::optional<UserActivity> userActivity)
    : MarginStyleIntentResponse() {
    responseCode = code;
    this->userActivity = std::move(userActivity);
}
