// The hang guard: a section that keeps making board calls is judged by board time, each pass of
// loop() on its own; one that makes none is ended by the watchdog, with the process. No test
// here depends on how fast the machine runs.
#include "Guard.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "Arduino.h"
#include "Bench.h"
#include "temp_path.h"

namespace {

using norv::testbench::Bench;
using norv::testbench::HangError;
using norv::testbench::ms;
using norv::testbench::seconds;

TEST(HangGuard, EndsASectionThatPollsForATimeThatNeverComes) {
    Bench bench;
    bench.setHangLimit(seconds(1));
    std::string what;
    const char* lastCall = nullptr;
    uint64_t boardTime = 0;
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
    ASSERT_NE(lastCall, nullptr) << "the section returned";
    EXPECT_STREQ(lastCall, "millis()");
    // The first read past the limit ends it: the read before it was at most an idle step
    // earlier.
    EXPECT_GT(boardTime, seconds(1));
    EXPECT_LE(boardTime, seconds(1) + bench.idleStep());
    EXPECT_NE(what.find("board-time limit of 1.000000 s, at board time " +
                        norv::testbench::formatTime(boardTime) + "; last board call: millis()"),
              std::string::npos)
        << what;
    // The bench goes on working after the failure, with a limit of its own for the next section.
    bench.run([] { Serial.print("ok"); });
    EXPECT_EQ(bench.serial().text(), "ok");
}

TEST(HangGuard, JudgesEachPassOfLoopByItsOwnBoardTime) {
    Bench bench;
    bench.setHangLimit(seconds(1));
    int passes = 0;
    // Twenty passes of 0.6 s each, 12 s in all: no pass comes near the limit.
    bench.loop(
        [&] {
            ++passes;
            delay(600);
        },
        seconds(12));
    EXPECT_EQ(passes, 20);
    // A pass of two such waits has run 1.2 s when it next calls the board.
    try {
        bench.loop(
            [] {
                delay(600);
                delay(600);
                digitalWrite(13, HIGH);
            },
            seconds(20));
        ADD_FAILURE() << "no hang";
    } catch (const HangError& e) {
        EXPECT_STREQ(e.lastCall, "digitalWrite()");
        EXPECT_EQ(e.boardTime, seconds(13) + ms(200));
    }
}

TEST(HangGuard, AZeroLimitLetsASectionRunAnyBoardTime) {
    Bench bench;
    bench.setHangLimit(0);
    bench.run([] {
        delay(10UL * 3600 * 1000);
        digitalWrite(13, HIGH);
    });
    EXPECT_EQ(bench.now(), seconds(36000));
}

// A loop with no board call in it can only be ended from outside: the process ends with the
// hang status, after standard output is flushed, the message is written and the bench's hook
// has run.
TEST(HangGuardDeathTest, EndsTheProcessWhenNoBoardCallComes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string out = tempPath("stdout.txt");
    EXPECT_EXIT(
        {
            if (freopen(out.c_str(), "w", stdout) == nullptr) {
                _Exit(1);
            }
            Bench bench;
            bench.setWatchdogLimit(std::chrono::milliseconds(50));
            bench.atWatchdog([] { fputs("the hook ran\n", stderr); });
            volatile bool forever = true;
            bench.run([&] {
                printf("buffered");
                digitalWrite(3, 1);
                while (forever) {
                }
            });
        },
        testing::ExitedWithCode(norv::testbench::kHangStatus),
        "board code hung: a guarded section went 50 ms of wall time without a board call, at "
        "board time 0.000000 s; last board call: digitalWrite\\(\\).*\nthe hook ran\n");
    std::ifstream file(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
              "buffered");
}

}  // namespace
