#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

// The values of the margin style, kept in the intent as their raw integers.
class Enum {
public:
    enum Case : qint64 {
        unset = 0,
        withMargins = 1,
        withoutMargins = 2,
    };

    constexpr Enum(Case value) : raw(value) {}
    // 0, 1 or 2; none for any other number, negative ones included.
    static constexpr std::optional<Enum> fromRawValue(qint64 rawValue) {
        if (static_cast<quint64>(rawValue) > 2)
            return std::nullopt;
        return Enum(static_cast<Case>(rawValue));
    }

    constexpr qint64 rawValue() const { return raw; }

    friend constexpr bool operator==(Enum, Enum) = default;

private:
    qint64 raw;
};

inline size_t qHash(Enum value, size_t seed = 0) { return ::qHash(value.rawValue(), seed); }
