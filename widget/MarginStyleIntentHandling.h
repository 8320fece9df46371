#pragma once

#include "EnumResolutionResult.h"
#include "MarginStyleIntent.h"
#include "MarginStyleIntentResponse.h"

#include <functional>

// What an object handling the margin-style intent would offer. Nothing in the widget handles it:
// the host only stores the user's choice.
class MarginStyleIntentHandling {
public:
    virtual ~MarginStyleIntentHandling() = default;

    virtual void resolveStyleForMarginStyle(const MarginStyleIntent &intent,
                                            const std::function<void(EnumResolutionResult)> &completion) = 0;
    // Optional: a handler that does not confirm or handle answers nothing.
    virtual void confirmMarginStyle(const MarginStyleIntent &,
                                    const std::function<void(MarginStyleIntentResponse)> &) {}
    virtual void handleMarginStyle(const MarginStyleIntent &,
                                   const std::function<void(MarginStyleIntentResponse)> &) {}
};
