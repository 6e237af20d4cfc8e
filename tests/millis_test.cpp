// millis() against a scripted processor clock (scripted_clock.h), held still.
#include <gtest/gtest.h>
#include <time.h>

#include "Arduino.h"
#include "scripted_clock.h"

using scripted_clock::now;

namespace {

TEST(Millis, ScalesTicksToMilliseconds) {
    now = 0;
    EXPECT_EQ(millis(), 0u);
    // One tick short of a millisecond must still read 0, so a conversion that rounds to nearest
    // fails here.
    now = CLOCKS_PER_SEC / 1000 - 1;
    EXPECT_EQ(millis(), 0u);
    now = CLOCKS_PER_SEC / 1000;
    EXPECT_EQ(millis(), 1u);
    now = 3 * CLOCKS_PER_SEC + CLOCKS_PER_SEC / 2;
    EXPECT_EQ(millis(), 3500u);
}

TEST(Millis, LargeTickCountsDoNotOverflow) {
    // A product ticks * 1000 would overflow here; the conversion must not.
    const clock_t seconds = static_cast<clock_t>(__LONG_MAX__ / CLOCKS_PER_SEC);
    // With a million ticks a second and a 64-bit long, the whole seconds leave 775807 ticks below
    // the maximum, so the added 250000 fit.
    now = seconds * CLOCKS_PER_SEC + CLOCKS_PER_SEC / 4;
    EXPECT_EQ(millis(), static_cast<unsigned long>(seconds) * 1000UL + 250UL);
    now = 0;
}

TEST(Millis, AFailedClockHoldsTheLastReading) {
    now = 7 * CLOCKS_PER_SEC;
    const unsigned long before = millis();
    ASSERT_EQ(before, 7000u);
    // clock() reports failure as -1, which must not be scaled as a tick count.
    now = static_cast<clock_t>(-1);
    EXPECT_EQ(millis(), before);
    // The hold must end with the next good reading.
    now = 8 * CLOCKS_PER_SEC;
    EXPECT_EQ(millis(), 8000u);
}

}  // namespace
