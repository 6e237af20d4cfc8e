// The hang guard: a guarded section that never returns becomes a failure that names the board
// time and the last board call, within 100 ms of wall time.
#include "Watchdog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "Arduino.h"
#include "Bench.h"

namespace {

using norv::testbench::Bench;
using norv::testbench::HangError;

double wallMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

TEST(HangGuard, EndsASectionThatWaitsForATimeThatNeverComes) {
    Bench bench;
    bench.setHangLimit(std::chrono::milliseconds(20));
    std::string what;
    const char* lastCall = nullptr;
    uint64_t boardTime = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        // A wait for 2^33 ms, which a 32-bit millis() never reaches.
        bench.run([] {
            while (millis() < (1UL << 33)) {
            }
        });
    } catch (const HangError& e) {
        what = e.what();
        lastCall = e.lastCall;
        boardTime = e.boardTime;
    }
    // A loaded machine may wake the watchdog late; 20 ms leaves room for that within 100. Runs
    // under a memory checker or the sanitizers (which set NORV_TESTBENCH_HANG_MS) switch threads
    // too seldom to promise that.
    EXPECT_GE(wallMs(start), 20.0);
    EXPECT_LT(wallMs(start), getenv("NORV_TESTBENCH_HANG_MS") == nullptr ? 100.0 : 1000.0);
    ASSERT_NE(lastCall, nullptr) << "the section returned";
    EXPECT_STREQ(lastCall, "millis()");
    EXPECT_GT(boardTime, 0u);
    EXPECT_NE(what.find("last board call: millis()"), std::string::npos) << what;
    EXPECT_NE(what.find("board time " + norv::testbench::formatTime(boardTime)), std::string::npos)
        << what;
    // The bench goes on working after the failure.
    bench.run([] { Serial.print("ok"); });
    EXPECT_EQ(bench.serial().text(), "ok");
}

TEST(HangGuard, EachPassOfLoopHasItsOwnLimit) {
    Bench bench;
    bench.setHangLimit(std::chrono::milliseconds(45));
    int passes = 0;
    // 100 passes of 1 ms of wall time each: twice the limit in all, far below it each.
    bench.loop(
        [&] {
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        100 * bench.idleStep());
    EXPECT_EQ(passes, 100);
}

// A loop with no board call in it can only be ended from outside: the process ends with the
// message on standard error.
TEST(HangGuardDeathTest, EndsTheProcessWhenNoBoardCallComes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Bench bench;
            bench.setHangLimit(std::chrono::milliseconds(20));
            volatile bool forever = true;
            bench.run([&] {
                digitalWrite(3, 1);
                while (forever) {
                }
            });
        },
        testing::ExitedWithCode(3), "board code hung.*last board call: digitalWrite\\(\\)");
}

}  // namespace
