#pragma once

#include "IntentEnumeration.h"

struct EnumCases {
    enum Case : qint64 {
        unset = 0,
        withMargins = 1,
        withoutMargins = 2,
    };
};

// The values of the margin style, kept in the intent as their raw integers.
using Enum = IntentEnumeration<EnumCases, 2>;
