#pragma once

#include "IntentEnumeration.h"

struct MarginStyleIntentResponseCodeCases {
    enum Case : qint64 {
        unspecified = 0,
        ready = 1,
        continueInApp = 2,
        inProgress = 3,
        success = 4,
        failure = 5,
        failureRequiringAppLaunch = 6,
    };
};

// The outcomes a margin-style response can report (nothing in the widget sends one).
using MarginStyleIntentResponseCode = IntentEnumeration<MarginStyleIntentResponseCodeCases, 6>;
