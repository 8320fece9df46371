#pragma once

#include <QString>
#include <QVariantHash>

// Something the user was doing, handed on so that it can be continued elsewhere.
struct UserActivity {
    QString activityType;
    QVariantHash userInfo;

    friend bool operator==(const UserActivity &, const UserActivity &) = default;
};
