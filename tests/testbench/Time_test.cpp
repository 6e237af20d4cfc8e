// Board time as a test sees it: the idle step, the wraps of millis() and micros(), the events
// scheduled on the clock, delays and the wall clock.
#include "Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::kMicrosWrap;
using norv::testbench::kMillisWrap;
using norv::testbench::ms;
using norv::testbench::seconds;

using Clock = BenchTest;

// A read returns the time first and then adds the idle step: millis() gives 0 and leaves the clock
// at 10 us. After the 3 ms advance it reads at 3010 us, and the new step of 250 makes that 3260.
// With a step of 0, two reads agree.
TEST_F(Clock, ReadsMoveBoardTimeByTheIdleStep) {
    EXPECT_EQ(millis(), 0u);
    EXPECT_EQ(bench.now(), 10u);
    bench.setIdleStep(250);
    bench.advance(ms(3));
    EXPECT_EQ(millis(), 3u);
    EXPECT_EQ(bench.micros(), 3260u);
    bench.setIdleStep(0);
    EXPECT_EQ(millis(), millis());
}

TEST_F(Clock, ABusyWaitEndsOnTime) {
    const unsigned long start = millis();
    while (millis() - start < 250) {
    }
    EXPECT_GE(bench.now(), ms(250));
    // The loop can notice the end up to one step late, and the read that notices it adds a step of
    // its own.
    EXPECT_LT(bench.now(), ms(250) + 2 * bench.idleStep());
}

TEST_F(Clock, NeverGoesBack) {
    bench.setTime(seconds(5));
    // The refused call must leave the clock where it was, which the next line checks.
    EXPECT_THROW(bench.setTime(seconds(4)), std::invalid_argument);
    EXPECT_EQ(bench.now(), seconds(5));
    bench.runTo(seconds(1));  // already past: nothing happens
    EXPECT_EQ(bench.now(), seconds(5));
}

struct WrapRow {
    const char* name;
    uint64_t start;
    // What millis() returns at start and 3 ms later.
    unsigned long millisBefore, millisAfter;
};

class Wrap : public BenchTest, public testing::WithParamInterface<WrapRow> {};

// From 2 ms before the point, two reads 3 ms apart; the idle step is 0 so the reads are exact.
TEST_P(Wrap, MillisAndMicrosWrapLikeTheBoards) {
    bench.setIdleStep(0);
    bench.setTime(GetParam().start);
    EXPECT_EQ(millis(), GetParam().millisBefore);
    bench.advance(ms(3));
    EXPECT_EQ(millis(), GetParam().millisAfter);
    EXPECT_EQ(bench.micros(), bench.now() % kMicrosWrap);
}

// Only the millis() rows wrap to 1; at the micros() wrap millis() runs on, from 4294965 to
// 4294968. The last row starts a full period later and must read the same as the first. The row's
// name becomes part of the test's name, so it has to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Clock, Wrap,
    testing::Values(WrapRow{"Millis", kMillisWrap - ms(2), 4294967294u, 1u},
                    WrapRow{"Micros", kMicrosWrap - ms(2), 4294965u, 4294968u},
                    WrapRow{"SecondMillisWrap", 2 * kMillisWrap - ms(2), 4294967294u, 1u}),
    [](const testing::TestParamInfo<WrapRow>& info) { return std::string(info.param.name); });

// Each callback sees its own due time, not the end of the jump. Events 3 and 4 share 30 ms and
// fire in the order they were scheduled. Event 5 is added by event 2 while the jump is under way
// and still fires in its place, at 25 ms.
TEST_F(Clock, EventsFireInTimeOrderInsideAJump) {
    std::vector<std::pair<int, uint64_t>> fired;
    bench.at(ms(30), [&] { fired.emplace_back(3, bench.now()); });
    bench.at(ms(10), [&] { fired.emplace_back(1, bench.now()); });
    bench.at(ms(30), [&] { fired.emplace_back(4, bench.now()); });
    bench.at(ms(20), [&] {
        fired.emplace_back(2, bench.now());
        bench.at(ms(25), [&] { fired.emplace_back(5, bench.now()); });
    });
    bench.advance(ms(40));
    const std::vector<std::pair<int, uint64_t>> expected = {
        {1, ms(10)}, {2, ms(20)}, {5, ms(25)}, {3, ms(30)}, {4, ms(30)}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(bench.now(), ms(40));
}

TEST_F(Clock, APastEventFiresOnTheNextMove) {
    bench.advance(ms(5));
    uint64_t when = 0;
    bench.at(ms(1), [&] { when = bench.now(); });
    millis();
    // The late event sees the current 5 ms, neither its own 1 ms nor the time after the idle step
    // that millis() adds.
    EXPECT_EQ(when, ms(5));
}

TEST_F(Clock, CanFollowTheWallClock) {
    bench.followRealTime();
    const unsigned long start = millis();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(millis() - start, 20u);
    // The upper bound is loose, for a slow machine, yet 20 ms counted in microseconds would still
    // exceed it.
    EXPECT_LT(millis() - start, 20000u);
}

TEST_F(Clock, DelaysJumpAndFireWhatIsDueOnTheWay) {
    std::vector<uint64_t> fired;
    bench.at(ms(400), [&] { fired.push_back(bench.now()); });
    bench.at(ms(700), [&] { fired.push_back(bench.now()); });
    delay(1000);
    // A delay ends exactly on its time, with no idle step added.
    EXPECT_EQ(bench.now(), ms(1000));
    EXPECT_EQ(fired, (std::vector<uint64_t>{ms(400), ms(700)}));
    delayMicroseconds(7);
    EXPECT_EQ(bench.now(), ms(1000) + 7);
}

}  // namespace
