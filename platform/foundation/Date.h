#pragma once

// A point in time as a double of seconds since the reference date 2001-01-01 00:00 UTC: the form
// in which dates are stored and compared (exactly, no tolerance).
class Date {
public:
    // Seconds from 1970-01-01 to 2001-01-01: 31 years, eight of them leap years.
    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double timeIntervalSinceReferenceDate)
        : timeIntervalSinceReferenceDate(timeIntervalSinceReferenceDate) {}

    static Date now();
    static constexpr Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - timeIntervalBetween1970AndReferenceDate);
    }

    constexpr double timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + timeIntervalBetween1970AndReferenceDate;
    }

    friend constexpr bool operator==(const Date &, const Date &) = default;

    double timeIntervalSinceReferenceDate = 0;
};
