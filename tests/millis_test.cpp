// millis() against a scripted processor clock: this binary links with --wrap=clock, so the
// emulation's calls of clock() land in __wrap_clock below.
#include <gtest/gtest.h>
#include <time.h>

#include "Arduino.h"

namespace {
clock_t scripted = 0;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the linker's --wrap gives it
extern "C" clock_t __wrap_clock() {
    return scripted;
}

namespace {

TEST(Millis, ScalesTicksToMilliseconds) {
    scripted = 0;
    EXPECT_EQ(millis(), 0u);
    scripted = CLOCKS_PER_SEC / 1000 - 1;
    EXPECT_EQ(millis(), 0u);
    scripted = CLOCKS_PER_SEC / 1000;
    EXPECT_EQ(millis(), 1u);
    scripted = 3 * CLOCKS_PER_SEC + CLOCKS_PER_SEC / 2;
    EXPECT_EQ(millis(), 3500u);
}

TEST(Millis, LargeTickCountsDoNotOverflow) {
    // A product ticks * 1000 would overflow here; the conversion must not.
    const clock_t seconds = static_cast<clock_t>(__LONG_MAX__ / CLOCKS_PER_SEC);
    scripted = seconds * CLOCKS_PER_SEC + CLOCKS_PER_SEC / 4;
    EXPECT_EQ(millis(), static_cast<unsigned long>(seconds) * 1000UL + 250UL);
    scripted = 0;
}

TEST(Millis, AFailedClockHoldsTheLastReading) {
    scripted = 7 * CLOCKS_PER_SEC;
    const unsigned long before = millis();
    ASSERT_EQ(before, 7000u);
    scripted = static_cast<clock_t>(-1);
    EXPECT_EQ(millis(), before);
    scripted = 8 * CLOCKS_PER_SEC;
    EXPECT_EQ(millis(), 8000u);
}

}  // namespace
