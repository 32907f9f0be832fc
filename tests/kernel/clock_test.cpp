/*
 * Checks the date arithmetic, the splitting of seconds into hours, minutes and seconds, and the
 * stopwatch built on them. The stopwatch keeps two reference dates in a global record, jres1 and
 * jres2, which sddate moves or leaves alone according to the word it is given. The last test
 * overwrites both references, so its steps depend on their order.
 */
#include "kernel/clock.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

// The offset from UTC is in minutes, one hour unless given.
DateRecord at(int32_t d, int32_t mo, int32_t y, int32_t h, int32_t mi, int32_t s, int32_t ms = 0, int32_t utc = 60) {
    DateRecord r;
    r.day = d, r.month = mo, r.year = y, r.hour = h, r.minute = mi, r.second = s, r.utc_offset = utc, r.millis = ms;
    return r;
}

TEST(Clock, DiffdateCountsCalendarDaysAndBorrows) {
    struct Case {
        const char *what;
        // 9.500 s are left of the old year and 10.250 s have gone in the new one: 19.750 s, so a
        // second is borrowed to keep the milliseconds positive.
        DateRecord now, ref;
        int32_t seconds, millis;
    } cases[] = {
        {"across midnight and the new year", at(1, 1, 2025, 0, 0, 10, 250), at(31, 12, 2024, 23, 59, 50, 500), 19, 750},
        {"leap February", at(1, 3, 2024, 10, 0, 0), at(28, 2, 2024, 10, 0, 0), 172800, 0},
        {"common February", at(1, 3, 2023, 10, 0, 0), at(28, 2, 2023, 10, 0, 0), 86400, 0},
        {"a year from a leap March", at(1, 3, 2025, 0, 0, 0), at(1, 3, 2024, 0, 0, 0), 365 * 86400, 0},
        {"a year into a leap March", at(1, 3, 2024, 0, 0, 0), at(1, 3, 2023, 0, 0, 0), 366 * 86400, 0},
        {"daylight saving change", at(1, 6, 2024, 3, 30, 0, 0, 120), at(1, 6, 2024, 2, 0, 0, 0, 60), 1800, 0},
    };
    for (const auto &c : cases) {
        // Starts at -1 so that an expected 0 must have been written by diffdate.
        int32_t diff[2] = {-1, -1};
        diffdate(c.now, c.ref, diff);
        EXPECT_EQ(diff[0], c.seconds) << c.what;
        EXPECT_EQ(diff[1], c.millis) << c.what;
    }
}

TEST(Clock, DathmsSplitsAndJoins) {
    // 3725.5 s = 1 x 3600 + 2 x 60 + 5.5.
    float t = 3725.5f, s = 0.0f;
    int32_t ih = 0, im = 0;
    dathms(1, t, ih, im, s);
    EXPECT_EQ(ih, 1);
    EXPECT_EQ(im, 2);
    EXPECT_FLOAT_EQ(s, 5.5f);
    float back = 0.0f;
    dathms(2, back, ih, im, s);
    EXPECT_FLOAT_EQ(back, 3725.5f);
}

TEST(Clock, StopwatchWordsMoveOnlyTheirReferences) {
    DateRecord date;
    float t = -1.0f, s = -1.0f;
    sddate("DEBU", date, t, s);
    EXPECT_EQ(t, 0.0f);
    const DateRecord start = stopwatch.jres1;

    // Any other word only reads the date.
    t = 7.0f, s = 8.0f;
    sddate("XXXX", date, t, s);
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(s, 8.0f);
    EXPECT_EQ(stopwatch.jres1.millis, start.millis);
    EXPECT_GE(date.year, 2024);

    // An interval mark moves jres2 only; FINI moves nothing.
    stopwatch.jres1 = at(1, 1, 2000, 0, 0, 0);
    stopwatch.jres2 = at(1, 1, 2000, 0, 0, 0);
    sddate("INTR", date, t, s);
    // References in 2000 make the elapsed time hundreds of millions of seconds, which a reference
    // reset to the present could not give.
    EXPECT_GT(t, 1e8f);
    EXPECT_EQ(stopwatch.jres2.year, date.year);
    float t2 = 0.0f, s2 = 0.0f;
    sddate("FINI", date, t2, s2);
    // jres2 has just been moved to the present, so s2 can equal t2 only if FINI counts both from
    // jres1.
    EXPECT_EQ(t2, s2);
    EXPECT_GE(t2, t);
    EXPECT_EQ(stopwatch.jres1.year, 2000);
}

} // namespace
} // namespace voran
