/*
 * Streams the optional user activity as a presence flag, then, only if set, its type and user
 * info; reading follows that order.
 */
#include "IntentResponse.h"

IntentResponse::IntentResponse(QDataStream &archive) {
    bool hasActivity = false;
    archive >> hasActivity;
    if (hasActivity) {
        UserActivity activity;
        archive >> activity.activityType >> activity.userInfo;
        userActivity = activity;
    }
}

void IntentResponse::encode(QDataStream &archive) const {
    archive << userActivity.has_value();
    if (userActivity)
        archive << userActivity->activityType << userActivity->userInfo;
}
