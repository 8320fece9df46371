/*
 * Checks MediaTime, a time held as an integer value over an integer timescale, with flags and a
 * fourth field that the comments call the epoch. The tests cover which combinations are valid,
 * that ordering is exact across timescales and epochs, and what subtraction returns. For
 * subtraction they check its timescale, its invalid results and a rounded case. Each test walks a
 * table, and t() builds values through MediaTime::make so that isValid alone decides validity.
 */
#include "MediaTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
MediaTime t(std::int64_t value, std::int64_t timescale) {
    return MediaTime::make(value, timescale);
}

const MediaTime kInvalid = MediaTime::invalid();
} // namespace

TEST(MediaTime, ValidityRules) {
    EXPECT_FALSE(MediaTime{}.isValid()); // the all-zero time
    EXPECT_FALSE(t(1, 0).isValid());     // no timescale
    EXPECT_FALSE(t(1, -30).isValid());
    EXPECT_FALSE(t(1, std::int64_t(1) << 31).isValid()); // does not fit 32 bits
    // The Valid flag alone does not make a time valid: a zero timescale still fails.
    EXPECT_FALSE((MediaTime{1, 0, MediaTime::Valid, 0}.isValid()));
    EXPECT_TRUE(t(0, 1).isValid());
    // The largest accepted timescale is the int32 maximum, 2147483647; one more, 2^31, is rejected
    // above.
    EXPECT_TRUE(t(-5, std::numeric_limits<std::int32_t>::max()).isValid());
}

TEST(MediaTime, ComparesExactlyAcrossTimescales) {
    struct Case {
        MediaTime a, b;
        std::strong_ordering expected;
    };
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // Worked case: 1/5 against 6/30 compares 1×30 with 6×5, both 30, so the two are equal.
    // 199/1000 is below 1/5 because 1/5 is 200/1000.
    const Case cases[] = {
        {t(1, 5), t(6, 30), std::strong_ordering::equal},
        {t(199, 1000), t(1, 5), std::strong_ordering::less},
        {t(201, 1000), t(1, 5), std::strong_ordering::greater},
        {t(-1, 30), t(0, 7), std::strong_ordering::less},
        // Differ only past double precision.
        {t(big, 1000000007), t(big - 1, 1000000007), std::strong_ordering::greater},
        {t(big, 2147483647), t(big, 2147483646), std::strong_ordering::less},
        // Invalid orders after every valid time, and equals invalid.
        {kInvalid, t(big, 1), std::strong_ordering::greater},
        {t(std::numeric_limits<std::int64_t>::min(), 1), kInvalid, std::strong_ordering::less},
        {kInvalid, MediaTime{}, std::strong_ordering::equal},
        // A later epoch orders after an earlier one, whatever the values.
        {MediaTime{0, 30, MediaTime::Valid, 1}, t(1000, 1), std::strong_ordering::greater},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.value << "/" << c.a.timescale << " vs " << c.b.value << "/" << c.b.timescale);
        EXPECT_EQ(c.a <=> c.b, c.expected);
        // Swapping the operands must reverse the ordering, and == must agree with <=>, including
        // invalid against invalid.
        EXPECT_EQ(c.b <=> c.a, 0 <=> (c.a <=> c.b));
        EXPECT_EQ(c.a == c.b, c.expected == std::strong_ordering::equal);
    }
}

TEST(MediaTime, Subtraction) {
    struct Case {
        MediaTime a, b;
        MediaTime expected; // compared exactly, with its timescale
    };
    // 1/5 - 1/30 is taken at timescale 30: 6/30 - 1/30 = 5/30, which is kept unreduced rather than
    // written as 1/6.
    const Case cases[] = {
        {t(7, 30), t(1, 30), t(6, 30)},
        {t(1, 5), t(1, 30), t(5, 30)}, // exact at the common timescale
        {t(1, 30), t(1, 5), t(-5, 30)},
        {t(0, 30), MediaTime{}, kInvalid}, // an invalid operand
        {kInvalid, t(0, 30), kInvalid},
        {kInvalid, kInvalid, kInvalid},
        {MediaTime{1, 30, MediaTime::Valid, 1}, t(1, 30), kInvalid},         // different epochs
        {t(std::numeric_limits<std::int64_t>::min(), 1), t(1, 1), kInvalid}, // overflow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.value << "/" << c.a.timescale << " - " << c.b.value << "/" << c.b.timescale);
        const MediaTime difference = c.a - c.b;
        EXPECT_EQ(difference.isValid(), c.expected.isValid());
        // An invalid result is checked only for invalidity; its value and timescale are not
        // compared.
        if (c.expected.isValid()) {
            EXPECT_EQ(difference.value, c.expected.value);
            EXPECT_EQ(difference.timescale, c.expected.timescale);
            // An exact difference carries only the Valid flag, never HasBeenRounded.
            EXPECT_EQ(difference.flags, MediaTime::Valid);
        }
    }
}

TEST(MediaTime, SubtractionRoundsWhenNoCommonTimescaleFits) {
    // lcm(1000000007, 1000000009) does not fit 32 bits: rounded to the larger timescale, and marked.
    const MediaTime difference = t(1, 1000000007) - t(0, 1000000009);
    ASSERT_TRUE(difference.isValid());
    EXPECT_EQ(difference.timescale, 1000000009);
    // 1/1000000007 at timescale 1000000009 is about 1.000000002, which rounds to 1; subtracting 0
    // leaves 1.
    EXPECT_EQ(difference.value, 1);
    EXPECT_TRUE(difference.flags & MediaTime::HasBeenRounded);
}
