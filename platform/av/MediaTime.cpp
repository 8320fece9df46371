/*
 * Builds, compares and subtracts MediaTime values. Comparison and subtraction widen to 128-bit
 * integers so that cross-multiplying values by timescales cannot overflow. A difference stays
 * exact on the lcm timescale when it fits, and otherwise is rounded and flagged.
 */
#include "MediaTime.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
using Wide = __int128;

// Bounds for checking that a 128-bit result fits back into the 64-bit value.
constexpr Wide kValueMin = std::numeric_limits<std::int64_t>::min();
constexpr Wide kValueMax = std::numeric_limits<std::int64_t>::max();
// The timescale is stored as int32, so no valid one is larger.
constexpr std::int64_t kTimescaleMax = std::numeric_limits<std::int32_t>::max();

// Rounds n / d to the nearest integer, halves away from zero; d > 0.
Wide roundedQuotient(Wide n, Wide d) {
    // Rounding 7/2 gives (7+1)/2 = 4 and -7/2 gives -(8/2) = -4: halves move away from zero.
    const Wide half = d / 2;
    return n >= 0 ? (n + half) / d : -((-n + half) / d);
}
} // namespace

MediaTime MediaTime::make(std::int64_t value, std::int64_t timescale) {
    if (timescale <= 0 || timescale > kTimescaleMax)
        return invalid();
    return MediaTime{value, static_cast<std::int32_t>(timescale), Valid, 0};
}

double MediaTime::seconds() const {
    return isValid() ? static_cast<double>(value) / timescale : 0.0;
}

std::strong_ordering operator<=>(const MediaTime &a, const MediaTime &b) {
    const bool aValid = a.isValid();
    const bool bValid = b.isValid();
    // Two invalid times are equal; one invalid time orders after the valid one.
    if (!aValid || !bValid) {
        if (aValid == bValid)
            return std::strong_ordering::equal;
        return aValid ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a.epoch != b.epoch)
        return a.epoch <=> b.epoch;
    // 64-bit value times 32-bit timescale fits 128 bits: no rounding.
    const Wide left = Wide(a.value) * b.timescale;
    const Wide right = Wide(b.value) * a.timescale;
    return left < right   ? std::strong_ordering::less
           : left > right ? std::strong_ordering::greater
                          : std::strong_ordering::equal;
}

MediaTime operator-(const MediaTime &a, const MediaTime &b) {
    if (!a.isValid() || !b.isValid() || a.epoch != b.epoch)
        return MediaTime::invalid();
    // Both timescales are at most INT32_MAX, so their lcm fits 64 bits; 1/2 − 1/3 uses lcm 6 and
    // gives 3−2 = 1, which is exactly 1/6.
    const std::int64_t lcm = std::lcm<std::int64_t, std::int64_t>(a.timescale, b.timescale);
    Wide value;
    std::int64_t timescale;
    std::uint32_t flags = MediaTime::Valid;
    if (lcm <= kTimescaleMax) {
        timescale = lcm;
        value = Wide(a.value) * (lcm / a.timescale) - Wide(b.value) * (lcm / b.timescale);
    } else {
        // Rescales the exact fraction numerator/denominator to the larger timescale and sets
        // HasBeenRounded if multiplying back does not restore it.
        timescale = std::max(a.timescale, b.timescale);
        const Wide numerator = Wide(a.value) * b.timescale - Wide(b.value) * a.timescale;
        const Wide denominator = Wide(a.timescale) * b.timescale;
        // |numerator| < 2^96 and timescale < 2^31: the product fits 128 bits.
        value = roundedQuotient(numerator * timescale, denominator);
        if (value * denominator != numerator * timescale)
            flags |= MediaTime::HasBeenRounded;
    }
    // A result outside int64 gives an invalid time instead of wrapping.
    if (value < kValueMin || value > kValueMax)
        return MediaTime::invalid();
    return MediaTime{static_cast<std::int64_t>(value), static_cast<std::int32_t>(timescale), flags, 0};
}
