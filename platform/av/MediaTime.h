#pragma once

#include <compare>
#include <cstdint>

// A point or span of media time as an exact rational: value / timescale seconds.
// The all-zero time is invalid. An invalid time orders after every valid one, and arithmetic with an
// invalid operand gives an invalid time, so a comparison against "no time yet" never holds a frame back.
struct MediaTime {
    enum Flag : std::uint32_t {
        Valid = 1u << 0,
        HasBeenRounded = 1u << 1, // a difference whose exact timescale did not fit was rounded
    };

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;

    // value / timescale seconds; invalid unless 1 <= timescale <= INT32_MAX.
    static MediaTime make(std::int64_t value, std::int64_t timescale);
    static MediaTime invalid() { return {}; }

    bool isValid() const { return (flags & Valid) != 0 && timescale > 0; }
    double seconds() const;

    // Exact across timescales; a later epoch orders after an earlier one; invalid after valid.
    friend std::strong_ordering operator<=>(const MediaTime &a, const MediaTime &b);
    friend bool operator==(const MediaTime &a, const MediaTime &b) { return (a <=> b) == 0; }

    // Exact where the result fits (timescale lcm up to INT32_MAX), else rounded to the larger
    // timescale. Invalid when an operand is invalid, the epochs differ or the value overflows.
    friend MediaTime operator-(const MediaTime &a, const MediaTime &b);
};
