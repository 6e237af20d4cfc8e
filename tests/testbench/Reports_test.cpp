// Tests that print, fail, crash, exit and skip on purpose: the program runs each in a process of
// its own and must report what happened there as the test's result. CMake runs them by name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Arduino.h"
#include "SketchTest.h"

void setup() {}
void loop() {}

namespace {

SKETCH_TEST(Reports, AFailure) {
    std::printf("printed by the test\n");
    EXPECT_EQ(1 + 1, 3) << "a failure in the test's process";
}

SKETCH_TEST(Reports, AFatalFailure) {
    ASSERT_TRUE(false) << "a fatal failure in the test's process";
    std::printf("not reached\n");
}

// Each ending after the sketch has printed and waited, so that the report can show where.
void printAndWait() {
    Serial.println("one");
    Serial.println("two");
    Serial.println("three");
    Serial.print("four, unfinished");
    delay(250);
}

SKETCH_TEST(Reports, ACrash) {
    printAndWait();
    std::abort();
}

SKETCH_TEST(Reports, AnExitBeforeTheEnd) {
    printAndWait();
    std::exit(0);
}

SKETCH_TEST(Reports, AHang) {
    bench.setWatchdogLimit(std::chrono::milliseconds(50));
    bench.run([] {
        printAndWait();
        for (volatile bool forever = true; forever;) {
        }
    });
}

SKETCH_TEST(Reports, AThrownInt) {
    printAndWait();
    throw 42;
}

SKETCH_TEST(Reports, AThrownError) {
    throw std::runtime_error("the sensor is gone");
}

// Status 1 after the end is a failure, unless the test had failed.
SKETCH_TEST(Reports, AnExitWithOneAfterAPass) {
    std::atexit([] { std::_Exit(1); });
}

SKETCH_TEST(Reports, ASkip) {
    GTEST_SKIP() << "skipped in the test's process";
}

SKETCH_TEST(Reports, APass) {
    SUCCEED();
}

using Misused = norv::testbench::SketchTest;
TEST_F(Misused, AsTestF) {}

}  // namespace
