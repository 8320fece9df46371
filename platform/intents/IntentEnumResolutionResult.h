#pragma once

#include <QtGlobal>

// How a handler resolved an enumeration parameter. Subclasses for one enumeration are made through
// the class operations below, called on the subclass, so that each answers its own type.
class IntentEnumResolutionResult {
public:
    enum class Resolution { success, confirmationRequired };

    Resolution resolution() const { return kind; }
    // The resolved value, or the value to confirm.
    qint64 resolvedValue() const { return value; }

protected:
    template <class Self> static Self successWithResolvedValue(qint64 resolvedValue) {
        return make<Self>(Resolution::success, resolvedValue);
    }
    template <class Self> static Self confirmationRequiredWithValueToConfirm(qint64 valueToConfirm) {
        return make<Self>(Resolution::confirmationRequired, valueToConfirm);
    }

private:
    template <class Self> static Self make(Resolution resolution, qint64 value) {
        Self result;
        result.kind = resolution;
        result.value = value;
        return result;
    }

    Resolution kind = Resolution::success;
    qint64 value = 0;
};
