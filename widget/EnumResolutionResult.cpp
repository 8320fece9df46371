/*
 * Wraps a margin style in a resolution result by passing its raw integer to the base class's
 * generic factories.
 */
#include "EnumResolutionResult.h"

EnumResolutionResult EnumResolutionResult::success(Enum resolvedEnum) {
    return successWithResolvedValue<EnumResolutionResult>(resolvedEnum.rawValue());
}

EnumResolutionResult EnumResolutionResult::confirmationRequired(Enum enumToConfirm) {
    return confirmationRequiredWithValueToConfirm<EnumResolutionResult>(enumToConfirm.rawValue());
}
