#pragma once

#include "Enum.h"
#include "IntentEnumResolutionResult.h"

// How a handler would resolve the margin style.
class EnumResolutionResult : public IntentEnumResolutionResult {
public:
    static constexpr const char *runtimeName = "EnumResolutionResult";

    static EnumResolutionResult success(Enum resolvedEnum);
    static EnumResolutionResult confirmationRequired(Enum enumToConfirm);
};
