#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

// The outcomes a margin-style response can report (nothing in the widget sends one).
class MarginStyleIntentResponseCode {
public:
    enum Case : qint64 {
        unspecified = 0,
        ready = 1,
        continueInApp = 2,
        inProgress = 3,
        success = 4,
        failure = 5,
        failureRequiringAppLaunch = 6,
    };

    constexpr MarginStyleIntentResponseCode(Case value) : raw(value) {}
    // 0 to 6; none for any other number, negative ones included.
    static constexpr std::optional<MarginStyleIntentResponseCode> fromRawValue(qint64 rawValue) {
        if (static_cast<quint64>(rawValue) > 6)
            return std::nullopt;
        return MarginStyleIntentResponseCode(static_cast<Case>(rawValue));
    }

    constexpr qint64 rawValue() const { return raw; }

    friend constexpr bool operator==(MarginStyleIntentResponseCode, MarginStyleIntentResponseCode) = default;

private:
    qint64 raw;
};

inline size_t qHash(MarginStyleIntentResponseCode code, size_t seed = 0) { return ::qHash(code.rawValue(), seed); }
