// The start-up sketch (tests/sketch/startup.cpp) on the bench made before its constructor ran:
// the constructor's calls are in the trace from board time 0, and setup() finds its pull-up.
// CTest runs each test in a process of its own, so each finds the start-up bench untaken.
#include <gtest/gtest.h>

#include "Arduino.h"
#include "BenchTest.h"

void setup();

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Changed;
using norv::testbench::Entry;

using StartUp = BenchTest;

TEST_F(StartUp, TheConstructorRanOnBoardTimeAndIsTraced) {
    EXPECT_EQ(bench.pin(2).mode(), INPUT_PULLUP);
    EXPECT_TRUE(bench.pin(2).pullUp());
    // The constructor read micros() at 0; that read cost the idle step.
    EXPECT_TRUE(Changed(bench.pin(13), {{10, 1}}));
    EXPECT_TRUE(Changed(bench.pin(13), {{10, OUTPUT}}, Entry::Mode));
    bench.run(setup);
    EXPECT_EQ(bench.serial().text(), "constructor at 0\r\npin 2 reads 1\r\n");
}

// A bench of the program's own drops the start-up bench that nobody took, and starts afresh.
TEST(StartUpUntaken, ABenchOfTheProgramsOwnDropsIt) {
    norv::testbench::Bench own;
    EXPECT_TRUE(Changed(own.pin(13), {}));
    EXPECT_FALSE(own.pin(2).pullUp());
}

}  // namespace
