// micros() and the waits against a scripted processor clock (scripted_clock.h). This binary
// also defines its own yield(), which replaces the library's.
#include "Clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include "scripted_clock.h"

using scripted_clock::now;
using scripted_clock::step;

namespace {
int yields = 0;
}  // namespace

void yield() {
    ++yields;
}

namespace {

const clock_t kTicksPerMs = CLOCKS_PER_SEC / 1000;
const clock_t kTicksPerUs = CLOCKS_PER_SEC / 1000000;

class Clock : public testing::Test {
  protected:
    void SetUp() override {
        now = 0;
        step = 0;
        scripted_clock::reads = 0;
        yields = 0;
    }
};

struct MicrosRow {
    const char* name;
    clock_t ticks;
    unsigned long micros;
    unsigned long millis;
};

void PrintTo(const MicrosRow& row, std::ostream* os) {
    *os << row.name;
}

class MicrosScale : public Clock, public testing::WithParamInterface<MicrosRow> {};

TEST_P(MicrosScale, OnTheClockOfMillis) {
    now = GetParam().ticks;
    EXPECT_EQ(micros(), GetParam().micros);
    EXPECT_EQ(millis(), GetParam().millis);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, MicrosScale,
    testing::Values(MicrosRow{"Zero", 0, 0, 0},
                    MicrosRow{"OneTick", 1, 1000000 / CLOCKS_PER_SEC, 0},
                    MicrosRow{"JustBelowAMillisecond", kTicksPerMs - 1, 999, 0},
                    MicrosRow{"AMillisecond", kTicksPerMs, 1000, 1},
                    MicrosRow{"SecondsAndAHalf", 3 * CLOCKS_PER_SEC + CLOCKS_PER_SEC / 2, 3500000,
                              3500},
                    // A product ticks * 1000000 would overflow here; the scaling must not.
                    MicrosRow{"LargeCounts",
                              static_cast<clock_t>(__LONG_MAX__ / CLOCKS_PER_SEC) * CLOCKS_PER_SEC,
                              static_cast<unsigned long>(__LONG_MAX__ / CLOCKS_PER_SEC) * 1000000UL,
                              static_cast<unsigned long>(__LONG_MAX__ / CLOCKS_PER_SEC) * 1000UL}),
    [](const testing::TestParamInfo<MicrosRow>& info) { return std::string(info.param.name); });

TEST_F(Clock, AFailedClockHoldsTheLastMicros) {
    now = 2 * CLOCKS_PER_SEC;
    ASSERT_EQ(micros(), 2000000u);
    now = static_cast<clock_t>(-1);
    EXPECT_EQ(micros(), 2000000u);
}

// With the clock 1 ms later at each reading, delay(3) starts at 0 and sees 1, 2 and 3 ms: it
// returns on the reading that shows the whole wait, having yielded at 1 and 2.
TEST_F(Clock, DelayWaitsItsMillisecondsAndYields) {
    step = kTicksPerMs;
    delay(3);
    EXPECT_EQ(scripted_clock::reads, 4);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(now, 4 * kTicksPerMs);
}

TEST_F(Clock, DelayOfZeroReturnsAtOnce) {
    step = kTicksPerMs;
    delay(0);
    EXPECT_EQ(yields, 0);
    EXPECT_LE(scripted_clock::reads, 2);
}

TEST_F(Clock, DelayCountsFromItsStart) {
    now = 5000 * kTicksPerMs;
    step = kTicksPerMs / 2;
    delay(10);
    // Half a millisecond per reading: 20 readings after the start show 10 ms.
    EXPECT_EQ(scripted_clock::reads, 21);
}

TEST_F(Clock, DelayMicrosecondsWaitsItsMicroseconds) {
    step = 10 * kTicksPerUs;
    delayMicroseconds(100);
    EXPECT_EQ(scripted_clock::reads, 11);
    EXPECT_EQ(yields, 0);
    scripted_clock::reads = 0;
    delayMicroseconds(0);
    EXPECT_LE(scripted_clock::reads, 2);
}

TEST_F(Clock, MicrosAndMillisAgree) {
    step = 7 * kTicksPerUs;
    for (int k = 0; k < 1000; ++k) {
        const unsigned long us = micros();
        const unsigned long ms = millis();
        ASSERT_EQ(ms, (us + 7) / 1000) << "one step apart at " << k;
    }
}

}  // namespace
