#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

// An enumeration of an intent definition, kept as its raw integer: Cases names the values
// 0 to maxRawValue, which are the only raw values it accepts.
template <class Cases, qint64 maxRawValue> class IntentEnumeration : public Cases {
public:
    using Case = typename Cases::Case;

    constexpr IntentEnumeration(Case value) : raw(value) {}
    // 0 to maxRawValue; none for any other number. Compared as unsigned, so negative numbers fail.
    static constexpr std::optional<IntentEnumeration> fromRawValue(qint64 rawValue) {
        if (static_cast<quint64>(rawValue) > static_cast<quint64>(maxRawValue))
            return std::nullopt;
        return IntentEnumeration(static_cast<Case>(rawValue));
    }

    constexpr qint64 rawValue() const { return raw; }

    friend constexpr bool operator==(IntentEnumeration a, IntentEnumeration b) { return a.raw == b.raw; }
    friend size_t qHash(IntentEnumeration value, size_t seed = 0) { return ::qHash(value.raw, seed); }

private:
    qint64 raw;
};
